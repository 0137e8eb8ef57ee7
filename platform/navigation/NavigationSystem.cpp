#include "platform/navigation/NavigationSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavSceneGeometry.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/PerWorld.h"

namespace eng {
namespace fs = std::filesystem;

namespace {
// Scene names become file names; anything that could climb out of the folder is not cached.
bool CacheableName(const std::string& name) {
    if (name.empty() || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.' || c == ' ';
    });
}
} // namespace

NavigationSystem::NavigationSystem(World& world) : world_(world) {
    PerWorld<NavigationSystem>::Add(world, this);
    world.AddSystem(Phase::Navigation, this);
    // Agents already active join now; later ones join as they activate.
    for (NavMeshAgent* a : world.FindObjectsOfType<NavMeshAgent>())
        if (!a->system_ && a->IsActive()) Add(*a);
}

NavigationSystem::~NavigationSystem() {
    world_.RemoveSystem(this);
    for (NavMeshAgent* a : agents_) {
        a->system_ = nullptr;
        a->motion_.SetMesh(nullptr);
    }
    PerWorld<NavigationSystem>::Remove(this);
}

NavigationSystem* NavigationSystem::Of(const World& world) {
    return PerWorld<NavigationSystem>::Of(world);
}

void NavigationSystem::Add(NavMeshAgent& agent) {
    agents_.push_back(&agent);
    agent.system_ = this;
    if (agent.motion_.Mesh() != &mesh_) agent.motion_.SetMesh(&mesh_);
}

void NavigationSystem::Remove(NavMeshAgent& agent) {
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
    agent.system_ = nullptr;
}

fs::path NavigationSystem::CacheFile(uint64_t key) const {
    const Scene* scene = world_.CurrentScene();
    if (cacheFolder_.empty() || !scene || !CacheableName(scene->Name())) return {};
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
    return cacheFolder_ / (scene->Name() + "-" + hex + ".navcache");
}

namespace {
// A level has several states worth a cache each (a bridge switched on mid-chapter, a chapter reloaded
// at another mission), so the scene keeps this many, the most recently used.
constexpr size_t kCachesPerScene = 4;

// Marks `used` as the scene's most recently used cache and removes its oldest beyond the few kept.
void KeepRecentCaches(const fs::path& used) {
    const std::string name = used.filename().string();
    const std::string prefix = name.substr(0, name.size() - std::strlen("0123456789abcdef.navcache"));
    struct Entry {
        fs::path path;
        fs::file_time_type time;
    };
    std::vector<Entry> others;
    std::error_code ec;
    for (fs::directory_iterator it(used.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string other = it->path().filename().string();
        if (other == name || other.size() != name.size() || other.rfind(prefix, 0) != 0 ||
            it->path().extension() != ".navcache")
            continue;
        std::error_code timeError;
        const fs::file_time_type time = fs::last_write_time(it->path(), timeError);
        if (!timeError) others.push_back({it->path(), time});
    }
    std::sort(others.begin(), others.end(), [](const Entry& a, const Entry& b) { return a.time > b.time; });
    // File times can be coarser than the gap between two uses: never older than the newest other.
    fs::file_time_type now = fs::file_time_type::clock::now();
    if (!others.empty() && others.front().time >= now)
        now = others.front().time + std::chrono::milliseconds(1);
    std::error_code ignored;
    fs::last_write_time(used, now, ignored);
    for (size_t i = kCachesPerScene - 1; i < others.size(); ++i)
        fs::remove(others[i].path, ignored);
}
} // namespace

bool NavigationSystem::Rebuild() {
    dirty_ = false;
    scene_ = world_.CurrentScene();
    const NavSceneGeometry level = NavSceneGeometry::Gather(world_);
    const std::string sceneName = scene_ ? scene_->Name() : std::string("(none)");
    if (level.surfaceCount == 0) {
        // A menu or a cut-scene: nothing walks, and nothing is wrong.
        mesh_.Clear();
        return false;
    }
    if (level.colliderCount == 0) {
        Log::Error("navigation: scene " + sceneName + " has a NavMeshSurface at " + level.firstSurface +
                   " but no static solid collider below it, so it has no navigation mesh");
        mesh_.Clear();
        return false;
    }
    const uint64_t key = NavMesh::GeometryHash(level.geometry, level.settings);
    const fs::path cache = CacheFile(key);
    if (!cache.empty() && mesh_.LoadCache(cache, key)) {
        KeepRecentCaches(cache);
        return true;
    }
    if (!mesh_.Build(level.geometry, level.settings)) {
        // The mesh of the level before must not stay: its agents would walk on a level that is gone.
        Log::Error("navigation: scene " + sceneName + " (NavMeshSurface at " + level.firstSurface +
                   ") has no navigation mesh; its agents stand still");
        mesh_.Clear();
        return false;
    }
    if (!cache.empty() && mesh_.SaveCache(cache)) KeepRecentCaches(cache);
    return true;
}

void NavigationSystem::Step(World& world) {
    if (dirty_ || world.CurrentScene() != scene_) Rebuild();
    const float dt = world.Time().deltaTime;
    // Moving objects runs no hooks, so the list cannot change under this loop.
    for (NavMeshAgent* a : agents_)
        a->Advance(dt);
}

} // namespace eng
