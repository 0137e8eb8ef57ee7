#pragma once
// The engine assembled for the game: one world with every engine system in its phase, the saved store
// and the service stand-ins opened on the data folder, and the boot scene loaded. The executable, the
// scripted runner, the end-to-end tests and the benchmarks all start the game through it.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/World.h"

namespace eng {
class InputState;
class UiSystem;
class AudioSystem;
class AudioOutput;
class AnimatorSystem;
class LocalizationSystem;
class LocalServices;
class PhysicsWorld;
class NavigationSystem;
class SceneLoader;
} // namespace eng
class LoadFailureWatch;

struct HostOptions {
    bool headless = true;
    std::string dataDir;    // "" = the default data folder
    std::string contentDir; // "" = content beside the executable, else ./content
    uint64_t seed = 1;
    int fps = 60;    // the fixed step of headless runs
    std::string ads; // "KEY=VALUE,..." over settings.json
    std::string bootScene = "Boot";
    eng::AudioOutput* audioOutput = nullptr; // the device's sound, or silence
};

class GameHost {
  public:
    explicit GameHost(HostOptions options);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // Opens the data folder, the store, the services and the content, and loads the boot scene.
    // False (with the reason logged) when something the game cannot run without is missing.
    bool Boot();

    eng::World& World() { return *world_; }
    eng::InputState& Input() { return *input_; }
    eng::UiSystem& Ui() { return *ui_; }
    eng::LocalServices& Services() { return *services_; }
    eng::SceneLoader& Loader() { return *loader_; }
    const HostOptions& Options() const { return options_; }
    const std::string& ContentDir() const { return contentDir_; }

    // Why a scene could not be loaded (the first such failure); "" while every load has worked.
    const std::string& LoadFailure() const;

    // One frame: fixed step headless, `realDt` capped in the window.
    void Frame(float realDt = 0) { world_->Tick(realDt); }

    // The content folder beside `executable`, else "content" in the working folder.
    static std::string FindContent(const std::string& executable);

  private:
    HostOptions options_;
    std::string contentDir_;
    std::unique_ptr<eng::World> world_;
    std::unique_ptr<eng::InputState> input_;
    std::unique_ptr<eng::UiSystem> ui_;
    std::unique_ptr<eng::LocalServices> services_;
    std::unique_ptr<eng::PhysicsWorld> physics_;
    std::unique_ptr<eng::NavigationSystem> navigation_;
    std::unique_ptr<eng::AnimatorSystem> animators_;
    std::unique_ptr<eng::AudioSystem> audio_;
    std::unique_ptr<eng::LocalizationSystem> localisation_;
    std::unique_ptr<eng::SceneLoader> loader_;
    std::unique_ptr<LoadFailureWatch> loadFailures_;
};
