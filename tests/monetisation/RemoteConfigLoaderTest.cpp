// The remote configuration's one fetch: its log lines for each outcome, and the cooldown taken only
// from an active server value within 1 to 3600 seconds.
#include "monetisation/RemoteConfigLoader.h"
#include "monetisation/ManagerAds.h"
#include "tests/monetisation/AdsFixture.h"

namespace adstest {
namespace {

// Each test writes the server's values to a file, starts the services and runs the loader against
// them. The consent string is stored beforehand, so a missing consent cannot hold up the start.
class RemoteConfigLoaderTest : public AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        eng::PrefsStore::Main().SetString("IABTCF_AddtlConsent", "2~2878~dv.");
    }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // services start. Call it before Run.
    void Values(const std::string& json) { std::ofstream(dir / "remote_config.json") << json; }
    void Run(const std::string& config) {
        Start("device.platform=ios," + config);
        Boot();
        Make<RemoteConfigLoader>("Remote");
        // The loader waits two seconds before it fetches, so four seconds leave room for the fetch
        // and its activation.
        RunFor(4);
    }
};

TEST_F(RemoteConfigLoaderTest, TheCooldownTakesAnActiveValueWithinRangeAndKeepsTenOtherwise) {
    // The line member is a fragment that must appear somewhere in the log, not the whole text of a
    // line.
    struct Case {
        const char* file;
        const char* config;
        float cooldown;
        const char* line;
    };
    // The rows try both ends of the range, 1 and 3600, then values outside it, one of them too
    // large for 32 bits. The next rows have a good file but no such key, or a fetch that does not
    // succeed. The last file is cut off, so it does not parse.
    const Case cases[] = {
        {R"({"Time_Show_Ads": 30})", "", 30, "Fetch completed successfully!"},
        {R"({"Time_Show_Ads": 3600})", "", 3600, "Fetch completed successfully!"},
        {R"({"Time_Show_Ads": 1})", "", 1, "Fetch completed successfully!"},
        {R"({"Time_Show_Ads": 0})", "", 10, "outside 1..3600"},
        {R"({"Time_Show_Ads": -5})", "", 10, "outside 1..3600"},
        {R"({"Time_Show_Ads": 99999999999})", "", 10, "outside 1..3600"},
        {R"({"isTimeRecallCMP": 5})", "", 10, "no server value for Time_Show_Ads"},
        {R"({"Time_Show_Ads": 30})", "remoteconfig.outcome=throttled", 10, "Fetch throttled until "},
        {R"({"Time_Show_Ads": 30})", "remoteconfig.outcome=failure", 10, "Fetch failed for unknown reason"},
        {R"({"Time_Show_Ads": 30})", "remoteconfig.outcome=cancelled", 10, "Fetch canceled."},
        {R"({"Time_Show_Ads": )", "", 10, "Fetch encountered an error."},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.config);
        Values(c.file);
        // The objects go first and get a frame to be removed while the services still exist; only
        // then is local released. A new scene and an empty log keep one case from satisfying the
        // next.
        world->DestroyAll();
        Frames(1);
        local.reset();
        eng::Log::ClearRecent();
        world->ActivateScene(world->NewScene("Test"));
        Run(c.config);
        EXPECT_EQ(ManagerAds::ins->timeShowAds, c.cooldown);
        EXPECT_GT(LogIndex(c.line), -1);
        EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "Fetching data..."), 1);
    }
}

TEST_F(RemoteConfigLoaderTest, ASuccessfulFetchIsLoggedBeforeItsActivationAndAppliesAfterIt) {
    Values(R"({"Time_Show_Ads": 30})");
    Start("device.platform=ios,remoteconfig.delay=0.5");
    Boot();
    Make<RemoteConfigLoader>("Remote");
    // 1.9 seconds is just before the two-second wait ends, and 0.2 more takes it just past.
    RunFor(1.9f);
    EXPECT_EQ(LogIndex("Fetching data..."), -1) << "two seconds after it starts";
    RunFor(0.2f);
    EXPECT_GT(LogIndex("Fetching data..."), -1);
    // Steps one frame at a time to stop on the frame that logs completion, for at most 120 frames.
    // A longer run would pass the activation and miss the moment when the cooldown is still 10.
    for (int i = 0; i < 120 && LogIndex("Fetch completed successfully!") < 0; ++i)
        Frames(1);
    int completed = LogIndex("Fetch completed successfully!");
    ASSERT_GT(completed, -1);
    EXPECT_EQ(ManagerAds::ins->timeShowAds, 10) << "not before the activation";
    Frames(2);
    EXPECT_GT(LogIndex("Remote data loaded and ready (last fetch time "), completed);
    EXPECT_EQ(ManagerAds::ins->timeShowAds, 30);
}

TEST_F(RemoteConfigLoaderTest, OfflineItLogsOnceAndFetchesNothing) {
    Values(R"({"Time_Show_Ads": 30})");
    // Switched off before the loader exists, so its first look at the network already finds none.
    eng::App::SetNetworkReachable(false);
    Start("device.platform=ios");
    Boot();
    Make<RemoteConfigLoader>("Remote");
    RunFor(5);
    // Exactly one line in five seconds shows that the loader does not keep trying.
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "Error. Check internet connection!"), 1);
    EXPECT_EQ(LogIndex("Fetching data..."), -1);
    EXPECT_EQ(ManagerAds::ins->timeShowAds, 10);
}

TEST_F(RemoteConfigLoaderTest, TheNextCooldownStartsFromTheRemoteValue) {
    Values(R"({"Time_Show_Ads": 30})");
    Run("");
    ASSERT_EQ(ManagerAds::ins->timeShowAds, 30);
    auto& chapter = Make<GameManager>("Chapter");
    // Gives the first interstitial time to load; without an ad ready the call below would start no
    // cooldown.
    RunFor(1);
    ASSERT_TRUE(local->Ads().IsInterstitialReady());
    chapter.RunEventCheckShowInter();
    Frames(1);
    EXPECT_FALSE(chapter.isShowInter);
    // One frame has already been counted off the 30, hence the tolerance. After 29 more seconds
    // the cooldown is still running, and 1.2 later it has passed 30.
    EXPECT_NEAR(chapter.timeCountDown, 30, 0.1);
    RunFor(29);
    EXPECT_FALSE(chapter.isShowInter);
    RunFor(1.2f);
    EXPECT_TRUE(chapter.isShowInter);
}

} // namespace
} // namespace adstest
