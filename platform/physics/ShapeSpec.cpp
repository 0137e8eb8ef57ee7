#include "platform/physics/ShapeSpec.h"

#include <algorithm>
#include <btBulletCollisionCommon.h>
#include <cmath>

#include "platform/physics/PhysicsConvert.h"

namespace eng {
namespace {
// Bullet's default margin, kept inside the box so its corners round by no more than this.
constexpr float kBoxMargin = 0.04f;
} // namespace

std::unique_ptr<btCollisionShape> ShapeSpec::Build() const {
    switch (kind) {
    case Kind::Box: {
        auto box = std::make_unique<btBoxShape>(ToBt(halfExtents));
        float smallest = std::min({halfExtents.x, halfExtents.y, halfExtents.z});
        box->setMargin(std::min(kBoxMargin, smallest * 0.5f));
        return box;
    }
    case Kind::Sphere:
        return std::make_unique<btSphereShape>(halfExtents.x);
    case Kind::Capsule: {
        float r = halfExtents.x, straight = halfExtents.y * 2;
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
        return std::make_unique<btCapsuleShape>(r, straight);
    }
    case Kind::Cylinder: {
        float smallest = std::min({halfExtents.x, halfExtents.y, halfExtents.z});
        std::unique_ptr<btCylinderShape> c;
        if (axis == 0)
            c = std::make_unique<btCylinderShapeX>(ToBt(halfExtents));
        else if (axis == 2)
            c = std::make_unique<btCylinderShapeZ>(ToBt(halfExtents));
        else
            c = std::make_unique<btCylinderShape>(ToBt(halfExtents));
        c->setMargin(std::min(kBoxMargin, smallest * 0.5f));
        return c;
    }
    }
    return nullptr;
}

namespace {
// Entry of a ray into a sphere of radius r at the origin (local space); false when it starts inside.
bool RaySphere(const vec3& o, const vec3& d, float r, float maxT, float& t) {
    float b = glm::dot(o, d);
    float c = glm::dot(o, o) - r * r;
    if (c <= 0) return false; // starts inside
    if (b > 0) return false;  // outside and moving away
    float disc = b * b - c;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t <= maxT;
}

// Entry into an axis-aligned box of half sizes h (local space), with the face normal.
bool RayBox(const vec3& o, const vec3& d, const vec3& h, float maxT, float& t, vec3& n) {
    float enter = -1e30f, leave = 1e30f;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        float inv = 1 / d[i];
        float t0 = (-h[i] - o[i]) * inv, t1 = (h[i] - o[i]) * inv;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    if (axis < 0 || enter < 0 || enter > maxT) return false; // inside, or out of reach
    t = enter;
    n = vec3(0);
    n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
    return true;
}

// Entry through the round side of a cylinder around local `axis` (radius r), kept to |along| <= hh.
bool RaySide(const vec3& o, const vec3& d, int axis, float r, float hh, float maxT, float& t, vec3& n) {
    vec3 op = o, dp = d;
    op[axis] = 0;
    dp[axis] = 0;
    float a = glm::dot(dp, dp);
    if (a < 1e-12f) return false;
    float b = glm::dot(op, dp), c = glm::dot(op, op) - r * r;
    float disc = b * b - a * c;
    if (disc < 0) return false;
    float tc = (-b - std::sqrt(disc)) / a;
    float along = o[axis] + d[axis] * tc;
    if (tc < 0 || tc > maxT || along < -hh || along > hh) return false;
    t = tc;
    n = NormalizedOrZero(op + dp * tc);
    return true;
}

// Entry into a capsule along local `axis`: a straight part of half length hh and radius r.
bool RayCapsule(const vec3& o, const vec3& d, int axis, float r, float hh, float maxT, float& t, vec3& n) {
    vec3 near(0);
    near[axis] = std::clamp(o[axis], -hh, hh);
    if (glm::dot(o - near, o - near) <= r * r) return false; // starts inside
    bool hit = RaySide(o, d, axis, r, hh, maxT, t, n);
    for (float end : {-hh, hh}) {
        vec3 c(0);
        c[axis] = end;
        float ts;
        if (RaySphere(o - c, d, r, hit ? t : maxT, ts) && (!hit || ts < t)) {
            t = ts;
            n = NormalizedOrZero(o + d * ts - c);
            hit = true;
        }
    }
    return hit;
}

// Entry into a cylinder along local `axis` of radius r and half height hh (flat ends).
bool RayCylinder(const vec3& o, const vec3& d, int axis, float r, float hh, float maxT, float& t, vec3& n) {
    vec3 op = o;
    op[axis] = 0;
    if (glm::dot(op, op) <= r * r && std::abs(o[axis]) <= hh) return false; // starts inside
    bool hit = RaySide(o, d, axis, r, hh, maxT, t, n);
    if (std::abs(d[axis]) > 1e-12f) {
        for (float end : {-hh, hh}) {
            float te = (end - o[axis]) / d[axis];
            vec3 p = o + d * te;
            p[axis] = 0;
            if (te >= 0 && te <= (hit ? t : maxT) && glm::dot(p, p) <= r * r) {
                t = te;
                n = vec3(0);
                n[axis] = end > 0 ? 1.0f : -1.0f;
                hit = true;
            }
        }
    }
    return hit;
}
} // namespace

bool ShapeSpec::RayHit(const vec3& position, const quat& rotation, const vec3& origin, const vec3& direction,
                       float maxDistance, float& distance, vec3& normal) const {
    return RayHit(position, glm::mat3_cast(rotation), origin, direction, maxDistance, distance, normal);
}

bool ShapeSpec::RayHit(const vec3& position, const glm::mat3& rotation, const vec3& origin,
                       const vec3& direction, float maxDistance, float& distance, vec3& normal) const {
    // Row-vector products apply the transpose, which undoes the rotation.
    vec3 o = (origin - position) * rotation, d = direction * rotation;
    vec3 n(0);
    float t = 0;
    bool hit = false;
    switch (kind) {
    case Kind::Box:
        hit = RayBox(o, d, halfExtents, maxDistance, t, n);
        break;
    case Kind::Sphere:
        hit = RaySphere(o, d, halfExtents.x, maxDistance, t);
        if (hit) n = NormalizedOrZero(o + d * t);
        break;
    case Kind::Capsule:
        hit = RayCapsule(o, d, axis, halfExtents.x, halfExtents.y, maxDistance, t, n);
        break;
    case Kind::Cylinder:
        hit = RayCylinder(o, d, axis, halfExtents[(axis + 1) % 3], halfExtents[axis], maxDistance, t, n);
        break;
    }
    if (!hit) return false;
    distance = t;
    normal = rotation * n;
    return true;
}

} // namespace eng
