#include "platform/navigation/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/navigation/NavNearestPoly.h"
#include "platform/runtime/Log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// Bumped whenever the build pipeline or the file layout changes, so old caches read as stale.
constexpr uint32_t kCacheFormat = 1;
constexpr char kCacheMagic[8] = {'F', 'A', 'C', 'N', 'A', 'V', 'M', '1'};
constexpr int kMaxQueryNodes = 2048;
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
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

class Fnv {
  public:
    void Bytes(const void* data, size_t size) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            h_ ^= p[i];
            h_ *= 1099511628211ull;
        }
    }
    template <class T> void Value(const T& v) { Bytes(&v, sizeof v); }
    uint64_t Hash() const { return h_; }

  private:
    uint64_t h_ = 14695981039346656037ull;
};

// The settings in a fixed order, as hashed and as written to the cache.
std::vector<float> SettingsList(const NavBuildSettings& s) {
    return {s.cellSize,
            s.cellHeight,
            s.agentRadius,
            s.agentHeight,
            s.maxClimb,
            s.maxSlope,
            s.minRegionSize,
            s.mergeRegionSize,
            s.maxEdgeLength,
            s.maxSimplificationError,
            s.detailSampleDistance,
            s.detailMaxError};
}

NavBuildSettings SettingsFromList(const std::vector<float>& v) {
    NavBuildSettings s;
    float* fields[] = {&s.cellSize,
                       &s.cellHeight,
                       &s.agentRadius,
                       &s.agentHeight,
                       &s.maxClimb,
                       &s.maxSlope,
                       &s.minRegionSize,
                       &s.mergeRegionSize,
                       &s.maxEdgeLength,
                       &s.maxSimplificationError,
                       &s.detailSampleDistance,
                       &s.detailMaxError};
    for (size_t i = 0; i < std::size(fields) && i < v.size(); ++i)
        *fields[i] = v[i];
    return s;
}

std::string CheckSettings(const NavBuildSettings& s) {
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

// Bytes a tile's header says its data holds, laid out as Detour reads it.
size_t TileLayoutSize(const dtMeshHeader& h) {
    auto a4 = [](size_t n) { return (n + 3) & ~size_t(3); };
    return a4(sizeof(dtMeshHeader)) + a4(sizeof(float) * 3 * size_t(h.vertCount)) +
           a4(sizeof(dtPoly) * size_t(h.polyCount)) + a4(sizeof(dtLink) * size_t(h.maxLinkCount)) +
           a4(sizeof(dtPolyDetail) * size_t(h.detailMeshCount)) +
           a4(sizeof(float) * 3 * size_t(h.detailVertCount)) + a4(4 * size_t(h.detailTriCount)) +
           a4(sizeof(dtBVNode) * size_t(h.bvNodeCount)) +
           a4(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount));
}

// Reads the cache's fields in order, remembering the first place that falls short.
class Reader {
  public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    bool Read(void* out, size_t size, const char* what) {
        if (!error_.empty()) return false;
        if (bytes_.size() - pos_ < size) {
            error_ = Log::Join("file ends at byte ", bytes_.size(), " inside ", what);
            return false;
        }
        std::memcpy(out, bytes_.data() + pos_, size);
        pos_ += size;
        return true;
    }
    template <class T> bool Value(T& out, const char* what) { return Read(&out, sizeof out, what); }
    size_t Pos() const { return pos_; }
    const std::string& Error() const { return error_; }
    void SetError(std::string e) {
        if (error_.empty()) error_ = std::move(e);
    }

  private:
    const std::string& bytes_;
    size_t pos_ = 0;
    std::string error_;
};

const float* F(const glm::vec3& v) {
    return &v.x;
}

} // namespace

void NavMesh::DetourDeleter::operator()(dtNavMesh* p) const {
    dtFreeNavMesh(p);
}
void NavMesh::DetourDeleter::operator()(dtNavMeshQuery* p) const {
    dtFreeNavMeshQuery(p);
}

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;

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

bool NavMesh::Fail(std::string message) {
    error_ = std::move(message);
    Log::Error("navigation: " + error_);
    return false;
}

uint64_t NavMesh::GeometryHash(const NavGeometry& g, const NavBuildSettings& s) {
    Fnv h;
    h.Value(kCacheFormat);
    h.Value(uint64_t(g.vertices.size()));
    h.Bytes(g.vertices.data(), g.vertices.size() * sizeof(glm::vec3));
    h.Value(uint64_t(g.indices.size()));
    h.Bytes(g.indices.data(), g.indices.size() * sizeof(uint32_t));
    h.Value(uint64_t(g.surfaces.size()));
    h.Bytes(g.surfaces.data(), g.surfaces.size() * sizeof(NavSurface));
    for (float f : SettingsList(s))
        h.Value(f);
    return h.Hash();
}

bool NavMesh::Build(const NavGeometry& g, const NavBuildSettings& s) {
    if (std::string e = CheckSettings(s); !e.empty()) return Fail("cannot build: " + e);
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

bool NavMesh::Adopt(MeshPtr mesh, const NavBuildSettings& settings, uint64_t hash, bool fromCache) {
    QueryPtr query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), kMaxQueryNodes)))
        return Fail("cannot make the path query (out of memory)");
    nearest_.reset();
    query_ = std::move(query);
    mesh_ = std::move(mesh);
    nearest_ = std::make_unique<NavNearestPoly>(*mesh_, *query_);
    settings_ = settings;
    hash_ = hash;
    fromCache_ = fromCache;
    ++revision_;
    error_.clear();
    return true;
}

void NavMesh::Clear() {
    if (!mesh_) return;
    nearest_.reset();
    query_.reset();
    mesh_.reset();
    hash_ = 0;
    fromCache_ = false;
    ++revision_;
}

int NavMesh::PolygonCount() const {
    if (!mesh_) return 0;
    int n = 0;
    const dtNavMesh& m = *mesh_;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* t = m.getTile(i);
        if (t && t->header) n += t->header->polyCount;
    }
    return n;
}

// Cache layout (native byte order; the file is local to the machine that wrote it):
// magic[8] | u32 format | u32 Detour version | u64 geometry hash | u32 n, f32 settings[n]
// | dtNavMeshParams | u32 tiles | per tile: u32 size, bytes | u64 FNV-1a of everything before it.
bool NavMesh::SaveCache(const fs::path& path) const {
    if (!mesh_) {
        Log::Error("navigation: cannot save " + path.string() + ": no mesh is built");
        return false;
    }
    std::string out;
    auto put = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    auto putValue = [&put](const auto& v) { put(&v, sizeof v); };
    put(kCacheMagic, sizeof kCacheMagic);
    putValue(kCacheFormat);
    putValue(uint32_t(DT_NAVMESH_VERSION));
    putValue(hash_);
    std::vector<float> settings = SettingsList(settings_);
    putValue(uint32_t(settings.size()));
    put(settings.data(), settings.size() * sizeof(float));
    const dtNavMesh& m = *mesh_;
    putValue(*m.getParams());
    std::vector<const dtMeshTile*> tiles;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* t = m.getTile(i);
        if (t && t->header && t->dataSize > 0) tiles.push_back(t);
    }
    putValue(uint32_t(tiles.size()));
    for (const dtMeshTile* t : tiles) {
        putValue(uint32_t(t->dataSize));
        put(t->data, size_t(t->dataSize));
    }
    Fnv sum;
    sum.Bytes(out.data(), out.size());
    putValue(sum.Hash());

    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // Written beside and renamed over, so a crash mid-write never leaves half a cache under the real name.
    fs::path temp = path;
    temp += ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(out.data(), std::streamsize(out.size()));
        file.close();
        if (!file) {
            fs::remove(temp, ec);
            Log::Warning("navigation: cannot write " + path.string());
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        Log::Warning("navigation: cannot write " + path.string() + ": " + ec.message());
        return false;
    }
    return true;
}

bool NavMesh::LoadCache(const fs::path& path, uint64_t geometryHash) {
    const std::string name = path.string();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error_ = "no cache at " + name;
        Log::Info("navigation: " + error_ + ", the mesh will be built");
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto corrupt = [&](const std::string& why) {
        return Fail("cache " + name + " is corrupt (" + why + "), the mesh will be rebuilt");
    };
    auto stale = [&](const std::string& why) {
        error_ = "cache " + name + " is stale (" + why + ")";
        Log::Info("navigation: " + error_ + ", the mesh will be rebuilt");
        return false;
    };

    Reader in(bytes);
    char magic[sizeof kCacheMagic];
    if (!in.Read(magic, sizeof magic, "the file type")) return corrupt(in.Error());
    if (std::memcmp(magic, kCacheMagic, sizeof magic) != 0)
        return corrupt("byte 0 does not start a navigation cache");
    uint32_t format = 0, detourVersion = 0;
    uint64_t hash = 0;
    in.Value(format, "the format number");
    in.Value(detourVersion, "the Detour version");
    in.Value(hash, "the geometry hash");
    if (!in.Error().empty()) return corrupt(in.Error());
    if (format != kCacheFormat || detourVersion != uint32_t(DT_NAVMESH_VERSION))
        return stale(Log::Join("written by format ", format, " for Detour ", detourVersion));
    if (hash != geometryHash) return stale("the level geometry or the build settings changed");

    // The geometry matches, so from here on anything wrong is damage to the file.
    if (bytes.size() < in.Pos() + sizeof(uint64_t))
        return corrupt(Log::Join("file ends at byte ", bytes.size()));
    const size_t bodySize = bytes.size() - sizeof(uint64_t);
    uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + bodySize, sizeof stored);
    Fnv sum;
    sum.Bytes(bytes.data(), bodySize);
    if (sum.Hash() != stored) return corrupt(Log::Join("checksum at byte ", bodySize, " does not match"));

    uint32_t settingCount = 0;
    if (!in.Value(settingCount, "the settings count")) return corrupt(in.Error());
    const size_t expectedSettings = SettingsList({}).size();
    if (settingCount != expectedSettings)
        return corrupt(
            Log::Join("byte ", in.Pos() - 4, " holds ", settingCount, " settings, not ", expectedSettings));
    std::vector<float> settingValues(settingCount);
    if (!in.Read(settingValues.data(), settingCount * sizeof(float), "the settings"))
        return corrupt(in.Error());
    NavBuildSettings settings = SettingsFromList(settingValues);
    if (std::string e = CheckSettings(settings); !e.empty()) return corrupt(e);

    dtNavMeshParams params{};
    uint32_t tileCount = 0;
    in.Value(params, "the mesh parameters");
    in.Value(tileCount, "the tile count");
    if (!in.Error().empty()) return corrupt(in.Error());
    if (params.maxTiles < 1 || params.maxPolys < 1 || tileCount == 0 || tileCount > uint32_t(params.maxTiles))
        return corrupt(
            Log::Join("byte ", in.Pos() - 4, " holds ", tileCount, " tiles for at most ", params.maxTiles));

    MeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) return corrupt("its mesh parameters are not usable");
    for (uint32_t i = 0; i < tileCount; ++i) {
        const size_t at = in.Pos();
        uint32_t size = 0;
        if (!in.Value(size, "a tile size")) return corrupt(in.Error());
        if (size < sizeof(dtMeshHeader) || size > bodySize - in.Pos())
            return corrupt(Log::Join("tile ", i, " at byte ", at, " claims ", size, " bytes"));
        auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        if (!data) return corrupt("out of memory");
        in.Read(data, size, "a tile");
        dtMeshHeader header;
        std::memcpy(&header, data, sizeof header);
        const bool countsOk = header.polyCount >= 0 && header.vertCount >= 0 && header.maxLinkCount >= 0 &&
                              header.detailMeshCount >= 0 && header.detailVertCount >= 0 &&
                              header.detailTriCount >= 0 && header.bvNodeCount >= 0 &&
                              header.offMeshConCount >= 0;
        if (!countsOk || TileLayoutSize(header) > size) {
            dtFree(data);
            return corrupt(Log::Join("tile ", i, " at byte ", at, " does not fit its own header"));
        }
        if (dtStatusFailed(mesh->addTile(data, int(size), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            return corrupt(Log::Join("Detour refused tile ", i, " at byte ", at));
        }
    }
    if (in.Pos() != bodySize) return corrupt(Log::Join("unexpected bytes after byte ", in.Pos()));
    return Adopt(std::move(mesh), settings, hash, true);
}

bool NavMesh::BuildCached(const NavGeometry& geometry, const NavBuildSettings& settings,
                          const fs::path& cachePath) {
    const uint64_t hash = GeometryHash(geometry, settings);
    if (LoadCache(cachePath, hash)) return true;
    if (!Build(geometry, settings)) return false;
    SaveCache(cachePath);
    return true;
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
    int polyCount = 0;
    query_->findPath(startRef, endRef, F(from), F(to), &filter, polys, &polyCount, kMaxPathPolys);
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
