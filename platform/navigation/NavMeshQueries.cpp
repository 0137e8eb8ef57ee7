#include "platform/navigation/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/navigation/NavMeshInternal.h"
#include "platform/navigation/NavNearestPoly.h"

// Path, nearest-point and walk queries on the mesh held, through Detour.
namespace eng {

namespace {

constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;

} // namespace

// Detour clamps the search box to the mesh's bounds, so a point far outside them still finds
// polygons; those are turned away here.
unsigned int NavMesh::Snap(const glm::vec3& p, const glm::vec3& extent, glm::vec3& out) const {
    if (!nearest_) return 0;
    const dtPolyRef ref = nearest_->Find(p, extent, out);
    if (!ref) return 0;
    const glm::vec3 off = glm::abs(out - p);
    const float slack = 1e-3f;
    if (off.x > extent.x + slack || off.y > extent.y + slack || off.z > extent.z + slack) return 0;
    return ref;
}

std::vector<glm::vec3> NavMesh::FindPath(const glm::vec3& start, const glm::vec3& end,
                                         NavPathStatus* status) const {
    std::vector<glm::vec3> corners;
    if (status) *status = NavPathStatus::None;
    if (!query_) return corners;
    dtQueryFilter filter;
    glm::vec3 from, to;
    const dtPolyRef startRef = Snap(start, extent_, from);
    const dtPolyRef endRef = Snap(end, extent_, to);
    if (!startRef || !endRef) return corners;

    dtPolyRef polys[kMaxPathPolys];
    // Detour's corridor runs between polygon edges' middles, so on a floor cut into tiles it can bend
    // at a tile's corner with nothing in the way: an end in plain sight is walked to straight.
    float t = 0;
    float normal[3];
    int visited = 0;
    query_->raycast(startRef, F(from), F(to), &filter, &t, normal, polys, &visited, kMaxPathPolys);
    if (t > 1.0f && visited > 0 && polys[visited - 1] == endRef) {
        corners = {from, to};
        if (status) *status = NavPathStatus::Complete;
        return corners;
    }

    // Detour's plain search measures the walk between polygon edges' middles, which on a mesh cut
    // into tiles can make a longer way round look shorter; shortcutting the search with rays over the
    // mesh measures the walk as it is.
    int polyCount = 0;
    dtStatus searching =
        query_->initSlicedFindPath(startRef, endRef, F(from), F(to), &filter, DT_FINDPATH_ANY_ANGLE);
    if (!dtStatusFailed(searching)) {
        while (dtStatusInProgress(searching))
            searching = query_->updateSlicedFindPath(kMaxPathPolys, nullptr);
        query_->finalizeSlicedFindPath(polys, &polyCount, kMaxPathPolys);
    }
    if (polyCount == 0) return corners;
    const bool partial = polys[polyCount - 1] != endRef;
    // A partial corridor stops short: aim at the point of its last polygon nearest the real end.
    if (partial) query_->closestPointOnPoly(polys[polyCount - 1], F(end), &to.x, nullptr);

    float straight[kMaxCorners * 3];
    int count = 0;
    query_->findStraightPath(F(from), F(to), polys, polyCount, straight, nullptr, nullptr, &count,
                             kMaxCorners);
    corners.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    if (status && !corners.empty()) *status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return corners;
}

std::optional<glm::vec3> NavMesh::ClosestPoint(const glm::vec3& p) const {
    return ClosestPoint(p, extent_);
}

std::optional<glm::vec3> NavMesh::ClosestPoint(const glm::vec3& p, const glm::vec3& halfExtent) const {
    glm::vec3 out;
    if (!query_ || !Snap(p, halfExtent, out)) return std::nullopt;
    return out;
}

std::optional<NavRayHit> NavMesh::Raycast(const glm::vec3& start, const glm::vec3& end) const {
    NavRayHit hit;
    hit.point = start;
    if (!query_) return hit;
    dtQueryFilter filter;
    glm::vec3 from;
    const dtPolyRef ref = Snap(start, extent_, from);
    if (!ref) return hit;
    float t = 0;
    glm::vec3 normal(0);
    dtPolyRef visited[kMaxPathPolys];
    int visitedCount = 0;
    query_->raycast(ref, F(from), F(end), &filter, &t, &normal.x, visited, &visitedCount, kMaxPathPolys);
    if (t > 1.0f) return std::nullopt;
    hit.fraction = t;
    hit.point = from + (end - from) * t;
    hit.normal = normal;
    // The ray runs in the horizontal plane; the floor's height comes from the polygon it stopped on.
    if (visitedCount > 0) {
        float y = hit.point.y;
        if (dtStatusSucceed(query_->getPolyHeight(visited[visitedCount - 1], F(hit.point), &y)))
            hit.point.y = y;
    }
    return hit;
}

} // namespace eng
