#pragma once
// A navigation mesh built with Recast from a level's walkable geometry, answering path, nearest-point
// and walkability queries through Detour. Built once per level (or loaded from its cache file) and
// shared read-only by every agent of the level. Frame thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/navigation/NavGeometry.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace eng {

class NavNearestPoly;

// How the walkable area is found; lengths in metres, angles in degrees. Part of the cache's hash.
struct NavBuildSettings {
    // Horizontal voxel size: smaller follows walls more closely and builds slower.
    float cellSize = 0.2f;
    // Vertical voxel size.
    float cellHeight = 0.1f;
    // The walkable area keeps this far from walls and obstacles.
    float agentRadius = 0.4f;
    // Headroom an agent needs.
    float agentHeight = 2.0f;
    // Highest step an agent walks up.
    float maxClimb = 0.4f;
    // Steepest walkable surface.
    float maxSlope = 45.0f;
    // Walkable patches smaller than this side squared (metres) are dropped, unless they touch others.
    float minRegionSize = 1.6f;
    // Patches smaller than this side squared (metres) are merged into their neighbours.
    float mergeRegionSize = 4.0f;
    // Longest polygon edge along a wall (0: no limit).
    float maxEdgeLength = 12.0f;
    // How far the mesh's outline may stray from the voxel outline, in cells.
    float maxSimplificationError = 1.3f;
    // Spacing of the height samples that fit the mesh to the floor's height (0: polygon corners only).
    float detailSampleDistance = 1.2f;
    // Largest height error the detail samples allow.
    float detailMaxError = 0.1f;
    // Side of the square tiles the mesh is built in: one tile's voxels are held at a time, and tiles
    // without geometry cost nothing.
    float tileSize = 48.0f;
};

enum class NavPathStatus {
    // The path ends at the requested end point (snapped to the mesh).
    Complete,
    // The end cannot be reached: the path ends at the reachable point closest to it.
    Partial,
    // No path: the start or the end has no mesh within the query extent, or no mesh is built.
    None,
};

// Where a straight walk over the mesh is stopped by the edge of the walkable area.
struct NavRayHit {
    // 0-1 along the segment asked about.
    float fraction = 0;
    glm::vec3 point{0};
    // Horizontal normal of the edge that stops the walk, facing back towards the start.
    glm::vec3 normal{0};
};

class NavMesh {
  public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds the mesh from `geometry`. On failure returns false, logs the reason, keeps LastError() and
    // leaves any mesh built before in place. Takes tens of milliseconds for a level of several rooms.
    bool Build(const NavGeometry& geometry, const NavBuildSettings& settings = {});
    // Writes the built mesh with its geometry hash to `path` (folders created). False if there is no mesh
    // (an error) or the file cannot be written (a warning: the mesh in memory is all the game needs).
    bool SaveCache(const std::filesystem::path& path) const;
    // Loads a mesh saved by SaveCache if its hash equals `geometryHash`. A missing or stale file returns
    // false with an information line; a corrupt one returns false with an error naming the file and
    // where it is wrong. On false any mesh held before stays in place.
    bool LoadCache(const std::filesystem::path& path, uint64_t geometryHash);
    // Loads the cache at `cachePath` when it matches the geometry and settings, else builds and rewrites
    // it. True when a mesh is ready (a cache that cannot be written only warns).
    bool BuildCached(const NavGeometry& geometry, const NavBuildSettings& settings,
                     const std::filesystem::path& cachePath);
    // Hash of everything a build depends on: the geometry, the settings and the cache format.
    static uint64_t GeometryHash(const NavGeometry& geometry, const NavBuildSettings& settings);

    // Drops the mesh held (a level without navigation); Revision() goes up when there was one.
    void Clear();
    // A mesh has been built or loaded.
    bool IsReady() const { return mesh_ != nullptr; }
    // The reason the last Build or LoadCache failed; empty after a success.
    const std::string& LastError() const { return error_; }
    // The settings the current mesh was built with.
    const NavBuildSettings& Settings() const { return settings_; }
    // True if the current mesh came from a cache file rather than a build.
    bool LoadedFromCache() const { return fromCache_; }
    // Goes up by one every time a mesh replaces the one held, so agents know to re-path.
    uint64_t Revision() const { return revision_; }
    // Polygons in the current mesh (0 without one).
    int PolygonCount() const;
    // Tiles of the current mesh that hold polygons.
    int TileCount() const;
    // Tiles the last successful Build voxelised; tiles whose input was unchanged since the mesh before
    // are taken over from it and not counted.
    int TilesBuilt() const { return tilesBuilt_; }

    // How far (half extents, metres) start and end points may lie from the mesh and still snap onto it.
    void SetQueryExtent(const glm::vec3& halfExtent) { extent_ = halfExtent; }
    const glm::vec3& QueryExtent() const { return extent_; }

    // The corners of the shortest walk from `start` to `end`, both snapped to the nearest mesh point within
    // the query extent. The first corner is the snapped start, the last the snapped end, or the reachable
    // point closest to it (Partial). Empty when there is no path (None). `status` is optional.
    std::vector<glm::vec3> FindPath(const glm::vec3& start, const glm::vec3& end,
                                    NavPathStatus* status = nullptr) const;
    // The mesh point nearest to `p` within the query extent; none if no mesh is that close.
    std::optional<glm::vec3> ClosestPoint(const glm::vec3& p) const;
    // The same within `halfExtent` of `p`; agents use a tight box to follow the floor's height.
    std::optional<glm::vec3> ClosestPoint(const glm::vec3& p, const glm::vec3& halfExtent) const;
    // Walks straight over the mesh from `start` (snapped) towards `end` in the horizontal plane. Returns
    // where an edge of the walkable area stops it, or none if it gets to `end`. A start off the mesh is
    // stopped at once (fraction 0 at `start`).
    std::optional<NavRayHit> Raycast(const glm::vec3& start, const glm::vec3& end) const;

  private:
    struct DetourDeleter {
        void operator()(dtNavMesh* p) const;
        void operator()(dtNavMeshQuery* p) const;
    };
    using MeshPtr = std::unique_ptr<dtNavMesh, DetourDeleter>;
    using QueryPtr = std::unique_ptr<dtNavMeshQuery, DetourDeleter>;

    bool Fail(std::string message);
    // The nearest polygon to `p` within `extent` and its closest point in `out`; 0 when none is.
    unsigned int Snap(const glm::vec3& p, const glm::vec3& extent, glm::vec3& out) const;
    // Replaces the mesh held by `mesh`, making its query.
    bool Adopt(MeshPtr mesh, const NavBuildSettings& settings, uint64_t hash, bool fromCache);

    // What one tile of the current mesh was built from, so a rebuild keeps the tiles that did not change.
    struct TileInput {
        int x, z;
        uint64_t hash;
    };

    MeshPtr mesh_;
    // Of the mesh built last; empty after a cache load, so the next build builds every tile.
    std::vector<TileInput> tileInputs_;
    int tilesBuilt_ = 0;
    QueryPtr query_;
    std::unique_ptr<NavNearestPoly> nearest_;
    NavBuildSettings settings_;
    uint64_t hash_ = 0;
    uint64_t revision_ = 0;
    bool fromCache_ = false;
    std::string error_;
    glm::vec3 extent_{2.0f, 2.0f, 2.0f};
};

} // namespace eng
