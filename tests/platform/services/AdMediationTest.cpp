// The mediation stand-in: fill, latency on unscaled time, the event sequences of each format, the
// records in ads.jsonl, and the app key never appearing in full.
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "platform/services/MaskSecret.h"

namespace eng::test {
namespace {

// Every event of the service, by name, in the order delivered.
struct EventLog {
    std::vector<std::string> names;
    std::vector<ServiceError> errors;
    std::vector<ImpressionData> impressions;

    // The handlers capture `this`, so the log must keep its address for as long as the service can
    // fire. AdMediationTest therefore holds it through a unique_ptr instead of by value.
    explicit EventLog(AdMediation& ads) {
        auto& r = ads.rewarded;
        r.onAdReady.Add([this](const AdInfo&) { names.push_back("rewarded.ready"); });
        r.onAdLoadFailed.Add([this](const ServiceError& e) { Fail("rewarded.loadFailed", e); });
        r.onAdOpened.Add([this](const AdInfo&) { names.push_back("rewarded.opened"); });
        r.onAdClosed.Add([this](const AdInfo&) { names.push_back("rewarded.closed"); });
        r.onAdRewarded.Add(
            [this](const AdPlacement&, const AdInfo&) { names.push_back("rewarded.rewarded"); });
        r.onAdShowFailed.Add(
            [this](const ServiceError& e, const AdInfo&) { Fail("rewarded.showFailed", e); });
        r.onAdClicked.Add([this](const AdPlacement&, const AdInfo&) { names.push_back("rewarded.clicked"); });
        auto& i = ads.interstitial;
        i.onAdReady.Add([this](const AdInfo&) { names.push_back("interstitial.ready"); });
        i.onAdLoadFailed.Add([this](const ServiceError& e) { Fail("interstitial.loadFailed", e); });
        i.onAdOpened.Add([this](const AdInfo&) { names.push_back("interstitial.opened"); });
        i.onAdClicked.Add([this](const AdInfo&) { names.push_back("interstitial.clicked"); });
        i.onAdShowFailed.Add(
            [this](const ServiceError& e, const AdInfo&) { Fail("interstitial.showFailed", e); });
        i.onAdClosed.Add([this](const AdInfo&) { names.push_back("interstitial.closed"); });
        i.onAdShowSucceeded.Add([this](const AdInfo&) { names.push_back("interstitial.showSucceeded"); });
        auto& b = ads.banner;
        b.onAdLoaded.Add([this](const AdInfo&) { names.push_back("banner.loaded"); });
        b.onAdLoadFailed.Add([this](const ServiceError& e) { Fail("banner.loadFailed", e); });
        ads.onInitCompleted.Add([this] { names.push_back("initCompleted"); });
        // An impression goes into both lists: its name marks its place among the other events, and
        // its data is kept for the tests that look at revenue and placement.
        ads.onImpressionData.Add([this](const ImpressionData& d) {
            names.push_back("impression");
            impressions.push_back(d);
        });
    }
    // Failures go into `names` for the order and into `errors` for the code. The two lists have
    // different indices: errors[0] is the first failure, however many other events came before it.
    void Fail(const char* name, const ServiceError& e) {
        names.push_back(name);
        errors.push_back(e);
    }
    bool Has(const std::string& name) const {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

class AdMediationTest : public ServicesFixture {
  protected:
    // Starts the stand-ins and the service as the game does.
    void Boot(const std::string& config = "", bool headless = true) {
        Start(config, headless);
        // The log subscribes between Start, which makes the service, and Init, so nothing that
        // Init sets off can be missed.
        events = std::make_unique<EventLog>(Ads());
        Ads().Init(Services::Settings().ads.androidKey);
        // initCompleted is delivered on the next frame. Running that frame here and clearing the
        // names lets a test compare the whole list with the events it caused itself.
        Frames(1);
        events->names.clear();
    }
    LocalAdMediation& Ads() { return local->Ads(); }
    std::unique_ptr<EventLog> events;
};

TEST_F(AdMediationTest, FillDecidesTheShareOfLoadsThatSucceed) {
    struct Case {
        const char* fill;
        double minShare, maxShare;
    };
    // The bounds leave room for chance. At fill 0.5, 400 loads have a standard deviation of
    // sqrt(400 * 0.5 * 0.5) = 10, so 0.42 to 0.58 (168 to 232 loads) is about three deviations
    // either way. At 0.1 the deviation is 6 loads and the bounds are 20 and 60. Fills of 0 and 1
    // leave nothing to chance and must match exactly.
    for (Case c : {Case{"0", 0, 0}, Case{"1", 1, 1}, Case{"0.5", 0.42, 0.58}, Case{"0.1", 0.05, 0.15}}) {
        SCOPED_TRACE(c.fill);
        Boot(std::string("latency=0,duration=0,fill=") + c.fill);
        int filled = 0;
        const int loads = 400;
        for (int n = 0; n < loads; ++n) {
            Ads().LoadInterstitial();
            Frames(1);
            if (Ads().IsInterstitialReady()) {
                ++filled;
                Ads().ShowInterstitial(); // frees the slot for the next load
                // With a duration of 0 the show is over within this frame, so the next round can
                // load again.
                Frames(1);
            }
        }
        EXPECT_GE(filled / double(loads), c.minShare);
        EXPECT_LE(filled / double(loads), c.maxShare);
        // Ends this case's services while the log they report to still exists; the next Boot
        // replaces both.
        local.reset();
    }
}

TEST_F(AdMediationTest, FillDrawsRepeatForASeedAndDifferAcrossSeeds) {
    // Turns 64 banner loads into a string of 1 for filled and 0 for not filled, so that whole
    // series of draws can be compared.
    auto outcomes = [&](const std::string& seed) {
        Boot("latency=0,fill=0.5,seed=" + seed);
        std::string out;
        for (int n = 0; n < 64; ++n) {
            Ads().LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
            // Cleared after the load and before the frame that answers it, so the check below sees
            // this round's answer and not an earlier one.
            events->names.clear();
            Frames(1);
            out += events->Has("banner.loaded") ? '1' : '0';
        }
        local.reset();
        return out;
    };
    std::string a = outcomes("7");
    EXPECT_EQ(a, outcomes("7"));
    // At fill 0.5, two unrelated series of 64 draws agree with a chance of 1 in 2^64, so equal
    // strings would mean that the seed has no effect.
    EXPECT_NE(a, outcomes("8"));
}

TEST_F(AdMediationTest, LoadAnswersAfterLatencyOfUnscaledTimeEvenWhenPaused) {
    struct Case {
        double latency;
        float timeScale;
        int framesBefore; // frames already run when the load is asked for
        int expectedFrames;
    };
    // The expected count is the latency times 60, but at least one frame: 0.5 gives 30, 0.1 gives
    // 6 and 0 gives 1. On game time, the load at scale 0 would not be answered and 2 seconds at
    // scale 0.25 would take 480 frames. The cases with frames run beforehand show that the latency
    // counts from the load and not from the start.
    for (Case c : {Case{0.5, 1, 0, 30}, Case{0.5, 0, 0, 30}, Case{0.5, 0, 17, 30}, Case{2, 0.25f, 3, 120},
                   Case{0, 1, 0, 1}, Case{0.1, 0, 5, 6}}) {
        SCOPED_TRACE(testing::Message() << "latency " << c.latency << " scale " << c.timeScale);
        Boot("latency=" + std::to_string(c.latency));
        world->SetTimeScale(c.timeScale);
        Frames(c.framesBefore);
        Ads().LoadRewarded();
        EXPECT_FALSE(Ads().IsRewardedAvailable());
        EXPECT_EQ(FramesUntil([&] { return Ads().IsRewardedAvailable(); }), c.expectedFrames);
        EXPECT_EQ(events->names, std::vector<std::string>{"rewarded.ready"});
        local.reset();
    }
}

TEST_F(AdMediationTest, RewardedEventSequences) {
    struct Case {
        const char* config;
        bool headless;
        bool closeByUser; // the person closes the panel once the countdown ran out
        std::vector<std::string> expected;
    };
    // A failed show reports its failure alone, with no impression and no close. In the window the
    // ad ends through the person or through autoclose; when headless it closes by itself, so
    // neither is needed.
    const std::vector<Case> cases = {
        {"reward=grant",
         true,
         false,
         {"rewarded.opened", "impression", "rewarded.rewarded", "rewarded.closed"}},
        {"reward=close", true, false, {"rewarded.opened", "impression", "rewarded.closed"}},
        {"reward=fail", true, false, {"rewarded.showFailed"}},
        {"reward=grant",
         false,
         true,
         {"rewarded.opened", "impression", "rewarded.rewarded", "rewarded.closed"}},
        {"reward=grant,autoclose=true",
         false,
         false,
         {"rewarded.opened", "impression", "rewarded.rewarded", "rewarded.closed"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.config << (c.headless ? " headless" : " window"));
        Boot(std::string("latency=0,duration=2,") + c.config, c.headless);
        Ads().LoadRewarded();
        Frames(1);
        ASSERT_TRUE(Ads().IsRewardedAvailable());
        // Drops rewarded.ready, which the expected lists leave out.
        events->names.clear();
        Ads().ShowRewarded("revive");
        EXPECT_TRUE(events->names.empty()) << "nothing is delivered inside the call";
        EXPECT_FALSE(Ads().IsRewardedAvailable()) << "a shown video is used up";
        // This frame delivers the first events of the show. The two-second countdown takes 120
        // frames from the call, so together with the next line the run goes one frame past its
        // end.
        Frames(1);
        Frames(120);
        if (c.closeByUser) {
            ASSERT_TRUE(Ads().Showing());
            // The countdown stops at 0 and the panel stays up, so the reward is already delivered
            // while the close is still to come.
            EXPECT_EQ(Ads().Showing()->secondsLeft, 0);
            EXPECT_FALSE(events->Has("rewarded.closed")) << "in the window the panel waits for the person";
            Ads().CloseByUser();
            Frames(1);
        }
        EXPECT_EQ(events->names, c.expected);
        EXPECT_FALSE(Ads().Showing());
        local.reset();
    }
}

TEST_F(AdMediationTest, RewardArrivesWhenTheCountdownRunsOut) {
    Boot("latency=0,duration=2");
    Ads().LoadRewarded();
    Frames(1);
    Ads().ShowRewarded();
    // Set after the show has begun: the countdown must run on unscaled time, or an ad over a
    // paused game would not end. Two seconds at 60 frames each give the 120 expected below.
    world->SetTimeScale(0); // the game pauses behind the ad
    EXPECT_EQ(FramesUntil([&] { return events->Has("rewarded.rewarded"); }), 120);
    // Checked without another frame: when headless, the close comes in the same frame as the
    // reward.
    EXPECT_TRUE(events->Has("rewarded.closed"));
}

TEST_F(AdMediationTest, ClosingThePanelEarlyWithholdsTheReward) {
    Boot("latency=0,duration=5", /*headless=*/false);
    Ads().LoadRewarded();
    Frames(1);
    events->names.clear();
    Ads().ShowRewarded();
    Frames(60);
    auto showing = Ads().Showing();
    ASSERT_TRUE(showing);
    EXPECT_EQ(showing->format, AdFormat::Rewarded);
    // 5 seconds less the 60 frames run leaves 4. The tolerance of 0.02 is a little more than one
    // frame, 1/60 = 0.0167.
    EXPECT_NEAR(showing->secondsLeft, 4, 0.02);
    EXPECT_FALSE(showing->closesItself);
    Ads().CloseByUser();
    EXPECT_FALSE(Ads().Showing()) << "the panel goes at once";
    // More than six seconds, past the point where the five-second countdown would have ended. One
    // left running behind the closed panel would deliver its reward here.
    Frames(400);
    EXPECT_EQ(events->names, (std::vector<std::string>{"rewarded.opened", "impression", "rewarded.closed"}));
}

TEST_F(AdMediationTest, RewardStaysOnTheServerWithClientSideCallbacksOff) {
    Boot("latency=0,duration=0");
    Ads().SetClientSideCallbacks(false);
    Ads().LoadRewarded();
    Frames(1);
    Ads().ShowRewarded();
    Frames(2);
    EXPECT_FALSE(events->Has("rewarded.rewarded"));
    // The close shows that the ad did run to its end, so the missing reward is due to the switch
    // and not to a show still in progress.
    EXPECT_TRUE(events->Has("rewarded.closed"));
}

TEST_F(AdMediationTest, InterstitialEventSequence) {
    struct Case {
        const char* config;
        std::vector<std::string> expected;
    };
    for (auto& c :
         {Case{"interstitial=show",
               {"interstitial.opened", "interstitial.showSucceeded", "impression", "interstitial.closed"}},
          Case{"interstitial=fail", {"interstitial.showFailed"}}}) {
        SCOPED_TRACE(c.config);
        Boot(std::string("latency=0,duration=1,") + c.config);
        Ads().LoadInterstitial();
        Frames(1);
        EXPECT_EQ(events->names, std::vector<std::string>{"interstitial.ready"});
        events->names.clear();
        Ads().ShowInterstitial();
        // One frame for the first events and 60 more for the one-second duration.
        Frames(1);
        Frames(60);
        EXPECT_EQ(events->names, c.expected);
        // Holds for both cases: a failed show uses up the loaded ad just as a completed one does.
        EXPECT_FALSE(Ads().IsInterstitialReady());
        local.reset();
    }
}

TEST_F(AdMediationTest, ShowFailsWithNothingLoadedOrAnotherAdShowing) {
    Boot("latency=0,duration=3");
    // Nothing has been loaded yet. The refusal comes as an event on the next frame, like the other
    // outcomes of a show.
    Ads().ShowInterstitial();
    Frames(1);
    ASSERT_EQ(events->errors.size(), 1u);
    EXPECT_EQ(events->errors[0].code, LocalAdMediation::kNotLoaded);

    Ads().LoadInterstitial();
    // The video is loaded as well, so that its show further down can fail for one reason alone:
    // the interstitial, which lasts three seconds, is still up.
    Ads().LoadRewarded();
    Frames(1);
    Ads().ShowInterstitial();
    Frames(1);
    Ads().ShowRewarded();
    Frames(1);
    ASSERT_EQ(events->errors.size(), 2u);
    EXPECT_EQ(events->names.back(), "rewarded.showFailed");
    EXPECT_EQ(events->errors[1].code, LocalAdMediation::kAlreadyShowing);
}

TEST_F(AdMediationTest, LoadFailures) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int code;
    };
    // Each `arrange` builds the services itself, because the cases differ in how far the start
    // gets: two go through Boot and one stops before Init.
    const std::vector<Case> cases = {
        {"no fill", [this] { Boot("latency=0,fill=0"); }, LocalAdMediation::kNoFill},
        {"no network",
         [this] {
             Boot("latency=0");
             // Switched off after Boot, so the service has initialised and the load is what meets
             // the missing network.
             App::SetNetworkReachable(false);
         },
         LocalAdMediation::kNoNetwork},
        {"not started",
         [this] {
             // Boot would call Init, so this case calls Start and attaches the log by hand.
             Start("latency=0");
             events = std::make_unique<EventLog>(Ads());
         },
         LocalAdMediation::kNotInitialised},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        Ads().LoadInterstitial();
        Frames(1);
        EXPECT_EQ(events->names, std::vector<std::string>{"interstitial.loadFailed"});
        ASSERT_EQ(events->errors.size(), 1u);
        EXPECT_EQ(events->errors[0].code, c.code);
        EXPECT_FALSE(Ads().IsInterstitialReady());
        // Reachability is set on App and not on `local`, so resetting the services would not
        // restore it for the next case.
        App::SetNetworkReachable(true);
        local.reset();
    }
}

TEST_F(AdMediationTest, LoadWhileLoadingOrLoadedAsksNothingMore) {
    Boot("latency=1");
    // The answer is due at frame 60. The second request, at frame 30, falls within the load, and
    // the third, at frame 60, finds the ad already there. The 120 frames after that would bring a
    // second interstitial.ready if either had started a load of its own.
    Ads().LoadInterstitial();
    Frames(30);
    Ads().LoadInterstitial();
    Frames(30);
    Ads().LoadInterstitial();
    Frames(120);
    EXPECT_EQ(events->names, std::vector<std::string>{"interstitial.ready"});
}

TEST_F(AdMediationTest, NextVideoLoadsWhileOneIsShowing) {
    Boot("latency=0.5,duration=2");
    Ads().LoadRewarded();
    Frames(30);
    Ads().ShowRewarded();
    // Possible straight after the show because ShowRewarded gives up the loaded video within the
    // call. Thirty frames cover the latency of 0.5 seconds, and the first video still has about
    // 1.5 of its 2 seconds to go.
    Ads().LoadRewarded();
    Frames(30);
    EXPECT_TRUE(Ads().IsRewardedAvailable());
    EXPECT_TRUE(Ads().Showing());
}

TEST_F(AdMediationTest, BannerLoadsHidesShowsAndIsDestroyed) {
    Boot("latency=0.5");
    Ads().LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
    // Hiding comes before the load has answered, so the hidden state must be kept until the banner
    // arrives and then applied to it.
    Ads().HideBanner(); // as the game does right after asking for it
    Frames(30);
    EXPECT_EQ(events->names, std::vector<std::string>{"banner.loaded"})
        << "a hidden banner makes no impression";
    EXPECT_TRUE(Ads().BannerLoaded());
    EXPECT_FALSE(Ads().BannerVisible());
    // Takes effect within the call, with no new load and no frame in between.
    Ads().ShowBanner();
    EXPECT_TRUE(Ads().BannerVisible());
    EXPECT_EQ(Ads().BannerAt(), BannerPosition::Bottom);
    Ads().DestroyBanner();
    EXPECT_FALSE(Ads().BannerVisible());

    Ads().LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
    // Destroyed while the load is pending. The 60 frames are twice the latency, so a load that
    // survived would add a second banner.loaded to the one from the first half.
    Ads().DestroyBanner();
    Frames(60);
    EXPECT_EQ(events->names.size(), 1u) << "destroying drops the load on its way";
}

TEST_F(AdMediationTest, ImpressionCarriesRevenueOrNone) {
    // The number has more digits than a rounded amount would keep and is compared exactly, so
    // neither the struct nor the raw JSON may pass it through a float or a short decimal form. An
    // unknown revenue is an empty optional and a JSON null, which keeps it apart from a revenue of
    // zero.
    for (const char* revenue : {"0.0012345678", "none"}) {
        SCOPED_TRACE(revenue);
        Boot(std::string("latency=0,duration=0,revenue=") + revenue);
        Ads().LoadInterstitial();
        Frames(1);
        Ads().ShowInterstitial("pause");
        Frames(1);
        ASSERT_EQ(events->impressions.size(), 1u);
        const ImpressionData& d = events->impressions[0];
        EXPECT_EQ(d.adUnit, "interstitial");
        EXPECT_EQ(d.placement, "pause");
        EXPECT_FALSE(d.adNetwork.empty());
        EXPECT_FALSE(d.instanceName.empty());
        auto raw = ojson::parse(d.raw);
        if (std::string(revenue) == "none") {
            EXPECT_FALSE(d.revenue);
            EXPECT_TRUE(raw["revenue"].is_null());
            EXPECT_NE(d.ToString().find("revenue: none"), std::string::npos);
        } else {
            ASSERT_TRUE(d.revenue);
            EXPECT_EQ(*d.revenue, 0.0012345678);
            EXPECT_EQ(raw["revenue"].get<double>(), 0.0012345678);
        }
        local.reset();
    }
}

TEST_F(AdMediationTest, RecordsEveryLoadShowRewardAndCloseInAdsJsonl) {
    Boot("latency=0.5,duration=1");
    Ads().LoadRewarded();
    // The load takes 30 frames of 0.5 seconds in all. Game time stops only after that, so the show
    // and everything behind it carry the same `time`, while `real` goes on.
    Frames(30);
    world->SetTimeScale(0);
    Frames(1);
    Ads().ShowRewarded("revive");
    Frames(61);

    std::vector<std::string> seen;
    for (auto& line : Lines("ads.jsonl")) {
        ASSERT_TRUE(line.contains("time") && line.contains("real") && line.contains("event")) << line.dump();
        std::string what = line["event"].get<std::string>();
        // The init record has no format and keeps its bare name; the others become "format.event".
        if (line.contains("format")) what = line["format"].get<std::string>() + "." + what;
        seen.push_back(what);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"init", "rewarded.load", "rewarded.loaded", "rewarded.show",
                                              "rewarded.reward", "rewarded.close"}));
    auto lines = Lines("ads.jsonl");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3]["placement"], "revive");
    // This run is headless, so the ad closes itself and no person is recorded.
    EXPECT_EQ(lines[5]["by"], "auto");
    EXPECT_EQ(lines[5]["rewarded"], true);
    EXPECT_EQ(lines[3]["time"], lines[5]["time"]) << "game time stands still at scale 0";
    // The one-second duration shows up on the unscaled clock, to within about a frame.
    EXPECT_NEAR(lines[5]["real"].get<double>() - lines[3]["real"].get<double>(), 1.0, 0.02);
}

TEST_F(AdMediationTest, AppKeyIsCheckedAndNeverLoggedInFull) {
    const std::string key = Services::Settings().ads.androidKey;
    Boot();
    EXPECT_TRUE(Ads().IsInitialized());
    // Called so that whatever it logs is covered by the search for the key below.
    Ads().ValidateIntegration();
    Start();
    Ads().Init("unexpected_platform");
    EXPECT_FALSE(Ads().IsInitialized());
    // The masked form keeps the first two and last two characters, so "unexpected_platform"
    // becomes "un…rm": enough to recognise a wrong key in the log without giving it away.
    EXPECT_EQ(Log::Count(LogLevel::Error, "un…rm"), 1);

    for (auto& l : Log::Recent()) {
        EXPECT_EQ(l.text.find(key), std::string::npos) << l.text;
        EXPECT_EQ(l.text.find("unexpected_platform"), std::string::npos) << l.text;
    }
    // Without this the searches above would also pass if the key were not logged at all; it has to
    // be there in its masked form.
    EXPECT_TRUE(Logged(MaskSecret(key)));
    EXPECT_EQ(ReadFile("ads.jsonl").find(key), std::string::npos);
}

TEST_F(AdMediationTest, InitCompletesOnTheNextFrame) {
    // Boot is not used here because it runs the frame that delivers initCompleted and then clears
    // the names.
    Start();
    events = std::make_unique<EventLog>(Ads());
    Ads().Init("0f0e0d0c");
    EXPECT_TRUE(events->names.empty());
    Frames(1);
    EXPECT_EQ(events->names, std::vector<std::string>{"initCompleted"});
}

} // namespace
} // namespace eng::test
