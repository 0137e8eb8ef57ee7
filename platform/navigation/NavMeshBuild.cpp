#include "platform/navigation/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/navigation/NavMeshInternal.h"
#include "platform/runtime/Log.h"

// Building a mesh with Recast from level geometry, one square tile at a time: each tile's triangles
// are voxelised over the tile and a border around it, so only one tile's voxels are held at once and
// the empty stretches of a long level cost nothing.
namespace eng {

namespace {

constexpr int kMaxVertsPerPoly = 6;
// A heightfield column costs a pointer even when empty: this bounds a tile's memory near 256 MB.
constexpr int64_t kMaxGridCells = int64_t(1) << 25;
// Tiles the level's bounds may span, empty ones included.
constexpr double kMaxTiles = double(1 << 16);
// Detour's 32-bit polygon references give the tile and the polygon in it 22 bits between them.
constexpr unsigned int kTileAndPolyBits = 22;
// Voxels beyond the agent radius a tile also reads from its neighbours, so walls just over its edge
// carve it as they carve them.
constexpr int kBorderSlack = 3;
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

// Tiles are whole numbers of voxels, counted from the world's origin, so a tile's voxels and its
// input do not depend on geometry anywhere else in the level.
struct TileGrid {
    int cells = 0;  // voxels along a tile's side
    int border = 0; // voxels read beyond each side
    int x0 = 0, z0 = 0, cols = 0, rows = 0;
    float size = 0; // metres along a side
};

struct Bounds {
    glm::vec3 lo{FLT_MAX}, hi{-FLT_MAX};
    void Take(const glm::vec3& v) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
};

// Detour data of one tile; none when nothing walkable is left in it.
struct TileData {
    int x = 0, z = 0;
    unsigned char* data = nullptr;
    int size = 0;
    int polys = 0;
};

// Frees the tiles' data not yet handed to a mesh.
struct TileDataList : std::vector<TileData> {
    ~TileDataList() {
        for (TileData& t : *this)
            dtFree(t.data);
    }
};

const glm::vec3& Corner(const NavGeometry& g, uint32_t tri, int k) {
    return g.vertices[g.indices[3 * size_t(tri) + size_t(k)]];
}

Bounds TriangleBounds(const NavGeometry& g, uint32_t tri) {
    Bounds b;
    for (int k = 0; k < 3; ++k)
        b.Take(Corner(g, tri, k));
    return b;
}

// Builds tile (tx, tz) from `tris`, the triangles meeting it and its border. Returns why it failed, or
// "" with `out.data` null when nothing walkable is left in it.
std::string BuildTile(BuildContext& ctx, const NavGeometry& g, const NavBuildSettings& s,
                      const std::vector<unsigned char>& areas, const TileGrid& grid, int tx, int tz,
                      const std::vector<uint32_t>& tris, TileData& out) {
    const float cs = s.cellSize, ch = s.cellHeight;
    const int walkableHeight = static_cast<int>(std::ceil(s.agentHeight / ch));
    const int walkableClimb = static_cast<int>(std::floor(s.maxClimb / ch));
    const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
    auto cells = [&](float metres) { return static_cast<int>(metres / cs); };
    auto recastFailed = [&](const char* step) {
        return Log::Join(step, " failed in tile ", tx, ", ", tz, ctx.errors.empty() ? "" : ": ", ctx.errors);
    };

    Bounds b;
    for (uint32_t t : tris)
        for (int k = 0; k < 3; ++k)
            b.Take(Corner(g, t, k));
    // The tile's voxels, cut down to its triangles' extent where they do not fill it.
    const int x0 = std::max(tx * grid.cells, static_cast<int>(std::floor(b.lo.x / cs)));
    const int x1 =
        std::max(x0 + 1, std::min((tx + 1) * grid.cells, static_cast<int>(std::ceil(b.hi.x / cs))));
    const int z0 = std::max(tz * grid.cells, static_cast<int>(std::floor(b.lo.z / cs)));
    const int z1 =
        std::max(z0 + 1, std::min((tz + 1) * grid.cells, static_cast<int>(std::ceil(b.hi.z / cs))));
    const int border = grid.border;
    float bmin[3], bmax[3];
    bmin[0] = float(x0 - border) * cs;
    bmin[2] = float(z0 - border) * cs;
    bmax[0] = float(x1 + border) * cs;
    bmax[2] = float(z1 + border) * cs;
    // Voxel tops round up to the next cell. With the grid's base on a whole number of cells (nudged up a
    // hair against float error), surfaces at round heights, as greybox floors are, keep their true height.
    bmin[1] = std::floor(b.lo.y / ch) * ch + 1e-3f * ch;
    bmax[1] = std::max(b.hi.y, bmin[1] + ch);

    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, x1 - x0 + 2 * border, z1 - z0 + 2 * border, bmin, bmax, cs, ch))
        return recastFailed("making the heightfield");
    // Walkable triangles first: where they overlap, tops within a step of each other stay walkable.
    // Obstacles after, without that merge, so an obstacle standing above the floor is never walked on,
    // however low it is.
    for (const bool obstacles : {false, true}) {
        for (uint32_t t : tris) {
            if ((g.surfaces[t] == NavSurface::Obstacle) != obstacles) continue;
            if (!rcRasterizeTriangle(&ctx, F(Corner(g, t, 0)), F(Corner(g, t, 1)), F(Corner(g, t, 2)),
                                     areas[t], *solid, obstacles ? 0 : walkableClimb))
                return recastFailed("rasterising the triangles");
        }
    }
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
    if (!rcBuildRegions(&ctx, *chf, border, minArea, mergeArea)) return recastFailed("building regions");

    RecastPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, s.maxSimplificationError, cells(s.maxEdgeLength), *cset))
        return recastFailed("tracing contours");
    RecastPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, kMaxVertsPerPoly, *pmesh))
        return recastFailed("making polygons");
    cset.reset();
    if (pmesh->npolys == 0) return {};
    if (pmesh->nverts >= 0xffff)
        return Log::Join("tile ", tx, ", ", tz, " has ", pmesh->nverts,
                         " vertices, more than one tile holds; use larger cells or smaller tiles");
    RecastPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    const float sampleDist = s.detailSampleDistance < 0.9f * cs ? 0 : s.detailSampleDistance;
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, sampleDist, s.detailMaxError, *dmesh))
        return recastFailed("fitting polygon heights");
    chf.reset();

    // Recast lifts the detail samples one cell above the voxel tops they were read from; put them back so
    // slopes and steps follow the floor as closely as polygon corners do.
    for (int i = 0; i < dmesh->nverts; ++i)
        dmesh->verts[i * 3 + 1] -= ch;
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
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size))
        return Log::Join("Detour refused the polygons of tile ", tx, ", ", tz);
    out.polys = pmesh->npolys;
    return {};
}

// What tile (tx, tz) is built from, as a hash: its triangles' corners and kinds, and the settings.
uint64_t TileHash(const NavGeometry& g, const NavBuildSettings& s, int tx, int tz,
                  const std::vector<uint32_t>& tris) {
    Fnv h;
    h.Value(tx);
    h.Value(tz);
    for (float f : SettingsList(s))
        h.Value(f);
    for (uint32_t t : tris) {
        for (int k = 0; k < 3; ++k)
            h.Value(Corner(g, t, k));
        h.Value(g.surfaces[t]);
    }
    return h.Hash();
}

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
        {"tileSize", s.tileSize, false},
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
    const float cs = s.cellSize;
    const int nt = static_cast<int>(g.TriangleCount());
    Bounds level;
    for (const glm::vec3& v : g.vertices)
        level.Take(v);

    TileGrid grid;
    const double tileCells = std::max(1.0, std::round(double(s.tileSize) / cs));
    grid.border = static_cast<int>(std::ceil(s.agentRadius / cs)) + kBorderSlack;
    // The largest tile's voxels: a whole tile, or the level where it is smaller than one.
    const double levelX = std::ceil(double(level.hi.x) / cs) - std::floor(double(level.lo.x) / cs);
    const double levelZ = std::ceil(double(level.hi.z) / cs) - std::floor(double(level.lo.z) / cs);
    const double widest = std::min(tileCells, std::max(levelX, 1.0)) + 2 * grid.border;
    const double deepest = std::min(tileCells, std::max(levelZ, 1.0)) + 2 * grid.border;
    if (widest * deepest > double(kMaxGridCells))
        return Fail(Log::Join("cannot build: a tile spans ", widest, " x ", deepest, " cells of ", cs,
                              " m; use larger cells or smaller tiles"));
    grid.cells = static_cast<int>(tileCells);
    grid.size = float(tileCells * cs);
    const double reach = double(grid.border) * cs;
    const double tx0 = std::floor((level.lo.x - reach) / grid.size);
    const double tz0 = std::floor((level.lo.z - reach) / grid.size);
    const double cols = std::floor((level.hi.x + reach) / grid.size) - tx0 + 1;
    const double rows = std::floor((level.hi.z + reach) / grid.size) - tz0 + 1;
    if (cols * rows > kMaxTiles)
        return Fail(Log::Join("cannot build: the level spans ", cols, " x ", rows, " tiles of ", grid.size,
                              " m; use larger tiles or a smaller level"));
    grid.x0 = static_cast<int>(tx0);
    grid.z0 = static_cast<int>(tz0);
    grid.cols = static_cast<int>(cols);
    grid.rows = static_cast<int>(rows);

    // Obstacles never count as walkable, whatever their slope.
    std::vector<unsigned char> areas(size_t(nt), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, s.maxSlope, F(g.vertices[0]), int(g.vertices.size()),
                            reinterpret_cast<const int*>(g.indices.data()), nt, areas.data());
    for (int i = 0; i < nt; ++i)
        if (g.surfaces[size_t(i)] == NavSurface::Obstacle) areas[size_t(i)] = RC_NULL_AREA;

    // Each triangle is listed in every tile its bounds (grown by the border) meet. A tile is only built
    // where a triangle meets the tile itself: the border alone makes no polygons.
    const size_t tileCount = size_t(grid.cols) * size_t(grid.rows);
    std::vector<std::vector<uint32_t>> bins(tileCount);
    std::vector<bool> occupied(tileCount, false);
    auto tileOf = [&](double v, int first, int count) {
        return std::clamp(static_cast<int>(std::floor(v / grid.size)) - first, 0, count - 1);
    };
    for (uint32_t t = 0; t < uint32_t(nt); ++t) {
        const Bounds b = TriangleBounds(g, t);
        const int xa = tileOf(b.lo.x - reach, grid.x0, grid.cols);
        const int xb = tileOf(b.hi.x + reach, grid.x0, grid.cols);
        const int za = tileOf(b.lo.z - reach, grid.z0, grid.rows);
        const int zb = tileOf(b.hi.z + reach, grid.z0, grid.rows);
        for (int z = za; z <= zb; ++z)
            for (int x = xa; x <= xb; ++x)
                bins[size_t(z) * size_t(grid.cols) + size_t(x)].push_back(t);
        for (int z = tileOf(b.lo.z, grid.z0, grid.rows); z <= tileOf(b.hi.z, grid.z0, grid.rows); ++z)
            for (int x = tileOf(b.lo.x, grid.x0, grid.cols); x <= tileOf(b.hi.x, grid.x0, grid.cols); ++x)
                occupied[size_t(z) * size_t(grid.cols) + size_t(x)] = true;
    }

    TileDataList tiles;
    std::vector<TileInput> inputs;
    int built = 0;
    for (int z = 0; z < grid.rows; ++z) {
        for (int x = 0; x < grid.cols; ++x) {
            std::vector<uint32_t>& bin = bins[size_t(z) * size_t(grid.cols) + size_t(x)];
            if (!occupied[size_t(z) * size_t(grid.cols) + size_t(x)]) {
                std::vector<uint32_t>().swap(bin);
                continue;
            }
            TileData tile;
            tile.x = grid.x0 + x;
            tile.z = grid.z0 + z;
            const uint64_t hash = TileHash(g, s, tile.x, tile.z, bin);
            inputs.push_back({tile.x, tile.z, hash});
            // A tile built from the same input as the mesh held is taken over as it is.
            const bool same =
                mesh_ && std::any_of(tileInputs_.begin(), tileInputs_.end(), [&](const TileInput& i) {
                    return i.x == tile.x && i.z == tile.z && i.hash == hash;
                });
            if (same) {
                const dtNavMesh& held = *mesh_;
                const dtMeshTile* old = held.getTileAt(tile.x, tile.z, 0);
                if (old && old->header && old->dataSize > 0) {
                    tile.data = static_cast<unsigned char*>(dtAlloc(old->dataSize, DT_ALLOC_PERM));
                    if (!tile.data) return Fail("cannot build: out of memory");
                    std::memcpy(tile.data, old->data, size_t(old->dataSize));
                    tile.size = old->dataSize;
                    tile.polys = old->header->polyCount;
                    tiles.push_back(tile);
                }
            } else {
                ++built;
                if (std::string e = BuildTile(ctx, g, s, areas, grid, tile.x, tile.z, bin, tile); !e.empty())
                    return Fail("cannot build: " + e);
                if (tile.data) tiles.push_back(tile);
            }
            std::vector<uint32_t>().swap(bin);
        }
    }
    if (tiles.empty())
        return Fail(
            "cannot build: no walkable surface is left (too steep, too low, or covered by obstacles)");

    int maxPolys = 1;
    for (const TileData& t : tiles)
        maxPolys = std::max(maxPolys, t.polys);
    const unsigned int tileBits = dtIlog2(dtNextPow2(unsigned(tiles.size())));
    const unsigned int polyBits = dtIlog2(dtNextPow2(unsigned(maxPolys)));
    if (tileBits + polyBits > kTileAndPolyBits)
        return Fail(Log::Join("cannot build: the mesh has ", tiles.size(), " tiles of up to ", maxPolys,
                              " polygons, more than one mesh holds; use larger cells"));
    dtNavMeshParams params{};
    params.orig[1] = level.lo.y;
    params.tileWidth = grid.size;
    params.tileHeight = grid.size;
    params.maxTiles = int(1u << tileBits);
    params.maxPolys = int(1u << polyBits);
    MeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) return Fail("cannot build: out of memory");
    for (TileData& t : tiles) {
        if (dtStatusFailed(mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr)))
            return Fail(Log::Join("cannot build: Detour could not take tile ", t.x, ", ", t.z));
        t.data = nullptr;
    }
    if (!Adopt(std::move(mesh), s, GeometryHash(g, s), false)) return false;
    tileInputs_ = std::move(inputs);
    tilesBuilt_ = built;
    return true;
}

} // namespace eng
