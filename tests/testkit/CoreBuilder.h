#pragma once
// The engine's services and a fresh world, built for one test and torn down with it: fake ad and
// analytics services, a scene loader that records what the game asks for and swaps in scenes the
// test builds, input and localisation, a current scene, and the game's boot objects (profile,
// loading screen, ad manager) on demand. The other builders take it by reference; a fixture
// combines the builders it uses as its bases (see docs/engine.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/InfoPlayer.h"
#include "core/LoadingGame.h"
#include "core/PauseCounter.h"
#include "core/SceneChange.h"
#include "monetisation/ManagerAds.h"
#include "platform/media/Image.h"
#include "platform/media/InputState.h"
#include "platform/media/Localization.h"
#include "platform/media/LocalizationSystem.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "platform/services/Services.h"
#include "platform/store/PrefsStore.h"

namespace testkit {

// The mediation service as the tests drive it: readiness is set by hand, events fired by hand.
struct FakeAds : eng::AdMediation {
    bool interReady = false;
    bool rewardedReady = false;
    int interLoads = 0, rewardedLoads = 0, bannerLoads = 0;
    int interShows = 0, rewardedShows = 0;
    int bannerShows = 0, bannerHides = 0;
    std::string initKey;
    bool consent = false;
    std::vector<bool> pauses;

    bool IsInterstitialReady() override { return interReady; }
    void LoadInterstitial() override { ++interLoads; }
    void ShowInterstitial(const std::string&) override {
        ++interShows;
        interReady = false;
    }
    bool IsRewardedAvailable() override { return rewardedReady; }
    void LoadRewarded() override { ++rewardedLoads; }
    void ShowRewarded(const std::string&) override {
        ++rewardedShows;
        rewardedReady = false;
    }
    void LoadBanner(eng::BannerSize, eng::BannerPosition) override { ++bannerLoads; }
    void ShowBanner() override { ++bannerShows; }
    void HideBanner() override { ++bannerHides; }
    void Init(const std::string& key) override { initKey = key; }
    void SetConsent(bool c) override { consent = c; }
    void NotifyPause(bool p) override { pauses.push_back(p); }

    // The service's event sequences, fired at once.
    void InterstitialCloses() { interstitial.onAdClosed.Invoke(eng::AdInfo{}); }
    void RewardGranted() {
        rewarded.onAdRewarded.Invoke(eng::AdPlacement{}, eng::AdInfo{});
        rewarded.onAdClosed.Invoke(eng::AdInfo{});
    }
    void RewardedClosesEarly() { rewarded.onAdClosed.Invoke(eng::AdInfo{}); }
};

struct FakeAnalytics : eng::Analytics {
    std::vector<std::string> events;
    void LogEvent(std::string_view name, const std::vector<eng::AnalyticsParam>&) override {
        events.emplace_back(name);
    }
    int Count(const std::string& name) const { return int(std::count(events.begin(), events.end(), name)); }
};

// Records the held loads the game starts; a released load of a scene with a builder replaces the
// current scene at the end of the frame, as the scene loader does.
struct RecordingLoader : eng::System {
    struct Request {
        std::string scene;
        bool released = false;
    };
    eng::World& world;
    std::vector<std::shared_ptr<Request>> requests;
    std::vector<std::string> pending;
    std::map<std::string, std::function<void()>> builders;

    explicit RecordingLoader(eng::World& w) : world(w) {
        world.AddSystem(eng::Phase::Late, this);
        SceneChange::SetLoader([this](const std::string& scene) {
            auto r = std::make_shared<Request>(Request{scene});
            requests.push_back(r);
            return HeldSceneLoad(scene, [this, r] {
                r->released = true;
                pending.push_back(r->scene);
            });
        });
    }
    ~RecordingLoader() override {
        SceneChange::SetLoader({});
        world.RemoveSystem(this);
    }
    void Step(eng::World&) override {
        auto due = std::move(pending);
        pending.clear();
        for (auto& scene : due) {
            auto it = builders.find(scene);
            if (it == builders.end()) continue;
            world.ActivateScene(world.NewScene(scene));
            it->second();
        }
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& r : requests)
            out.push_back(r->scene);
        return out;
    }
    std::vector<std::string> Released() const {
        std::vector<std::string> out;
        for (auto& r : requests)
            if (r->released) out.push_back(r->scene);
        return out;
    }
};

struct CoreBuilder {
    CoreBuilder() = default;
    ~CoreBuilder() { Clear(); }
    CoreBuilder(const CoreBuilder&) = delete;
    CoreBuilder& operator=(const CoreBuilder&) = delete;

    // Build and Clear may run again in one test, for a fresh world per case of a table.
    void Build() {
        eng::Log::SetEcho(false);
        eng::Log::ClearRecent();
        eng::PrefsStore::Main().DeleteAll();
        ads = FakeAds{};
        analytics.events.clear();
        eng::Services::SetAds(&ads);
        eng::Services::SetAnalytics(&analytics);
        PauseCounter::Reset();
        eng::Localization::Get().Reset();
        eng::App::ClearQuit();
        world = std::make_unique<eng::World>();
        input = std::make_unique<eng::InputState>(*world);
        localisation = std::make_unique<eng::LocalizationSystem>(*world);
        loader = std::make_unique<RecordingLoader>(*world);
        world->ActivateScene(world->NewScene("Test"));
    }
    void Clear() {
        if (!world) return;
        loader.reset();
        localisation.reset();
        input.reset();
        world.reset();
        eng::Localization::Get().Reset();
        eng::Services::Reset();
        eng::PrefsStore::Main().DeleteAll();
        PauseCounter::Reset();
        eng::App::ClearQuit();
    }

    // An object whose component is added while it is inactive, so `init` sets its fields before any
    // hook runs; the object is then activated (creation and activation run at once).
    template <class T>
    T& Make(const std::string& name, std::function<void(T&)> init = {}, eng::SceneObject* parent = nullptr) {
        auto& o = world->CreateObject(name, parent);
        o.SetActive(false);
        auto& c = o.AddComponent<T>();
        if (init) init(c);
        o.SetActive(true);
        return c;
    }
    eng::SceneObject& Object(const std::string& name, eng::SceneObject* parent = nullptr,
                             bool active = true) {
        auto& o = world->CreateObject(name, parent);
        o.SetActive(active);
        return o;
    }

    // The profile over the store as it is now.
    InfoPlayer& MakeProfile() {
        return Make<InfoPlayer>("Profile", [](InfoPlayer& p) { p.allChapter = 2; });
    }
    // The loading screen with its panel (hidden) and bar.
    LoadingGame& MakeLoading() {
        auto& root = world->CreateObject("Loading");
        root.SetActive(false);
        auto& panel = world->CreateObject("Panel", &root);
        panel.SetActive(false);
        auto& bar = world->CreateObject("Bar", &panel);
        auto& image = bar.AddComponent<eng::Image>();
        auto& loading = root.AddComponent<LoadingGame>();
        loading.loading = &panel;
        loading.imgLoading = &image;
        root.SetActive(true);
        return loading;
    }
    ManagerAds& MakeAds() { return Make<ManagerAds>("Ads"); }

    // Boot objects as the boot scene holds them, then the frame that runs their first activations.
    void Boot() {
        MakeProfile();
        MakeLoading();
        MakeAds();
        world->Tick();
    }
    // Boot, then the bar and the menu's release, with the change finished as the menu would.
    void BootToMenu() {
        Boot();
        RunFor(LoadingGame::kFillSeconds + 0.1f);
        LoadingGame::ins->HideLoading();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world->Tick();
    }
    void RunFor(float seconds) { world->RunFor(seconds); }
    // Runs until `t` seconds of game time after `start`, or until a popup's pause has held the clock
    // for a second of frames (a test then fails on what it expects instead of never ending).
    void RunUntil(double start, double t) {
        int frozen = 0;
        while (world->Time().time < start + t - 1e-6 && frozen < 60) {
            double before = world->Time().time;
            world->Tick();
            frozen = world->Time().time == before ? frozen + 1 : 0;
        }
    }
    double Now() const { return world->Time().time; }
    float TimeScale() const { return world->TimeScale(); }

    // Localization over the shipped tables, ready.
    void StartLocalisation() {
        eng::Localization::Get().Initialize(std::string(FACILITY_SOURCE_DIR) + "/content/locales");
        Frames(3);
        ASSERT_TRUE(eng::Localization::Get().IsReady());
    }

    static bool Logged(eng::LogLevel level, const std::string& text) {
        return eng::Log::Count(level, text) > 0;
    }

    FakeAds ads;
    FakeAnalytics analytics;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<eng::InputState> input;
    std::unique_ptr<eng::LocalizationSystem> localisation;
    std::unique_ptr<RecordingLoader> loader;
};

} // namespace testkit
