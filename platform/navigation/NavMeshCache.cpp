/*
 * Saves a built mesh to disk and brings it back, so an unchanged level need not be built again.
 * BuildCached hashes the input and tries LoadCache with that hash; only when this fails does it
 * run Build and then SaveCache. Loading checks the file from the outside in: type, versions, hash,
 * checksum, settings, then each tile, and only a mesh that passes is handed to Adopt. Writer and
 * reader share no description of the layout, so their order of fields must be changed together.
 */
#include "platform/navigation/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/navigation/NavMeshInternal.h"
#include "platform/runtime/Log.h"

// The cache file of a built mesh, keyed by the hash of what it was built from.
namespace eng {
namespace fs = std::filesystem;

namespace {

// Bumped whenever the build pipeline or the file layout changes, so old caches read as stale.
constexpr uint32_t kCacheFormat = 2;
// Exactly eight bytes with no terminating zero, so sizeof gives the length both written and
// compared.
constexpr char kCacheMagic[8] = {'F', 'A', 'C', 'N', 'A', 'V', 'M', '1'};

// The inverse of SettingsList: both must name the fields in the same order. A swap in only one of
// them would go unnoticed here, as the count still matches and the values are plain floats.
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
                       &s.detailMaxError,
                       &s.tileSize};
    // Stops at the shorter of the two, so a short list leaves the remaining fields at their
    // defaults.
    for (size_t i = 0; i < std::size(fields) && i < v.size(); ++i)
        *fields[i] = v[i];
    return s;
}

// Bytes a tile's header says its data holds, laid out as Detour reads it.
size_t TileLayoutSize(const dtMeshHeader& h) {
    // Rounds up to a multiple of four, as each section of a tile starts aligned: 5 becomes 8,
    // while 8 stays 8.
    auto a4 = [](size_t n) { return (n + 3) & ~size_t(3); };
    // Counts are cast to size_t, where a negative one would turn huge, so the caller checks their
    // signs before asking.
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
    // Keeps a reference, not a copy: the string must outlive the reader.
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    // The first failure sticks: every later read returns false and leaves its output untouched.
    // Callers can therefore make several reads in a row and look at Error() once.
    bool Read(void* out, size_t size, const char* what) {
        if (!error_.empty()) return false;
        // Compares what is left instead of adding to pos_, which could overflow; pos_ never passes
        // the end, so the subtraction cannot wrap. With 20 bytes and pos_ at 16, asking for 8
        // fails because only 4 remain.
        if (bytes_.size() - pos_ < size) {
            error_ = Log::Join("file ends at byte ", bytes_.size(), " inside ", what);
            return false;
        }
        std::memcpy(out, bytes_.data() + pos_, size);
        pos_ += size;
        return true;
    }
    // Copies raw bytes over the object, so T must be trivially copyable.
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

} // namespace

// This order is part of the cache layout and feeds both the geometry hash and the tile hashes. A
// new field must also go into SettingsFromList, at the same position.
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
            s.detailMaxError,
            s.tileSize};
}

// Each array's length goes in before its bytes, so moving data across the boundary between two
// arrays changes the input. The raw order counts too: the same triangles listed differently give
// another hash and cause a rebuild.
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
    // The const reference matters: dtNavMesh keeps its non-const getTile private, and only the
    // const overload can be called from here.
    const dtNavMesh& m = *mesh_;
    putValue(*m.getParams());
    std::vector<const dtMeshTile*> tiles;
    // Walks slots, not tiles. Build rounds the slot count up to a power of two, so 5 tiles leave 8
    // slots, and the 3 unused ones have no header and are skipped.
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* t = m.getTile(i);
        if (t && t->header && t->dataSize > 0) tiles.push_back(t);
    }
    putValue(uint32_t(tiles.size()));
    for (const dtMeshTile* t : tiles) {
        putValue(uint32_t(t->dataSize));
        put(t->data, size_t(t->dataSize));
    }
    // Must come after the last field, as the sum covers all bytes so far, the magic included.
    Fnv sum;
    sum.Bytes(out.data(), out.size());
    putValue(sum.Hash());

    std::error_code ec;
    // A failure here is not reported by itself; opening the file below then fails and is.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // Written beside and renamed over, so a crash mid-write never leaves half a cache under the real name.
    fs::path temp = path;
    // Same directory as the target, so the rename stays within one file system.
    temp += ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(out.data(), std::streamsize(out.size()));
        file.close();
        // Tested after close, so a failed open, a short write and a failed final flush are all
        // caught by this one check.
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
    // An outdated cache is an ordinary event, so it is logged as information and does not go
    // through Fail as damage does.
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
    // Read without checking each one; the reader keeps the first error for the test below.
    in.Value(format, "the format number");
    in.Value(detourVersion, "the Detour version");
    in.Value(hash, "the geometry hash");
    if (!in.Error().empty()) return corrupt(in.Error());
    // Comes before anything further is interpreted, since another format or Detour version may lay
    // out the rest differently.
    if (format != kCacheFormat || detourVersion != uint32_t(DT_NAVMESH_VERSION))
        return stale(Log::Join("written by format ", format, " for Detour ", detourVersion));
    if (hash != geometryHash) return stale("the level geometry or the build settings changed");

    // The geometry matches, so from here on anything wrong is damage to the file.
    if (bytes.size() < in.Pos() + sizeof(uint64_t))
        return corrupt(Log::Join("file ends at byte ", bytes.size()));
    // The checksum takes the last 8 bytes: a file of 1000 bytes has a body of 992, and the sum is
    // read from byte 992.
    const size_t bodySize = bytes.size() - sizeof(uint64_t);
    uint64_t stored = 0;
    // Copied out because nothing guarantees that this position is aligned for a uint64_t.
    std::memcpy(&stored, bytes.data() + bodySize, sizeof stored);
    Fnv sum;
    sum.Bytes(bytes.data(), bodySize);
    if (sum.Hash() != stored) return corrupt(Log::Join("checksum at byte ", bodySize, " does not match"));

    uint32_t settingCount = 0;
    if (!in.Value(settingCount, "the settings count")) return corrupt(in.Error());
    // Taken from the list itself, so the expected count follows when a setting is added.
    const size_t expectedSettings = SettingsList({}).size();
    if (settingCount != expectedSettings)
        return corrupt(
            Log::Join("byte ", in.Pos() - 4, " holds ", settingCount, " settings, not ", expectedSettings));
    std::vector<float> settingValues(settingCount);
    if (!in.Read(settingValues.data(), settingCount * sizeof(float), "the settings"))
        return corrupt(in.Error());
    NavBuildSettings settings = SettingsFromList(settingValues);
    if (std::string e = CheckNavSettings(settings); !e.empty()) return corrupt(e);

    dtNavMeshParams params{};
    uint32_t tileCount = 0;
    in.Value(params, "the mesh parameters");
    in.Value(tileCount, "the tile count");
    if (!in.Error().empty()) return corrupt(in.Error());
    // The test for maxTiles below 1 has to come first: a negative value cast to unsigned would let
    // any tile count through.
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
        // The header is inspected as a copy before addTile, because Detour places its pointers
        // into the block from these counts without checking them against the size.
        dtMeshHeader header;
        std::memcpy(&header, data, sizeof header);
        const bool countsOk = header.polyCount >= 0 && header.vertCount >= 0 && header.maxLinkCount >= 0 &&
                              header.detailMeshCount >= 0 && header.detailVertCount >= 0 &&
                              header.detailTriCount >= 0 && header.bvNodeCount >= 0 &&
                              header.offMeshConCount >= 0;
        // A block larger than its header needs is accepted; a smaller one would have Detour
        // reading past its end. The mesh does not own the block yet, so it is freed here.
        if (!countsOk || TileLayoutSize(header) > size) {
            dtFree(data);
            return corrupt(Log::Join("tile ", i, " at byte ", at, " does not fit its own header"));
        }
        // With DT_TILE_FREE_DATA the mesh owns the block once addTile succeeds. On failure
        // ownership stays here, hence the explicit free.
        if (dtStatusFailed(mesh->addTile(data, int(size), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            return corrupt(Log::Join("Detour refused tile ", i, " at byte ", at));
        }
    }
    // The last tile must end exactly where the checksum starts.
    if (in.Pos() != bodySize) return corrupt(Log::Join("unexpected bytes after byte ", in.Pos()));
    return Adopt(std::move(mesh), settings, hash, true);
}

// Returns false only when the build itself fails; a missing, stale or damaged cache just leads to
// a build.
bool NavMesh::BuildCached(const NavGeometry& geometry, const NavBuildSettings& settings,
                          const fs::path& cachePath) {
    const uint64_t hash = GeometryHash(geometry, settings);
    if (LoadCache(cachePath, hash)) return true;
    if (!Build(geometry, settings)) return false;
    // The result is ignored on purpose: the mesh in memory is usable even if it could not be
    // saved, and the next run simply tries again.
    SaveCache(cachePath);
    return true;
}

} // namespace eng
