#include "core/SceneChange.h"

#include "core/LoadingGame.h"
#include "platform/runtime/Log.h"

namespace {

SceneChange::Loader& CustomLoader() {
    static SceneChange::Loader loader;
    return loader;
}

HeldSceneLoad LoadWithSceneLoader(const std::string& scene) {
    // The scene loader is not part of the engine yet; the request is kept so the bar still runs.
    eng::Log::ErrorF("scene change: no scene loader to load \"", scene, "\"");
    return HeldSceneLoad(scene, [scene] { eng::Log::ErrorF("scene change: \"", scene, "\" cannot activate"); });
}

}  // namespace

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
    LoadingGame::ins->EventLoading([load]() mutable { load.AllowActivation(); });
    return load;
}

bool SceneChange::IsUnderWay() {
    return LoadingGame::ins && LoadingGame::ins->IsChanging();
}

void SceneChange::SetLoader(Loader loader) {
    CustomLoader() = std::move(loader);
}
