#include "platform/navigation/NavNearestPoly.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace eng {
namespace {
// Detail vertices lie on their polygon's edges up to float rounding; bounds keep this much slack.
constexpr float kSlack = 1e-3f;

float Below(float v, float slack) {
    return v > slack ? v - slack : 0;
}
} // namespace

// Takes the polygons Detour's search visits, in its order, with a lower bound on each one's distance.
class NavNearestPoly::Collect : public dtPolyQuery {
  public:
    Collect(const NavNearestPoly& owner, const glm::vec3& p) : owner_(owner), p_(p) {}

    void process(const dtMeshTile* tile, dtPoly** polys, dtPolyRef* refs, int count) override {
        const unsigned int tileIndex = owner_.mesh_.decodePolyIdTile(refs[0]);
        const float climb = tile->header->walkableClimb;
        for (int i = 0; i < count; ++i) {
            const int index = owner_.tileFirst_[tileIndex] + int(polys[i] - tile->polys);
            owner_.candidates_.push_back({BoxBound(owner_.boxes_[size_t(index)], climb), order_++, index,
                                          refs[i], climb, tile, polys[i]});
        }
    }

    // Detour's distance is, over a polygon, the height beyond the climb squared; elsewhere the squared
    // distance to the polygon's edge. Either is at least the height gap beyond the climb squared, and
    // a point clearly outside a polygon's bounds is at least its distance from them away.
    float BoxBound(const Box& box, float climb) const {
        const float gap = Gap(box);
        const float dx = std::max({box.lo.x - p_.x, p_.x - box.hi.x, 0.0f});
        const float dz = std::max({box.lo.z - p_.z, p_.z - box.hi.z, 0.0f});
        const float outside = Below(std::sqrt(dx * dx + dz * dz), kSlack);
        if (outside > 0) return outside * outside + gap * gap;
        const float over = Below(gap, climb);
        return over * over;
    }

    // The same from the polygon's outline, for a point within its bounds: outside a convex outline,
    // the point is at least its distance beyond the farthest edge line away.
    float OutlineBound(const Candidate& c, const Box& box) const {
        const float gap = Gap(box);
        const float over = Below(gap, c.climb);
        float beyond = 0;
        for (int i = 0; i < box.edgeCount; ++i) {
            const glm::vec3& e = box.edges[i];
            beyond = std::max(beyond, e.x * p_.x + e.y * p_.z - e.z);
        }
        const float outside = Below(beyond, kSlack);
        if (outside == 0) return over * over;
        return outside * outside + gap * gap;
    }

  private:
    float Gap(const Box& box) const {
        return Below(std::max({box.lo.y - p_.y, p_.y - box.hi.y, 0.0f}), kSlack);
    }

    const NavNearestPoly& owner_;
    glm::vec3 p_;
    int order_ = 0;
};

NavNearestPoly::NavNearestPoly(const dtNavMesh& mesh, const dtNavMeshQuery& query)
    : mesh_(mesh), query_(query) {
    tileFirst_.assign(size_t(mesh.getMaxTiles()), 0);
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        tileFirst_[size_t(t)] = int(boxes_.size());
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            Box b;
            b.lo = glm::vec3(FLT_MAX);
            b.hi = glm::vec3(-FLT_MAX);
            auto take = [&b](const float* v) {
                b.lo = glm::min(b.lo, glm::vec3(v[0], v[1], v[2]));
                b.hi = glm::max(b.hi, glm::vec3(v[0], v[1], v[2]));
            };
            for (int v = 0; v < poly.vertCount; ++v)
                take(&tile->verts[poly.verts[v] * 3]);
            if (poly.getType() != DT_POLYTYPE_OFFMESH_CONNECTION) EdgeLines(tile, poly, b);
            if (tile->detailMeshes && poly.getType() != DT_POLYTYPE_OFFMESH_CONNECTION) {
                const dtPolyDetail& d = tile->detailMeshes[i];
                for (unsigned v = 0; v < d.vertCount; ++v)
                    take(&tile->detailVerts[(d.vertBase + v) * 3]);
            }
            boxes_.push_back(b);
        }
    }
}

void NavNearestPoly::EdgeLines(const dtMeshTile* tile, const dtPoly& poly, Box& box) {
    const int n = poly.vertCount;
    auto at = [&](int i) {
        const float* v = &tile->verts[poly.verts[i % n] * 3];
        return glm::vec2(v[0], v[2]);
    };
    float area = 0;
    for (int i = 0; i < n; ++i)
        area += at(i).x * at(i + 1).y - at(i + 1).x * at(i).y;
    const float turn = area > 0 ? 1.0f : -1.0f;
    box.edgeCount = 0;
    for (int i = 0; i < n; ++i) {
        const glm::vec2 a = at(i), b = at(i + 1), d = b - a;
        const float length = glm::length(d);
        if (length < 1e-6f) continue;
        // Outward unit normal and offset: n·p - offset is the distance beyond the edge's line.
        const glm::vec2 out = glm::vec2(d.y, -d.x) * (turn / length);
        // A corner on the outer side of another edge's line means the outline is not convex, and
        // edge lines bound nothing: such a polygon is always measured exactly.
        for (int j = 0; j < n; ++j)
            if (glm::dot(out, at(j) - a) > kSlack) {
                box.edgeCount = 0;
                return;
            }
        box.edges[box.edgeCount++] = glm::vec3(out, glm::dot(out, a));
    }
}

unsigned int NavNearestPoly::Find(const glm::vec3& p, const glm::vec3& extent, glm::vec3& out) const {
    candidates_.clear();
    dtQueryFilter filter;
    Collect collect(*this, p);
    if (dtStatusFailed(query_.queryPolygons(&p.x, &extent.x, &filter, &collect))) return 0;
    // Nearest bound first: once a bound passes the best distance, nothing after it can be nearer.
    std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
        return a.bound != b.bound ? a.bound < b.bound : a.order < b.order;
    });
    float best = FLT_MAX;
    int bestOrder = 0;
    dtPolyRef bestRef = 0;
    for (const Candidate& c : candidates_) {
        if (c.bound > best) break;
        if (collect.OutlineBound(c, boxes_[size_t(c.box)]) > best) continue;
        float closest[3], diff[3];
        bool over = false;
        query_.closestPointOnPoly(c.ref, &p.x, closest, &over);
        // Measured as Detour measures it: standing over a polygon within the climb counts as on it.
        dtVsub(diff, &p.x, closest);
        float d;
        if (over) {
            d = dtAbs(diff[1]) - c.climb;
            d = d > 0 ? d * d : 0;
        } else {
            d = dtVlenSqr(diff);
        }
        // Of equal distances, the polygon Detour meets first.
        if (d < best || (d == best && c.order < bestOrder)) {
            best = d;
            bestOrder = c.order;
            bestRef = c.ref;
            out = glm::vec3(closest[0], closest[1], closest[2]);
        }
    }
    return bestRef;
}

} // namespace eng
