// App-open ads against the stand-in: the first boot's wait, the menu released by the ad's close or by
// the bar, one ad at a time, a return to the foreground, and the bounded reloads after failed shows.
#include "monetisation/ManagerAds.h"
#include "tests/monetisation/AdsFixture.h"

namespace adstest {
namespace {

class AppOpenFlowTest : public AdsFixture {
  protected:
    // iOS with consent stored: everything starts at once.
    void StartWithConsent(const std::string& config = "") {
        eng::PrefsStore::Main().SetString("IABTCF_AddtlConsent", "2~2878~dv.");
        Start("device.platform=ios" + (config.empty() ? "" : "," + config));
        Boot();
    }
};

TEST_F(AppOpenFlowTest, FirstBootWithAnAdShowsItAfterSixSecondsAndItsCloseReleasesTheMenu) {
    StartWithConsent("appopen.duration=0.3");
    RunFor(5.9f);
    EXPECT_EQ(LogIndex("Showing app open ad."), -1);
    RunFor(0.2f);
    EXPECT_GT(LogIndex("Showing app open ad."), -1);
    EXPECT_TRUE(local->AppOpen().Showing());
    EXPECT_GT(AdIndex("appopen show"), AdIndex("appopen loaded"));
    EXPECT_FALSE(local->Ads().BannerVisible());
    EXPECT_TRUE(loader->Released().empty());
    RunFor(0.3f); // closed at 6.3 s, before the bar's 6.5 s
    EXPECT_EQ(loader->Released(), std::vector<std::string>{"MenuGame"});
    EXPECT_TRUE(local->Ads().BannerVisible());
    EXPECT_EQ(AdCount("appopen load"), 2); // the next one is on its way
    RunFor(0.5f);
    EXPECT_EQ(loader->Released().size(), 1u) << "the bar's release after the ad's does nothing more";
}

TEST_F(AppOpenFlowTest, FirstBootWithNoAdLeavesTheMenuToTheBar) {
    StartWithConsent("appopen.fill=0");
    RunFor(6.1f);
    EXPECT_GT(LogIndex("App open ad is not ready yet."), -1);
    EXPECT_GT(LogIndex("app open ad failed to load an ad with error : "), -1);
    EXPECT_TRUE(loader->Released().empty());
    RunFor(0.5f);
    EXPECT_EQ(loader->Released(), std::vector<std::string>{"MenuGame"});
}

TEST_F(AppOpenFlowTest, TheForegroundShowsTheLoadedAdEveryTimeAndAskedAgainWhileOneShowsDoesNothing) {
    StartWithConsent("appopen.duration=1");
    RunFor(8.5f); // the boot's ad shown and closed, the next one loaded
    int shows = AdCount("appopen show");
    for (int round = 0; round < 2; ++round) {
        eng::AppFocusChanged(*world, false);
        Frames(2);
        eng::AppFocusChanged(*world, true);
        Frames(2);
        EXPECT_EQ(AdCount("appopen show"), shows + 1);
        EXPECT_TRUE(ManagerAds::ins->AppOpenShowing());
        int loads = AdCount("appopen load");
        ManagerAds::ins->ShowAppOpenAd(); // one at a time: nothing shown, nothing dropped
        EXPECT_EQ(AdCount("appopen load"), loads);
        EXPECT_TRUE(local->AppOpen().Showing());
        RunFor(1.7f);
        ++shows;
    }
    // The app's pause reaches the mediation service too.
    EXPECT_GE(AdCount("banner pause"), 4);
}

TEST_F(AppOpenFlowTest, ANewerLoadReplacesAndDestroysTheAdHeld) {
    StartWithConsent("appopen.latency=0.2");
    RunFor(0.5f);
    auto first = ManagerAds::ins->appOpenAd;
    ASSERT_TRUE(first);
    ManagerAds::ins->LoadAppOpenAd();
    EXPECT_FALSE(first->CanShowAd()) << "dropped before the next load";
    RunFor(0.3f);
    auto second = ManagerAds::ins->appOpenAd;
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->CanShowAd());
}

TEST_F(AppOpenFlowTest, FailedShowsReloadElevenTimesAtMostOverTheRun) {
    StartWithConsent("appopen.show=fail,appopen.latency=0");
    RunFor(0.2f);
    for (int i = 0; i < 14; ++i) {
        ManagerAds::ins->ShowAppOpenAd();
        Frames(3);
    }
    EXPECT_EQ(ManagerAds::ins->countLoadOpenAds, 11);
    EXPECT_FALSE(ManagerAds::ins->AppOpenShowing());
}

TEST_F(AppOpenFlowTest, ThePaidEventIsLoggedAndReportedToNoOne) {
    StartWithConsent("appopen.paid=1234");
    RunFor(6.2f);
    EXPECT_GT(LogIndex("App open ad paid 1234 USD."), -1);
    EXPECT_TRUE(Lines("attribution.jsonl").empty());
    for (auto& l : Lines("analytics.jsonl"))
        EXPECT_NE(l["name"], "ad_impression");
}

} // namespace
} // namespace adstest
