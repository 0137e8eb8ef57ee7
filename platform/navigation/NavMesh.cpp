/*
 * Holds a Detour mesh with the query and nearest-polygon helper made from it, and replaces or
 * drops the three together. Adopt takes in a finished mesh and Clear lets it go; both raise the
 * revision, which tells agents to path again. The counts walk the mesh's tile slots.
 */
#include "platform/navigation/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/navigation/NavNearestPoly.h"
#include "platform/runtime/Log.h"

// The mesh held: taking a built or loaded one in and dropping it. The build, the cache file and
// the queries are in NavMeshBuild.cpp, NavMeshCache.cpp and NavMeshQueries.cpp.
namespace eng {

namespace {

constexpr int kMaxQueryNodes = 2048;

} // namespace

void NavMesh::DetourDeleter::operator()(dtNavMesh* p) const {
    dtFreeNavMesh(p);
}
void NavMesh::DetourDeleter::operator()(dtNavMeshQuery* p) const {
    dtFreeNavMeshQuery(p);
}

// Defined here because destroying the NavNearestPoly pointer needs the full type, which the header
// only declares.
NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;

bool NavMesh::Fail(std::string message) {
    error_ = std::move(message);
    Log::Error("navigation: " + error_);
    return false;
}

bool NavMesh::Adopt(MeshPtr mesh, const NavBuildSettings& settings, uint64_t hash, bool fromCache) {
    QueryPtr query(dtAllocNavMeshQuery());
    // Made before any member changes, so a failure keeps the old mesh and frees the new one.
    if (!query || dtStatusFailed(query->init(mesh.get(), kMaxQueryNodes)))
        return Fail("cannot make the path query (out of memory)");
    // The helper goes first, since it was built on the query and mesh released next.
    nearest_.reset();
    query_ = std::move(query);
    mesh_ = std::move(mesh);
    nearest_ = std::make_unique<NavNearestPoly>(*mesh_, *query_);
    settings_ = settings;
    hash_ = hash;
    fromCache_ = fromCache;
    // Emptied here, so tile records must be filled in after Adopt.
    tileInputs_.clear();
    tilesBuilt_ = 0;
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
    tileInputs_.clear();
    tilesBuilt_ = 0;
    ++revision_;
}

int NavMesh::TileCount() const {
    if (!mesh_) return 0;
    int n = 0;
    const dtNavMesh& m = *mesh_;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* t = m.getTile(i);
        // A slot without a header holds no tile.
        if (t && t->header) ++n;
    }
    return n;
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

} // namespace eng
