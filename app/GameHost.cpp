/*
 * Builds the game's systems around one world and takes them down again in reverse. Boot settles
 * the data folder, log, random seed, preferences and content folder first, then creates the world
 * and the systems bound to it, and loads the boot scene last. It returns false at the first step
 * it cannot do without, leaving the destructor to clear whatever had been made by then.
 */
#include "app/GameHost.h"

#include "app/LoadFailureWatch.h"

#include <filesystem>

#include "platform/content/AssetCache.h"
#include "platform/content/SceneLoader.h"
#include "platform/media/AnimatorSystem.h"
#include "platform/media/AudioSystem.h"
#include "platform/media/InputState.h"
#include "platform/media/Localization.h"
#include "platform/media/LocalizationSystem.h"
#include "platform/media/UiSystem.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/services/LocalServices.h"
#include "platform/store/PrefsStore.h"

namespace fs = std::filesystem;
using namespace eng;

GameHost::GameHost(HostOptions options) : options_(std::move(options)) {}

GameHost::~GameHost() {
    // The objects go first, while every system their components talk to still exists; then the
    // systems, newest first; the world last.
    if (world_) world_->DestroyAll();
    // Exactly the reverse of the creation order in Boot, so a system added there needs its place
    // here too. After a Boot that stopped early some of these are still null, and reset does
    // nothing to them.
    loadFailures_.reset();
    loader_.reset();
    localisation_.reset();
    audio_.reset();
    animators_.reset();
    navigation_.reset();
    physics_.reset();
    services_.reset();
    ui_.reset();
    input_.reset();
    world_.reset();
    Log::OpenFile("");
}

// For /opt/game/run this tries /opt/game/content, then falls back to "content" under the working
// directory. The fallback is not checked here; Boot looks for its scenes folder.
std::string GameHost::FindContent(const std::string& executable) {
    std::error_code ec;
    fs::path beside = fs::path(executable).parent_path() / "content";
    if (!executable.empty() && fs::is_directory(beside, ec)) return beside.string();
    return "content";
}

const std::string& GameHost::LoadFailure() const {
    // The result is a reference, so there must be a lasting empty string to refer to while no
    // watch exists.
    static const std::string none;
    return loadFailures_ ? loadFailures_->Message() : none;
}

bool GameHost::Boot() {
    App::SetName("facility");
    std::string data = App::ResolveDataFolder(options_.dataDir);
    std::error_code ec;
    fs::create_directories(data, ec);
    App::SetDataFolder(data);
    // The log lies in the data folder, so a failure to create that folder waits in ec until the
    // log is open. It does not stop the boot.
    Log::OpenFile(App::DataPath("facility.log"));
    if (ec)
        Log::ErrorF("data folder ", data, " cannot be created: ", ec.message(), "; nothing will be saved");

    // Seeded before any scene is loaded, so draws from the global generator during loading already
    // follow the chosen seed.
    Random::Global().Seed(options_.seed);
    PrefsStore::Main().Open(data);

    contentDir_ = options_.contentDir.empty() ? std::string("content") : options_.contentDir;
    if (!fs::is_directory(fs::path(contentDir_) / "scenes", ec)) {
        Log::ErrorF("content folder ", contentDir_, " has no scenes/ folder; use --content DIR");
        return false;
    }
    AssetCache::Main().SetRoot(contentDir_);

    world_ = std::make_unique<eng::World>();
    world_->Time().fixedStep = options_.headless;
    // An fps of 50 gives steps of 0.02 s; zero or less falls back to 60, which also keeps the
    // division away from zero.
    world_->Time().step = 1.0f / float(options_.fps > 0 ? options_.fps : 60);

    ServiceSettings settings;
    settings.LoadFile(App::DataPath("settings.json"));
    if (!options_.ads.empty()) {
        // Applied after the settings file, on top of what it gave. An empty answer means the
        // option was accepted; anything else is the problem to report, and ends the boot before
        // any system is made.
        std::string problem = settings.Configure(options_.ads);
        if (!problem.empty()) {
            Log::ErrorF("--ads: ", problem);
            return false;
        }
    }

    // Input first: the UI reads what input latched in the same phase.
    input_ = std::make_unique<InputState>(*world_);
    ui_ = std::make_unique<UiSystem>(*world_, *input_);
    services_ = std::make_unique<LocalServices>(*world_, settings, options_.headless);
    physics_ = std::make_unique<PhysicsWorld>(*world_);
    navigation_ = std::make_unique<NavigationSystem>(*world_);
    // Meshes built from the levels are kept in the user's cache folder: content is only read.
    App::SetCacheFolder(App::ResolveCacheFolder(App::Name()));
    // Set before the boot scene loads. With no cache folder to be had, navigation is simply not
    // given one.
    if (!App::CacheFolder().empty()) navigation_->SetCacheFolder(fs::path(App::CacheFolder()) / "navigation");
    animators_ = std::make_unique<AnimatorSystem>(*world_);
    audio_ = options_.audioOutput ? std::make_unique<AudioSystem>(*world_, *options_.audioOutput)
                                  : std::make_unique<AudioSystem>(*world_);
    localisation_ = std::make_unique<LocalizationSystem>(*world_);
    loader_ = std::make_unique<SceneLoader>(*world_, AssetCache::Main());
    // Created ahead of the first load, so that it is already in place when the boot scene is read.
    loadFailures_ = std::make_unique<LoadFailureWatch>(*world_, *loader_, options_.headless);
    Localization::Get().Initialize();

    // Comes after all the systems and the localisation setup, because the components in the scene
    // talk to them.
    if (!loader_->LoadNow(options_.bootScene)) {
        Log::ErrorF("the boot scene \"", options_.bootScene, "\" could not be loaded");
        return false;
    }
    return true;
}
