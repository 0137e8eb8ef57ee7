#include "platform/navigation/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>

#include "platform/navigation/NavMeshInternal.h"
#include "platform/runtime/Log.h"

// Building a mesh with Recast from level geometry.
namespace eng {

namespace {

constexpr int kMaxVertsPerPoly = 6;
// A heightfield column costs a pointer even when empty: this bounds the build's memory near 256 MB.
constexpr int64_t kMaxGridCells = int64_t(1) << 25;
// Every walkable polygon carries this flag; the default query filter passes polygons with any flag.
constexpr unsigned short kWalkFlag = 1;

// Collects Recast's error lines so a failed build can say why.
class BuildContext : public rcContext {
  public:
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string errors;

  protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, static_cast<size_t>(len));
    }
};

struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T> using RecastPtr = std::unique_ptr<T, RecastDeleter>;

std::string CheckGeometry(const NavGeometry& g) {
    if (g.indices.empty()) return "the geometry has no triangles";
    if (g.indices.size() % 3 != 0)
        return Log::Join("the geometry has ", g.indices.size(), " indices, not a multiple of 3");
    if (g.surfaces.size() != g.TriangleCount())
        return Log::Join("the geometry has ", g.TriangleCount(), " triangles but ", g.surfaces.size(),
                         " surface flags");
    if (g.vertices.size() > size_t(INT32_MAX / 3))
        return Log::Join("the geometry has too many vertices (", g.vertices.size(), ")");
    for (size_t i = 0; i < g.vertices.size(); ++i) {
        const glm::vec3& v = g.vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return Log::Join("vertex ", i, " is not a finite point (", v.x, ", ", v.y, ", ", v.z, ")");
    }
    for (size_t i = 0; i < g.indices.size(); ++i) {
        if (g.indices[i] >= g.vertices.size())
            return Log::Join("triangle ", i / 3, " uses vertex ", g.indices[i], " but there are ",
                             g.vertices.size(), " vertices");
    }
    return {};
}

} // namespace

std::string CheckNavSettings(const NavBuildSettings& s) {
    struct Rule {
        const char* name;
        float value;
        bool zeroAllowed;
    };
    const Rule rules[] = {
        {"cellSize", s.cellSize, false},
        {"cellHeight", s.cellHeight, false},
        {"agentRadius", s.agentRadius, true},
        {"agentHeight", s.agentHeight, false},
        {"maxClimb", s.maxClimb, true},
        {"maxSlope", s.maxSlope, true},
        {"minRegionSize", s.minRegionSize, true},
        {"mergeRegionSize", s.mergeRegionSize, true},
        {"maxEdgeLength", s.maxEdgeLength, true},
        {"maxSimplificationError", s.maxSimplificationError, true},
        {"detailSampleDistance", s.detailSampleDistance, true},
        {"detailMaxError", s.detailMaxError, true},
    };
    for (const Rule& r : rules) {
        if (!std::isfinite(r.value) || r.value < 0 || (!r.zeroAllowed && r.value == 0))
            return Log::Join("setting ", r.name, " is ", r.value, ", it must be ",
                             r.zeroAllowed ? "0 or more" : "more than 0");
    }
    if (s.maxSlope >= 90) return Log::Join("setting maxSlope is ", s.maxSlope, ", it must be below 90");
    return {};
}

bool NavMesh::Build(const NavGeometry& g, const NavBuildSettings& s) {
    if (std::string e = CheckNavSettings(s); !e.empty()) return Fail("cannot build: " + e);
    if (std::string e = CheckGeometry(g); !e.empty()) return Fail("cannot build: " + e);

    BuildContext ctx;
    const auto* verts = F(g.vertices[0]);
    const int nv = static_cast<int>(g.vertices.size());
    const int nt = static_cast<int>(g.TriangleCount());
    std::vector<int> tris(g.indices.begin(), g.indices.end());

    float bmin[3], bmax[3];
    rcCalcBounds(verts, nv, bmin, bmax);
    // Voxel tops round up to the next cell. With the grid's base on a whole number of cells (nudged up a
    // hair against float error), surfaces at round heights, as greybox floors are, keep their true height.
    bmin[1] = std::floor(bmin[1] / s.cellHeight) * s.cellHeight + 1e-3f * s.cellHeight;
    int width = 0, height = 0;
    rcCalcGridSize(bmin, bmax, s.cellSize, &width, &height);
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (int64_t(width) * height > kMaxGridCells)
        return Fail(Log::Join("cannot build: the level spans ", width, " x ", height, " cells of ",
                              s.cellSize, " m; use larger cells or a smaller level"));

    const int walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    const int walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
    const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    auto cells = [&](float metres) { return static_cast<int>(metres / s.cellSize); };
    auto recastFailed = [&](const char* step) {
        return Fail(Log::Join("cannot build: ", step, " failed", ctx.errors.empty() ? "" : ": ", ctx.errors));
    };

    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, width, height, bmin, bmax, s.cellSize, s.cellHeight))
        return recastFailed("making the heightfield");
    // Walkable triangles first: where they overlap, tops within a step of each other stay walkable.
    // Obstacles after, without that merge, so an obstacle standing above the floor is never walked on,
    // however low it is.
    std::vector<int> walkTris, blockTris;
    for (int i = 0; i < nt; ++i) {
        auto& list = g.surfaces[size_t(i)] == NavSurface::Obstacle ? blockTris : walkTris;
        list.insert(list.end(), tris.begin() + 3 * i, tris.begin() + 3 * i + 3);
    }
    std::vector<unsigned char> walkAreas(walkTris.size() / 3, RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, s.maxSlope, verts, nv, walkTris.data(), int(walkAreas.size()),
                            walkAreas.data());
    std::vector<unsigned char> blockAreas(blockTris.size() / 3, RC_NULL_AREA);
    if (!rcRasterizeTriangles(&ctx, verts, nv, walkTris.data(), walkAreas.data(), int(walkAreas.size()),
                              *solid, walkableClimb) ||
        !rcRasterizeTriangles(&ctx, verts, nv, blockTris.data(), blockAreas.data(), int(blockAreas.size()),
                              *solid, 0))
        return recastFailed("rasterising the triangles");
    rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *solid, *chf))
        return recastFailed("compacting the heightfield");
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, walkableRadius, *chf)) return recastFailed("keeping clear of walls");
    if (!rcBuildDistanceField(&ctx, *chf)) return recastFailed("building the distance field");
    const int minArea = cells(s.minRegionSize) * cells(s.minRegionSize);
    const int mergeArea = cells(s.mergeRegionSize) * cells(s.mergeRegionSize);
    if (!rcBuildRegions(&ctx, *chf, 0, minArea, mergeArea)) return recastFailed("building regions");

    RecastPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, s.maxSimplificationError, cells(s.maxEdgeLength), *cset))
        return recastFailed("tracing contours");
    RecastPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, kMaxVertsPerPoly, *pmesh))
        return recastFailed("making polygons");
    RecastPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    const float sampleDist = s.detailSampleDistance < 0.9f * s.cellSize ? 0 : s.detailSampleDistance;
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, sampleDist, s.detailMaxError, *dmesh))
        return recastFailed("fitting polygon heights");

    // Recast lifts the detail samples one cell above the voxel tops they were read from; put them back so
    // slopes and steps follow the floor as closely as polygon corners do.
    for (int i = 0; i < dmesh->nverts; ++i)
        dmesh->verts[i * 3 + 1] -= s.cellHeight;

    if (pmesh->npolys == 0)
        return Fail(
            "cannot build: no walkable surface is left (too steep, too low, or covered by obstacles)");
    if (pmesh->nverts >= 0xffff)
        return Fail(Log::Join("cannot build: the mesh has ", pmesh->nverts,
                              " vertices, more than one mesh holds; use larger cells"));
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = s.cellSize;
    params.ch = s.cellHeight;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize))
        return Fail("cannot build: Detour refused the polygon mesh");
    MeshPtr mesh(dtAllocNavMesh());
    if (!mesh) {
        dtFree(data);
        return Fail("cannot build: out of memory");
    }
    if (dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return Fail("cannot build: Detour could not take the mesh data");
    }
    return Adopt(std::move(mesh), s, GeometryHash(g, s), false);
}

} // namespace eng
