#include "platform/physics/ShapeOverlap.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsConvert.h"

namespace eng {
namespace {

float PointBoxDistanceSquared(const btVector3& p, const btVector3& half) {
    float d = 0;
    for (int i = 0; i < 3; ++i) {
        float out = std::abs(p[i]) - half[i];
        if (out > 0) d += out * out;
    }
    return d;
}

// Two boxes (half sizes ha, hb) and the 15 axes that can separate them: 0-2 a's face normals, 3-5
// b's, 6-14 the crossings of their edges.
struct BoxPair {
    btVector3 axesA[3], axesB[3], between;
    const btVector3 &ha, &hb;
    BoxPair(const btTransform& ta, const btVector3& a, const btTransform& tb, const btVector3& b)
        : between(tb.getOrigin() - ta.getOrigin()), ha(a), hb(b) {
        for (int i = 0; i < 3; ++i) {
            axesA[i] = ta.getBasis().getColumn(i);
            axesB[i] = tb.getBasis().getColumn(i);
        }
    }
    // How far the boxes overlap along axis `k`; negative when it separates them.
    float Depth(int k) const {
        const btVector3 axis = k < 3   ? axesA[k]
                               : k < 6 ? axesB[k - 3]
                                       : axesA[(k - 6) / 3].cross(axesB[(k - 6) % 3]);
        const float length2 = axis.length2();
        // Parallel edges give no axis of their own; the face axes cover them.
        if (length2 < 1e-8f) return BT_LARGE_FLOAT;
        const btVector3 n = axis / std::sqrt(length2);
        float reach = 0;
        for (int i = 0; i < 3; ++i)
            reach += ha[i] * std::abs(axesA[i].dot(n)) + hb[i] * std::abs(axesB[i].dot(n));
        return reach - std::abs(between.dot(n));
    }
};

// The smallest overlap of two boxes over the axes that can separate them; negative when one of them
// does. For boxes this is the depth it takes to push them apart. `axis`: which axis gave it.
float BoxBoxDepth(const btTransform& ta, const btVector3& ha, const btTransform& tb, const btVector3& hb,
                  int* axis = nullptr) {
    const BoxPair pair(ta, ha, tb, hb);
    float depth = BT_LARGE_FLOAT;
    for (int k = 0; k < 15; ++k)
        if (float d = pair.Depth(k); d < depth) {
            depth = d;
            if (axis) *axis = k;
        }
    return depth;
}

OverlapAnswer BoxBox(const PlacedShape& a, const PlacedShape& b, float slop, int8_t* witness) {
    const btVector3 ha = ToBt(a.spec.halfExtents), hb = ToBt(b.spec.halfExtents);
    // The axis that kept them apart last time usually still does, and one is enough.
    if (witness && *witness >= 0 && *witness < 15 && BoxPair(a.pose, ha, b.pose, hb).Depth(*witness) <= slop)
        return OverlapAnswer::No;
    // The rounded boxes lie inside the sharp ones, so sharp boxes that are not this deep into each
    // other leave the rounded ones shallower still.
    int axis = -1;
    const float depth = BoxBoxDepth(a.pose, ha, b.pose, hb, &axis);
    if (witness) *witness = static_cast<int8_t>(depth <= slop ? axis : -1);
    if (depth <= slop) return OverlapAnswer::No;
    // And they hold the boxes shrunk by their margins: those this deep make the rounded ones deeper.
    const btVector3 ia = ha - btVector3(a.margin, a.margin, a.margin);
    const btVector3 ib = hb - btVector3(b.margin, b.margin, b.margin);
    if (ia.minAxis() >= 0 && ib.minAxis() >= 0 && BoxBoxDepth(a.pose, ia, b.pose, ib) > slop)
        return OverlapAnswer::Yes;
    return OverlapAnswer::Unknown;
}

// A sphere or capsule as Bullet holds it: a segment (a point for a sphere) grown by its radius.
bool Rounded(const PlacedShape& s) {
    return s.spec.kind == ShapeSpec::Kind::Sphere || s.spec.kind == ShapeSpec::Kind::Capsule;
}
btVector3 HalfSegment(const PlacedShape& s) {
    btVector3 axis(0, 0, 0);
    if (s.spec.kind == ShapeSpec::Kind::Capsule) axis[s.spec.axis] = s.spec.halfExtents.y;
    return axis;
}

OverlapAnswer RoundedBox(const PlacedShape& capsule, const PlacedShape& box, float slop, int8_t* witness) {
    // A capsule is its segment grown by its radius and a rounded box its shrunk box grown by its
    // margin, so they overlap by the two grown amounts less the distance between segment and
    // shrunk box (more once the segment is inside it).
    const btVector3 axis = HalfSegment(capsule);
    const btTransform toBox = box.pose.inverse() * capsule.pose;
    const btVector3 inner = ToBt(box.spec.halfExtents) - btVector3(box.margin, box.margin, box.margin);
    const float reach = capsule.spec.halfExtents.x + box.margin - slop;
    if (reach <= 0) return OverlapAnswer::No;
    const btVector3 p0 = toBox(-axis), p1 = toBox(axis);
    // Both ends of the segment that far beyond one face plane of the shrunk box: apart. The face
    // that showed it last time is looked at first.
    auto beyond = [&](int f) {
        const int i = f % 3;
        const float limit = inner[i] + reach;
        return f < 3 ? p0[i] >= limit && p1[i] >= limit : p0[i] <= -limit && p1[i] <= -limit;
    };
    if (witness && *witness >= 0 && *witness < 6 && beyond(*witness)) return OverlapAnswer::No;
    // A segment with both ends in the shrunk box lies in it (a creature inside a room's volume).
    auto inside = [&](const btVector3& p) {
        return std::abs(p[0]) <= inner[0] && std::abs(p[1]) <= inner[1] && std::abs(p[2]) <= inner[2];
    };
    if (inside(p0) && inside(p1)) return OverlapAnswer::Yes;
    // A sphere's segment is a point.
    const float d2 = capsule.spec.kind == ShapeSpec::Kind::Sphere ? PointBoxDistanceSquared(p0, inner)
                                                                  : SegmentBoxDistanceSquared(p0, p1, inner);
    if (d2 < reach * reach) return OverlapAnswer::Yes;
    if (witness) {
        *witness = -1;
        for (int f = 0; f < 6 && *witness < 0; ++f)
            if (beyond(f)) *witness = static_cast<int8_t>(f);
    }
    return OverlapAnswer::No;
}

OverlapAnswer RoundedRounded(const PlacedShape& a, const PlacedShape& b, float slop) {
    const btVector3 ha = a.pose.getBasis() * HalfSegment(a), hb = b.pose.getBasis() * HalfSegment(b);
    const btVector3 ca = a.pose.getOrigin(), cb = b.pose.getOrigin();
    const float reach = a.spec.halfExtents.x + b.spec.halfExtents.x - slop;
    if (reach <= 0) return OverlapAnswer::No;
    const float d2 = SegmentSegmentDistanceSquared(ca - ha, ca + ha, cb - hb, cb + hb);
    return d2 < reach * reach ? OverlapAnswer::Yes : OverlapAnswer::No;
}

} // namespace

float SegmentSegmentDistanceSquared(const btVector3& p0, const btVector3& p1, const btVector3& q0,
                                    const btVector3& q1) {
    // The closest points s on p and t on q, each clamped to its segment (Ericson's method).
    const btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const float a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
    float s = 0, t = 0;
    if (a <= 1e-12f && e <= 1e-12f) return r.length2();
    if (a <= 1e-12f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = d1.dot(r);
        if (e <= 1e-12f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = d1.dot(d2), denom = a * e - b * b;
            s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return ((p0 + d1 * s) - (q0 + d2 * t)).length2();
}

float SegmentBoxDistanceSquared(const btVector3& p0, const btVector3& p1, const btVector3& half) {
    const btVector3 d = p1 - p0;
    // The squared distance along the segment is a convex piecewise quadratic, with a new piece
    // wherever the point crosses a face plane; each piece's lowest point is found in closed form.
    float cuts[8];
    int n = 0;
    cuts[n++] = 0;
    cuts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (float face : {-half[i], half[i]}) {
            const float t = (face - p0[i]) / d[i];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && cuts[j - 1] > cuts[j]; --j)
            std::swap(cuts[j - 1], cuts[j]);
    float best = std::min(PointBoxDistanceSquared(p0, half), PointBoxDistanceSquared(p1, half));
    for (int k = 0; k + 1 < n; ++k) {
        const float t0 = cuts[k], t1 = cuts[k + 1];
        if (t1 - t0 <= 0) continue;
        const btVector3 mid = p0 + d * (0.5f * (t0 + t1));
        // On this piece each axis is either inside its slab or beyond one face: c + t·k there.
        float qa = 0, qb = 0;
        for (int i = 0; i < 3; ++i) {
            if (mid[i] > half[i]) {
                qa += d[i] * d[i];
                qb += (p0[i] - half[i]) * d[i];
            } else if (mid[i] < -half[i]) {
                qa += d[i] * d[i];
                qb += (p0[i] + half[i]) * d[i];
            }
        }
        const float t = qa > 0 ? std::clamp(-qb / qa, t0, t1) : t0;
        best = std::min(best, PointBoxDistanceSquared(p0 + d * t, half));
    }
    return best;
}

OverlapAnswer QuickOverlap(const PlacedShape& a, const PlacedShape& b, float slop, int8_t* witness) {
    using Kind = ShapeSpec::Kind;
    if (a.spec.kind == Kind::Box && b.spec.kind == Kind::Box) return BoxBox(a, b, slop, witness);
    if (Rounded(a) && b.spec.kind == Kind::Box) return RoundedBox(a, b, slop, witness);
    if (a.spec.kind == Kind::Box && Rounded(b)) return RoundedBox(b, a, slop, witness);
    if (Rounded(a) && Rounded(b)) return RoundedRounded(a, b, slop);
    return OverlapAnswer::Unknown;
}

} // namespace eng
