// The service slots and their defaults, the stand-ins' place in the frame, and the social SDK stand-in.
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "platform/services/MaskSecret.h"

namespace eng::test {
namespace {

class ServicesTest : public ServicesFixture {};

// Reads the rewarded slot in its per-frame hook, to see what an answer delivered this frame shows.
struct ReadyWatcher : Component {
    // Holds at most one entry, the first frame whose hook found a rewarded ad ready. Empty means
    // no hook has seen one yet.
    std::vector<uint64_t> readyFrames;
    void OnFrame() override {
        if (Services::Ads().IsRewardedAvailable() && readyFrames.empty())
            readyFrames.push_back(GetWorld().Time().frame);
    }
};

// Start() is not called, so the calls land on the defaults. All callbacks share one counter, and
// 120 frames leave time for a late answer, so a single zero at the end covers them all.
TEST_F(ServicesTest, DefaultsDoNothingAndNeverAnswer) {
    int answers = 0;
    Services::Ads().Init("1a2b3c4d");
    Services::Ads().LoadRewarded();
    Services::Ads().onInitCompleted.Add([&] { ++answers; });
    Services::Analytics().CheckAndFixDependenciesAsync(
        OwnedCallback<DependencyStatus>::Free([&](auto) { ++answers; }));
    Services::Analytics().LogEvent("nowhere");
    Services::RemoteConfig().FetchAsync(0, OwnedCallback<TaskOutcome>::Free([&](auto) { ++answers; }));
    Services::Consent().RequestUpdate({}, Consent::Done::Free([&](auto) { ++answers; }));
    Services::AppOpen().Load("unit", AppOpenAds::LoadDone::Free([&](auto, auto) { ++answers; }));
    Services::Social().Init(OwnedCallback<>::Free([&] { ++answers; }), {});
    Services::Attribution().Start({});
    Frames(120);
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(Services::Ads().IsRewardedAvailable());
    EXPECT_FALSE(Services::Consent().CanRequestAds());
    EXPECT_FALSE(Services::Social().IsInitialized());
    EXPECT_EQ(Services::RemoteConfig().GetInt64("Time_Show_Ads"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "analytics.jsonl"));
    // The default host throws for a class lookup instead of handing back an empty result.
    EXPECT_THROW(Services::Host().FindClass(HostBridge::kPrefsClass), std::runtime_error);
}

TEST_F(ServicesTest, LocalServicesInstallAndPutTheDefaultsBack) {
    // The default's address is kept so the last line can prove that the same object returns, not
    // merely an equal one.
    AdMediation* before = &Services::Ads();
    Start();
    EXPECT_EQ(&Services::Ads(), &local->Ads());
    EXPECT_EQ(&Services::Analytics(), &local->Analytics());
    EXPECT_EQ(&Services::Settings(), &local->Settings());

    AdMediation fake; // a test's own fake installed over the stand-in stays after the stand-ins go
    Services::SetAds(&fake);
    local.reset();
    EXPECT_EQ(&Services::Ads(), &fake);
    EXPECT_EQ(&Services::Analytics() == nullptr, false);
    EXPECT_EQ(Services::Settings().ads.fill, 1);
    // The slot holds the address of a local object, so it has to be emptied before `fake` goes out
    // of scope. Null puts the default back.
    Services::SetAds(nullptr);
    EXPECT_EQ(&Services::Ads(), before);
}

TEST_F(ServicesTest, AnswersArriveBeforeTheFramesHooks) {
    Start("latency=0.5");
    auto scene = world->NewScene("S");
    // The raw pointer is taken before the move, because `scene` gives up its ownership to the
    // world on the next line.
    Scene* s = scene.get();
    world->ActivateScene(std::move(scene));
    auto& watcher = world->CreateObject("Watcher", nullptr, s).AddComponent<ReadyWatcher>();
    Services::Ads().Init(Services::Settings().ads.androidKey);
    Services::Ads().LoadRewarded();
    // Taken after the load request. At 60 frames a second the 0.5 s latency is 30 frames, so the
    // answer is due in frame start + 30. Were answers delivered after the hooks, the watcher would
    // first see it one frame later.
    uint64_t start = world->Time().frame;
    int frames = FramesUntil([&] { return Services::Ads().IsRewardedAvailable(); });
    ASSERT_EQ(frames, 30);
    ASSERT_EQ(watcher.readyFrames.size(), 1u);
    EXPECT_EQ(watcher.readyFrames[0], start + 30) << "the hook saw the answer in the frame it came";
}

TEST_F(ServicesTest, SocialSdkInitialisesAndReportsHiding) {
    struct Case {
        const char* config;
        bool initialised;
    };
    // The init callback is expected in both cases, so it only says that the attempt is over.
    // IsInitialized() tells success from failure.
    for (Case c : {Case{"", true}, Case{"social.init=fail", false}}) {
        SCOPED_TRACE(c.config);
        Start(c.config);
        auto& social = local->Social();
        std::vector<bool> shown;
        bool initCalled = false;
        // Made before Init on purpose: the count below must be 1, not 2, after the second call.
        social.ActivateApp();
        social.Init(OwnedCallback<>::Free([&] { initCalled = true; }),
                    OwnedCallback<bool>::Free([&](bool s) { shown.push_back(s); }));
        // Init must not call back from inside itself; the answer comes with the next frame.
        EXPECT_FALSE(initCalled);
        Frames(1);
        EXPECT_TRUE(initCalled);
        EXPECT_EQ(social.IsInitialized(), c.initialised);
        social.ActivateApp();
        EXPECT_EQ(social.Activations(), c.initialised ? 1 : 0) << "an activation before start counts nothing";
        social.ReportGameShown(false);
        social.ReportGameShown(true);
        // The reports wait for the next frame too, and must then arrive in the order they were
        // made.
        EXPECT_TRUE(shown.empty());
        Frames(1);
        EXPECT_EQ(shown, (std::vector<bool>{false, true}));
        local.reset();
    }
}

TEST_F(ServicesTest, MaskSecretShowsNoMoreThanItsEnds) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Two characters stay at each end from a length of six upwards: "123456" still hides "34",
    // while "12345" would hide only one character and so shows none. Eight and twelve characters
    // give the same single ellipsis, so the length does not show either.
    for (Case c : {Case{"1a2b3c4d", "1a…4d"}, Case{"a1b2c3d4e5f6", "a1…f6"}, Case{"12345", "…"},
                   Case{"", "(empty)"}, Case{"123456", "12…56"}})
        EXPECT_EQ(MaskSecret(c.in), c.out) << c.in;
}

// Drives the calls that handle keys and tokens, with verbose logging and the integration check on,
// then searches the recent log lines and the three record files for each value in full.
TEST_F(ServicesTest, NoKeyOrTokenInFullAnywhereAfterAStartUp) {
    Start();
    const ServiceSettings& s = Services::Settings();
    local->Ads().SetClientSideCallbacks(true);
    local->Ads().ValidateIntegration();
    local->Ads().Init(s.ads.androidKey);
    AttributionConfig config;
    config.appToken = s.attribution.appToken;
    config.logLevel = AttributionLogLevel::Verbose;
    local->Attribution().Start(config);
    local->Attribution().TrackAdRevenue({Attribution::kSourceMediation, 0.001, "USD", "local", "banner", ""});
    Frames(120);
    for (const std::string& secret : {s.ads.androidKey, s.ads.iosKey, s.attribution.appToken}) {
        for (auto& l : Log::Recent())
            EXPECT_EQ(l.text.find(secret), std::string::npos) << l.text;
        for (const char* file : {"ads.jsonl", "analytics.jsonl", "attribution.jsonl"})
            EXPECT_EQ(ReadFile(file).find(secret), std::string::npos) << file;
    }
}

} // namespace
} // namespace eng::test
