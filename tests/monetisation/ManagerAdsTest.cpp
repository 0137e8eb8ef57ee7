// The ad manager: start-up, showing with and without an ad ready, the pending callbacks, the
// bounded load retries, the banner around full-screen ads, and the interstitial pacing on the
// chapter controller.
#include "platform/services/ServiceSettings.h"
#include "tests/core/ChapterFixture.h"

namespace coretest {
namespace {

// Begins each test with the game booted. The tests read the counters of ads and raise the
// service's events by hand, so they measure what the manager does in response. A test that
// destroys the manager must read ManagerAds::ins again, because this pointer is set once in SetUp.
class ManagerAdsTest : public ChapterFixture {
  protected:
    void SetUp() override {
        ChapterFixture::SetUp();
        Boot();
        manager = ManagerAds::ins;
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to
        // dereference a null manager.
        ASSERT_NE(manager, nullptr);
    }
    // A component that owns a callback and can go away.
    eng::Component& Owner() { return Object("Owner").AddComponent<eng::Component>(); }
    ManagerAds* manager = nullptr;
};

TEST_F(ManagerAdsTest, StartUpSubscribesAndRequestsOneOfEachFormat) {
    EXPECT_EQ(ads.bannerLoads, 1);
    EXPECT_EQ(ads.bannerHides, 1);
    EXPECT_EQ(ads.interLoads, 1);
    EXPECT_EQ(ads.rewardedLoads, 1);
    // These tests run as a desktop, which has no key of its own.
    EXPECT_EQ(ads.initKey, "unexpected_platform");
    // The key in use is a copy of the fallback key, which is the value a platform without its own
    // key gets.
    EXPECT_EQ(manager->appKey, manager->appKeyUnexpected);
    EXPECT_EQ(ads.banner.onAdLoadFailed.Count(), 1);
    EXPECT_EQ(ads.interstitial.onAdClosed.Count(), 1);
    EXPECT_EQ(ads.rewarded.onAdRewarded.Count(), 1);
    // The manager must sit in the kept scene, since later tests unload the current scene and still
    // expect its handlers to answer.
    EXPECT_EQ(manager->Object().GetScene(), &world->KeptScene());
}

TEST_F(ManagerAdsTest, KeysComeFromTheSettingsAndTheKeyInUseFollowsThePlatform) {
    eng::ServiceSettings settings;
    ASSERT_EQ(settings.Configure("androidkey=0a0b0c0d,ioskey=1f2e3d4c"), "");
    eng::Services::SetSettings(&settings);
    struct Case {
        eng::PlatformKind platform;
        const char* key;
    };
    // The old manager must be gone before the next is made, or the new one would count as a later
    // copy and be ignored. The platform is switched first because the new manager picks its key as
    // it starts.
    for (auto c : {Case{eng::PlatformKind::Android, "0a0b0c0d"}, Case{eng::PlatformKind::IOS, "1f2e3d4c"},
                   Case{eng::PlatformKind::Desktop, "unexpected_platform"}}) {
        eng::App::SetPlatform(c.platform);
        world->Destroy(ManagerAds::ins->Object());
        Frames(1);
        auto& second = MakeAds();
        Frames(1);
        EXPECT_EQ(ManagerAds::ins, &second);
        EXPECT_EQ(second.appKeyAndroid, "0a0b0c0d");
        EXPECT_EQ(second.appKeyIOS, "1f2e3d4c");
        EXPECT_EQ(second.appKey, c.key);
        EXPECT_EQ(ads.initKey, c.key);
        // The Configure text gives no ad unit, so this compares with whatever the settings object
        // holds by itself.
        EXPECT_EQ(second._adUnitId, settings.appOpen.adUnit);
    }
    // Both values are global and outlive the test. The settings object is a local, so leaving it
    // registered would hand later tests a dangling pointer.
    eng::App::SetPlatform(eng::PlatformKind::Desktop);
    eng::Services::SetSettings(nullptr);
}

TEST_F(ManagerAdsTest, AMalformedKeyFromContentIsReportedMasked) {
    // Without this the manager made below would be a second copy and would not take over. The log
    // is then cleared so that the checks see just the lines of the new start-up.
    world->Destroy(manager->Object());
    Frames(1);
    eng::Log::ClearRecent();
    Make<ManagerAds>("Ads", [](ManagerAds& m) { m.appKeyAndroid = "ABCDEFGH12"; });
    Frames(1);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "appKeyAndroid"));
    // Searches the recent lines of all levels, not just the error, for the key in full.
    for (auto& line : eng::Log::Recent())
        EXPECT_EQ(line.text.find("ABCDEFGH12"), std::string::npos) << line.text;
}

TEST_F(ManagerAdsTest, ALaterCopyIsIgnored) {
    int loads = ads.interLoads;
    auto& copy = MakeAds();
    Frames(1);
    EXPECT_EQ(ManagerAds::ins, manager);
    EXPECT_EQ(ads.interLoads, loads);
    // Destroying the copy must not clear ins, which still belongs to the first manager.
    world->Destroy(copy.Object());
    Frames(1);
    EXPECT_EQ(ManagerAds::ins, manager);
}

TEST_F(ManagerAdsTest, ShowingWithNothingReadyRequestsALoadAndDropsTheCallback) {
    int calls = 0;
    auto& owner = Owner();
    // Neither ready flag is set, so both calls take the path that requests a load: one load from
    // start-up plus one here gives 2 for each format.
    manager->ShowRewarded(&owner, [&](bool) { ++calls; });
    manager->ShowInterstitial(eng::OwnedCallback<>(&owner, [&] { ++calls; }));
    EXPECT_EQ(ads.rewardedLoads, 2);
    EXPECT_EQ(ads.interLoads, 2);
    EXPECT_EQ(ads.rewardedShows + ads.interShows, 0);
    EXPECT_TRUE(analytics.events.empty());
    // Raising the events afterwards would expose a callback that had been kept in spite of the
    // missing ad.
    ads.RewardGranted();
    ads.InterstitialCloses();
    EXPECT_EQ(calls, 0);
}

TEST_F(ManagerAdsTest, ARewardCallsTheLatestCallbackOnceWithTrue) {
    std::vector<std::string> calls;
    auto& owner = Owner();
    ads.rewardedReady = true;
    manager->ShowRewarded(&owner, [&](bool ok) { calls.push_back(ok ? "first true" : "first false"); });
    // Set again so that the second show also finds an ad ready, whatever the first did to the
    // flag.
    ads.rewardedReady = true;
    manager->ShowRewarded(&owner, [&](bool ok) { calls.push_back(ok ? "second true" : "second false"); });
    // The second show has replaced the first callback. The completion flag stays false until the
    // reward event arrives, and showing alone does not set it.
    EXPECT_FALSE(manager->receivedRewardComplete);
    EXPECT_EQ(analytics.Count("SHOW_REWARDED"), 2);
    // Counts taken after both shows, so the checks below measure what the reward alone causes: one
    // banner show and one new load.
    int shows = ads.bannerShows, loads = ads.rewardedLoads;
    ads.RewardGranted();
    EXPECT_EQ(calls, std::vector<std::string>{"second true"});
    EXPECT_TRUE(manager->receivedRewardComplete);
    EXPECT_EQ(ads.bannerShows, shows + 1);
    EXPECT_EQ(ads.rewardedLoads, loads + 1);
    ads.RewardGranted(); // a second reward without a new show calls nothing
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ManagerAdsTest, AVideoClosedEarlyOrFailingCallsNothing) {
    int calls = 0;
    auto& owner = Owner();
    ads.rewardedReady = true;
    manager->ShowRewarded(&owner, [&](bool) { ++calls; });
    int banners = ads.bannerShows;
    ads.RewardedClosesEarly();
    EXPECT_EQ(ads.bannerShows, banners); // the banner stays hidden after a close without reward
    ads.rewardedReady = true;
    manager->ShowRewarded(&owner, [&](bool) { ++calls; });
    int loads = ads.rewardedLoads;
    // Unlike an early close, a failed show brings the banner back, and it also requests the next
    // ad. Neither path reports to the callback, not even with false.
    ads.rewarded.onAdShowFailed.Invoke(eng::ServiceError{}, eng::AdInfo{});
    EXPECT_EQ(ads.bannerShows, banners + 1);
    EXPECT_EQ(ads.rewardedLoads, loads + 1);
    EXPECT_EQ(calls, 0);
}

TEST_F(ManagerAdsTest, ACallbackWhoseOwnerIsGoneIsDropped) {
    int calls = 0;
    auto& owner = Owner();
    ads.rewardedReady = true;
    manager->ShowRewarded(&owner, [&](bool) { ++calls; });
    ads.interReady = true;
    manager->ShowInterstitial(eng::OwnedCallback<>(&owner, [&] { ++calls; }));
    // One component owns both pending callbacks. The frame after Destroy lets its removal take
    // effect before the events arrive, and both callbacks must then be skipped.
    world->Destroy(owner.Object());
    Frames(1);
    ads.RewardGranted();
    ads.InterstitialCloses();
    EXPECT_EQ(calls, 0);
}

TEST_F(ManagerAdsTest, ARewardAfterTheRevivingSceneIsGoneDoesNothing) {
    StartAt(1, 2);
    auto& chapter = Play(1, 2);
    ads.rewardedReady = true;
    // Reviving shows a rewarded ad whose callback belongs to the chapter. With the scene unloaded,
    // the late reward must not make the loader request anything.
    chapter.endGame->EventRevive();
    world->UnloadCurrentScene();
    size_t loads = loader->requests.size();
    ads.RewardGranted();
    EXPECT_EQ(loader->requests.size(), loads);
}

TEST_F(ManagerAdsTest, TheInterstitialCallbackRunsOnceWhenItCloses) {
    int calls = 0;
    ads.interReady = true;
    // Free makes a callback without an owner, so no object's lifetime can cancel it. The second
    // close finds it already used up, which keeps the count at 1.
    manager->ShowInterstitial(eng::OwnedCallback<>::Free([&] { ++calls; }));
    EXPECT_EQ(analytics.Count("SHOW_INTER"), 1);
    ads.InterstitialCloses();
    ads.InterstitialCloses();
    EXPECT_EQ(calls, 1);
}

TEST_F(ManagerAdsTest, AFailedInterstitialKeepsItsCallbackUntilTheNextShowReplacesIt) {
    std::vector<int> calls;
    ads.interReady = true;
    manager->ShowInterstitial(eng::OwnedCallback<>::Free([&] { calls.push_back(1); }));
    int banners = ads.bannerShows, loads = ads.interLoads;
    // The failure restores the banner and loads again but leaves callback 1 stored. The next show
    // overwrites it with callback 2, so the later close yields {2} and callback 1 is lost.
    ads.interstitial.onAdShowFailed.Invoke(eng::ServiceError{}, eng::AdInfo{});
    EXPECT_EQ(ads.bannerShows, banners + 1);
    EXPECT_EQ(ads.interLoads, loads + 1);
    EXPECT_TRUE(calls.empty());
    ads.interReady = true;
    manager->ShowInterstitial(eng::OwnedCallback<>::Free([&] { calls.push_back(2); }));
    ads.InterstitialCloses();
    EXPECT_EQ(calls, std::vector<int>{2});
}

TEST_F(ManagerAdsTest, AnInterstitialClosingOverAnOpenPanelLeavesTheGamePaused) {
    auto& popup = Object("Popup");
    // The closing ad works out the time scale from the pauses held, not from the value it found.
    // With a hold in place the scale stays 0; in the second half nothing holds, so a stray 0
    // becomes 1.
    PauseCounter::Hold(popup);
    ads.interReady = true;
    manager->ShowInterstitial();
    ads.InterstitialCloses();
    EXPECT_EQ(TimeScale(), 0);
    PauseCounter::Release(popup);
    world->SetTimeScale(0); // something set it without holding a pause
    ads.interReady = true;
    manager->ShowInterstitial();
    ads.InterstitialCloses();
    EXPECT_EQ(TimeScale(), 1);
}

TEST_F(ManagerAdsTest, EachFormatRetriesElevenFailedLoadsOverTheWholeRun) {
    // One ad format seen through functions, so a single loop can test all three. The loads and
    // counter members are functions because they must read the live value after each event, not a
    // copy taken when the table was built.
    struct Format {
        const char* name;
        std::function<void()> fail;
        std::function<void()> succeed;
        std::function<int()> loads;
        std::function<int()> counter;
    };
    const Format formats[] = {
        {"banner", [&] { ads.banner.onAdLoadFailed.Invoke(eng::ServiceError{}); },
         [&] { ads.banner.onAdLoaded.Invoke(eng::AdInfo{}); }, [&] { return ads.bannerLoads; },
         [&] { return manager->countLoadBanner; }},
        {"interstitial", [&] { ads.interstitial.onAdLoadFailed.Invoke(eng::ServiceError{}); },
         [&] { ads.interstitial.onAdReady.Invoke(eng::AdInfo{}); }, [&] { return ads.interLoads; },
         [&] { return manager->countLoadInterside; }},
        {"rewarded", [&] { ads.rewarded.onAdLoadFailed.Invoke(eng::ServiceError{}); },
         [&] { ads.rewarded.onAdReady.Invoke(eng::AdInfo{}); }, [&] { return ads.rewardedLoads; },
         [&] { return manager->countLoadRewardVideo; }},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        // Failures 1 to 11 each request one more load, and 12 to 14 request none.
        for (int failure = 1; failure <= 14; ++failure) {
            SCOPED_TRACE(failure);
            // The success comes after five failures. Had it reset the counter, failure 12 would be
            // only the seventh since then and would still load, so the check below would fail.
            if (failure == 6) f.succeed(); // a success in between resets nothing
            int before = f.loads();
            f.fail();
            EXPECT_EQ(f.loads() - before, failure <= 11 ? 1 : 0);
        }
        // The counter stops at the limit and does not go on counting the three refused retries.
        EXPECT_EQ(f.counter(), 11);
    }
}

TEST_F(ManagerAdsTest, LoadsAfterShowsAndClosesAreNeverCounted) {
    // Each round closes one ad and so requests one load. With the start-up load that makes 20 + 1
    // = 21, well past the limit of eleven, because that limit applies to retries after failed
    // loads.
    for (int i = 0; i < 20; ++i) {
        ads.interReady = true;
        manager->ShowInterstitial();
        ads.InterstitialCloses();
    }
    EXPECT_EQ(manager->countLoadInterside, 0);
    EXPECT_EQ(ads.interLoads, 21);
}

TEST_F(ManagerAdsTest, TheAppPauseReachesTheService) {
    world->NotifyAppPause(true);
    world->NotifyAppPause(false);
    EXPECT_EQ(ads.pauses, (std::vector<bool>{true, false}));
}

// ------------------------------------------------------------------------------------------ pacing

class PacingTest : public ManagerAdsTest {
  protected:
    // Runs just past the loading screen's fill time and hides it before play begins, so the
    // cooldown tests start from a running chapter.
    void SetUp() override {
        ManagerAdsTest::SetUp();
        RunFor(LoadingGame::kFillSeconds + 0.1f);
        LoadingGame::ins->HideLoading();
        chapter = &Play(1, 0);
    }
    // A break at which the game may show a paced interstitial.
    void Break() {
        // Checks the flag first, as a caller in the game would. One test below skips this guard to
        // prove that the controller holds the cooldown by itself.
        if (chapter->game->isShowInter) chapter->game->RunEventCheckShowInter();
    }
    Chapter* chapter = nullptr;
};

TEST_F(PacingTest, EveryChapterControllerStartsReadyToShow) {
    EXPECT_TRUE(chapter->game->isShowInter);
}

TEST_F(PacingTest, ABreakWithNothingReadyShowsNothingAndStartsNoCooldown) {
    // The pacing path differs from ShowInterstitial called directly, which requests a load when
    // nothing is ready.
    int loads = ads.interLoads;
    Break();
    EXPECT_EQ(ads.interShows, 0);
    EXPECT_TRUE(chapter->game->isShowInter);
    EXPECT_EQ(ads.interLoads, loads); // no load requested either
    // The flag was still set, so the same break works as soon as an ad is ready, and the show
    // itself starts the cooldown.
    ads.interReady = true;
    Break();
    EXPECT_EQ(ads.interShows, 1);
    EXPECT_FALSE(chapter->game->isShowInter);
}

TEST_F(PacingTest, TheCooldownCountsGameTimeFromTheShowAndStopsWhilePaused) {
    ads.interReady = true;
    Break();
    ads.InterstitialCloses();
    RunFor(4);
    auto& popup = Object("Popup");
    PauseCounter::Hold(popup);
    Frames(1);
    // Read one frame after the hold, when the pause is in effect, so the 30 seconds that follow
    // must leave it unchanged.
    float left = chapter->game->timeCountDown;
    RunFor(30); // paused: no time passes
    EXPECT_FLOAT_EQ(chapter->game->timeCountDown, left);
    EXPECT_FALSE(chapter->game->isShowInter);
    ads.interReady = true;
    Break();
    EXPECT_EQ(ads.interShows, 1);
    PauseCounter::Release(popup);
    // Game time since the show is now about 4 + 5.8 = 9.8 seconds, just short of the ten-second
    // cooldown. The next 0.3 takes it to 10.1; the 30 paused seconds count for nothing.
    RunFor(5.8f);
    EXPECT_FALSE(chapter->game->isShowInter);
    RunFor(0.3f);
    EXPECT_TRUE(chapter->game->isShowInter);
    Break();
    EXPECT_EQ(ads.interShows, 2);
}

TEST_F(PacingTest, ABreakDuringTheCooldownDoesNotRestartIt) {
    ads.interReady = true;
    Break();
    RunFor(6);
    ads.interReady = true;
    chapter->game->RunEventCheckShowInter(); // even called directly, the running cooldown holds
    EXPECT_EQ(ads.interShows, 1);
    // 6 + 4.1 = 10.1 seconds after the first show the cooldown is over. Had the call at 6 seconds
    // restarted it, almost six seconds would still be left.
    RunFor(4.1f);
    EXPECT_TRUE(chapter->game->isShowInter);
}

TEST_F(PacingTest, ANewCooldownUsesTheCurrentSetting) {
    // The length is read when a cooldown starts. The first runs for 3 seconds although the setting
    // changes to 20 meanwhile; the second is still running at 19.9 and over at 20.1.
    manager->timeShowAds = 3;
    ads.interReady = true;
    Break();
    manager->timeShowAds = 20; // the running cooldown keeps its length
    RunFor(3.1f);
    EXPECT_TRUE(chapter->game->isShowInter);
    ads.interReady = true;
    Break();
    RunFor(19.9f);
    EXPECT_FALSE(chapter->game->isShowInter);
    RunFor(0.2f);
    EXPECT_TRUE(chapter->game->isShowInter);
}

} // namespace
} // namespace coretest
