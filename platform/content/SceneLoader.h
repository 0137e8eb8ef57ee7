#pragma once
// Loads scenes by name from content/scenes/<Name>.json. A background load (LoadAsync) reads and
// plans the file at the end of the frame it is asked in, then builds a fixed number of objects at the
// end of each later frame (count-based, so headless runs repeat exactly), then holds the finished
// scene until its handle allows activation; the swap happens at the end of that frame. A scene whose
// file has any error is never swapped in: every error is logged and the handle reports failure.
//   SceneLoader loader(world);             // adds itself at Phase::Late; destroy it before the world
//   auto load = loader.LoadAsync("Hall");
//   ... load->AllowActivation();
// docs/content-format.md describes the files.
#include <memory>
#include <string>
#include <vector>

#include "platform/content/AssetCache.h"
#include "platform/content/SceneLoad.h"
#include "platform/runtime/World.h"

namespace eng {

class SceneBuilder;

class SceneLoader : public System {
  public:
    explicit SceneLoader(World& world, AssetCache& assets = AssetCache::Main());
    ~SceneLoader() override;
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    // The loader of `world` (the newest when there are several), or null.
    static SceneLoader* Of(const World& world);

    // Starts a background load with activation held. A name with no scene file is logged and gives
    // a handle that has already failed; nothing else changes.
    std::shared_ptr<SceneLoad> LoadAsync(const std::string& name);
    // Loads and activates a scene at once (boot, tests, tools); false, with the errors logged and the
    // current scene untouched, when it cannot. Not for use from inside a component's hook.
    bool LoadNow(const std::string& name);
    // The name of the current scene, "" before the first one.
    std::string CurrentName() const;

    // Objects built per frame by background loads, shared by all of them; at least 1.
    void SetObjectsPerFrame(int count) { objectsPerFrame_ = count < 1 ? 1 : count; }
    int ObjectsPerFrame() const { return objectsPerFrame_; }
    // Background loads not yet activated or failed.
    int PendingCount() const { return static_cast<int>(loads_.size()); }
    // Every load that failed, oldest first: the scene and the errors that failed it.
    struct Failure {
        std::string scene;
        std::vector<ContentError> errors;
    };
    const std::vector<Failure>& Failures() const { return failures_; }

    AssetCache& Assets() { return assets_; }
    World& GetWorld() { return world_; }

    // Late phase: plans, builds, fails or activates the pending loads in the order they were asked.
    void Step(World& world) override;

  private:
    struct Pending;

    // The file of scene `name`, or "" with `error` set.
    std::string SceneFile(const std::string& name, std::string& error) const;
    // Reads and plans; false when the file cannot even be read.
    bool Prepare(Pending& p);
    void Fail(Pending& p);
    void Activate(Pending& p);
    // Drops the objects of a scene that never went live; the scene itself is freed once they are gone.
    void Discard(std::unique_ptr<Scene> scene);

    World& world_;
    AssetCache& assets_;
    int objectsPerFrame_ = 256;
    std::vector<std::unique_ptr<Pending>> loads_;
    std::vector<Failure> failures_;
    std::vector<std::unique_ptr<Scene>> graveyard_; // scenes whose objects are marked for destruction
};

} // namespace eng
