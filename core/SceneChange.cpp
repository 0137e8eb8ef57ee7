/*
 * Starts scene loads with activation held and ties their release to the loading bar. Start refuses
 * overlapping requests, gets a load from StartHeld, then hands EventLoading a callback that lets
 * the scene activate. The loading screen's changing flag is the only record that a change is
 * running.
 */
#include "core/SceneChange.h"

#include "core/LoadingGame.h"
#include "platform/content/SceneLoader.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace {

SceneChange::Loader& CustomLoader() {
    static SceneChange::Loader loader;
    return loader;
}

HeldSceneLoad LoadWithSceneLoader(const std::string& scene) {
    eng::World* world = eng::World::Current();
    eng::SceneLoader* loader = world ? eng::SceneLoader::Of(*world) : nullptr;
    if (!loader) {
        eng::Log::ErrorF("scene change: no scene loader to load \"", scene, "\"");
        return HeldSceneLoad(
            scene, {}, [] { return 0.0f; }, [] { return true; });
    }
    // The three callbacks share ownership of the load, which keeps it alive as long as a copy of
    // the handle exists.
    std::shared_ptr<eng::SceneLoad> load = loader->LoadAsync(scene);
    return HeldSceneLoad(
        scene, [load] { load->AllowActivation(); }, [load] { return load->Progress(); },
        [load] { return load->Failed(); });
}

} // namespace

HeldSceneLoad SceneChange::StartHeld(const std::string& scene) {
    auto& custom = CustomLoader();
    return custom ? custom(scene) : LoadWithSceneLoader(scene);
}

HeldSceneLoad SceneChange::Start(const std::string& scene) {
    if (IsUnderWay()) {
        eng::Log::InfoF("scene change: \"", scene, "\" ignored, another change is under way");
        return {};
    }
    HeldSceneLoad load = StartHeld(scene);
    if (!LoadingGame::ins) {
        eng::Log::ErrorF("scene change: no loading screen; \"", scene, "\" activates at once");
        load.AllowActivation();
        return load;
    }
    LoadingGame::ins->EventLoading([load]() mutable {
        // Runs when the bar completes, after 6.5 s of game time, whatever the load's progress.
        load.AllowActivation();
        // A scene that cannot load leaves the player where they were rather than under the panel.
        if (load.Failed() && LoadingGame::ins) {
            eng::Log::ErrorF("scene change: \"", load.SceneName(),
                             "\" failed to load; staying in this scene");
            LoadingGame::ins->HideLoading();
        }
    });
    return load;
}

// Without a loading screen this is false, so requests are then not refused.
bool SceneChange::IsUnderWay() {
    return LoadingGame::ins && LoadingGame::ins->IsChanging();
}

void SceneChange::SetLoader(Loader loader) {
    CustomLoader() = std::move(loader);
}
