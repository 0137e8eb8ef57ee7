#pragma once
// The nearest polygon of a Detour mesh to a point, answered exactly as Detour's own search answers it
// (same polygon, same point) but faster. Detour works out the closest point of every polygon in the
// search box, each walking the polygon's detail triangles; this first bounds each polygon's distance
// from its outline and height range, and works out the closest point only for the polygons that
// could still be nearest: on a floor of large polygons, usually one. Built once per mesh.
#include <vector>

#include <glm/glm.hpp>

class dtNavMesh;
class dtNavMeshQuery;
struct dtMeshTile;
struct dtPoly;

namespace eng {

class NavNearestPoly {
  public:
    // Indexes the polygons of `mesh`, which `query` searches; both must outlive this.
    NavNearestPoly(const dtNavMesh& mesh, const dtNavMeshQuery& query);

    // The polygon nearest to `p` among those whose bounds meet the box of half size `extent` around
    // it, as dtNavMeshQuery::findNearestPoly with the default filter picks it, and its closest point
    // in `out`; 0 when there is none.
    unsigned int Find(const glm::vec3& p, const glm::vec3& extent, glm::vec3& out) const;

  private:
    struct Box {
        glm::vec3 lo, hi;
        glm::vec3 edges[6]; // outline edge lines (x, z normal outwards, offset); none if not convex
        int edgeCount = 0;
    };
    struct Candidate {
        float bound; // no more than the polygon's distance as Detour measures it
        int order;   // where Detour's search meets it
        int box;     // its bounds in boxes_
        unsigned int ref;
        float climb;
        const dtMeshTile* tile;
        const dtPoly* poly;
    };
    class Collect;

    static void EdgeLines(const dtMeshTile* tile, const dtPoly& poly, Box& box);

    const dtNavMesh& mesh_;
    const dtNavMeshQuery& query_;
    std::vector<int> tileFirst_; // per tile slot, where its polygons start in boxes_
    std::vector<Box> boxes_;     // per polygon, its outline's and detail triangles' bounds
    mutable std::vector<Candidate> candidates_;
};

} // namespace eng
