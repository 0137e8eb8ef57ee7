#pragma once
// The navigation of one World: it holds the world's navigation mesh, built from the NavMeshSurfaces
// of the scene (or loaded from the cache folder when a mesh of the same geometry was built before), and walks
// every active NavMeshAgent along it once a frame at Phase::Navigation, in scaled game time. Create one per
// world after the world and destroy it before:
//   World world;
//   NavigationSystem navigation(world);   // steps at Phase::Navigation from now on
// docs/navigation.md has the rules.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/navigation/NavMesh.h"
#include "platform/runtime/World.h"

namespace eng {

class NavMeshAgent;

class NavigationSystem : public System {
  public:
    explicit NavigationSystem(World& world);
    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    // The navigation of `world` (the newest when there are several), or null.
    static NavigationSystem* Of(const World& world);
    World& GetWorld() const { return world_; }

    // Rebuilds the mesh first if the current scene changed or a surface was activated or deactivated
    // since the last build, then moves every active agent by this frame's game time.
    void Step(World& world) override;
    // Builds the mesh now from the surfaces of the kept and current scenes, loading the scene's cache
    // instead when it matches. Without any surface the mesh is dropped. True when a mesh is ready.
    bool Rebuild();
    // Has the mesh rebuilt at the next step (after level geometry was moved, say).
    void MarkDirty() { dirty_ = true; }

    // The world's mesh; agents walk on it and keep their paths until its Revision() changes.
    const NavMesh& Mesh() const { return mesh_; }
    NavMesh& Mesh() { return mesh_; }

    // The folder navigation caches are written to and read from: a cache folder of the user's,
    // never the content (which is only ever read). Empty, the default, turns caching off.
    void SetCacheFolder(std::filesystem::path folder) { cacheFolder_ = std::move(folder); }
    const std::filesystem::path& CacheFolder() const { return cacheFolder_; }
    // The cache file of the current scene's mesh built from geometry and settings of hash `key`:
    // <folder>/<Name>-<key in hex>.navcache; empty when caching is off, there is no scene, or its
    // name is not a safe file name.
    std::filesystem::path CacheFile(uint64_t key) const;

    // Active agents, in the order they are moved (the order they were activated).
    const std::vector<NavMeshAgent*>& Agents() const { return agents_; }

  private:
    friend class NavMeshAgent;
    void Add(NavMeshAgent& agent);
    void Remove(NavMeshAgent& agent);

    World& world_;
    NavMesh mesh_;
    std::vector<NavMeshAgent*> agents_;
    const Scene* scene_ = nullptr; // the current scene the mesh was built for
    bool dirty_ = true;
    std::filesystem::path cacheFolder_;
};

} // namespace eng
