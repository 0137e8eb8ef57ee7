// The app-open stand-in: loads, the show sequence, expiry on unscaled time, destruction and the
// app-state notifier.
#include <gtest/gtest.h>

#include "ServicesFixture.h"

namespace eng::test {
namespace {

// LoadAd turns the callback of a load into a return value, and Watch collects an ad's events in
// `names`, `errors` and `paid`. These belong to the fixture and not to an ad, so a test that
// watches several ads clears `names` in between.
class AppOpenAdsTest : public ServicesFixture {
  protected:
    LocalAppOpenAds& Service() { return local->AppOpen(); }

    // Loads an ad and runs frames until it answers.
    std::shared_ptr<LoadedAppOpenAd> LoadAd(std::optional<ServiceError>* error = nullptr) {
        std::shared_ptr<LoadedAppOpenAd> got;
        bool answered = false;
        // The callback writes to locals of this function by reference, so the answer has to come
        // while the wait below is still running.
        Service().Load(Services::Settings().appOpen.adUnit,
                       AppOpenAds::LoadDone::Free(
                           [&](std::shared_ptr<LoadedAppOpenAd> ad, std::optional<ServiceError> e) {
                               answered = true;
                               got = ad;
                               if (error) *error = e;
                           }));
        // More than zero frames: an answer given inside Load would fail here.
        EXPECT_GT(FramesUntil([&] { return answered; }, 10000), 0);
        return got;
    }
    // Every event of `ad`, by name.
    void Watch(LoadedAppOpenAd& ad) {
        ad.onPaid.Add([this](const AdValue& v) {
            names.push_back("paid");
            paid = v;
        });
        ad.onImpressionRecorded.Add([this] { names.push_back("impression"); });
        ad.onClicked.Add([this] { names.push_back("clicked"); });
        ad.onFullScreenOpened.Add([this] { names.push_back("opened"); });
        ad.onFullScreenClosed.Add([this] { names.push_back("closed"); });
        ad.onFullScreenFailed.Add([this](const ServiceError& e) {
            names.push_back("failed");
            errors.push_back(e);
        });
    }
    std::vector<std::string> names;
    std::vector<ServiceError> errors;
    AdValue paid;
};

TEST_F(AppOpenAdsTest, LoadAnswersWithAnAdAndItsResponseInfo) {
    Start();
    std::optional<ServiceError> error;
    auto ad = LoadAd(&error);
    ASSERT_TRUE(ad);
    EXPECT_FALSE(error);
    EXPECT_TRUE(ad->CanShowAd());
    EXPECT_NE(ad->ResponseInfo().find("responseId"), std::string::npos);
}

TEST_F(AppOpenAdsTest, LoadFailures) {
    struct Case {
        const char* config;
        bool online;
        int code;
    };
    for (Case c : {Case{"appopen.fill=0", true, LocalAppOpenAds::kNoFill},
                   Case{"", false, LocalAppOpenAds::kNoNetwork}}) {
        SCOPED_TRACE(c.config);
        Start(c.config);
        App::SetNetworkReachable(c.online);
        std::optional<ServiceError> error;
        EXPECT_FALSE(LoadAd(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, c.code);
        App::SetNetworkReachable(true);
    }
    bool answered = false;
    // Load is called directly, since LoadAd takes its ad unit from the settings.
    Service().Load("", AppOpenAds::LoadDone::Free([&](auto ad, auto e) {
                       answered = true;
                       EXPECT_EQ(e->code, LocalAppOpenAds::kNoAdUnit);
                   }));
    Frames(1);
    EXPECT_TRUE(answered);
}

TEST_F(AppOpenAdsTest, ShowSequenceAndOneShowPerAd) {
    Start("appopen.duration=2,appopen.paid=1234");
    auto ad = LoadAd();
    ASSERT_TRUE(ad);
    Watch(*ad);
    ad->Show();
    EXPECT_TRUE(names.empty());
    // The ad is used up within the call, a frame before the opened event is delivered, so a second
    // Show cannot slip in between.
    EXPECT_FALSE(ad->CanShowAd()) << "an app-open ad shows once";
    ASSERT_TRUE(Service().Showing());
    Frames(1);
    EXPECT_EQ(names, (std::vector<std::string>{"opened", "impression", "paid"}));
    EXPECT_EQ(paid.valueMicros, 1234);
    EXPECT_EQ(paid.currencyCode, "USD");
    // The frame above already counts towards the duration: 1 + 119 = 120 frames, or 2 seconds.
    EXPECT_EQ(FramesUntil([&] { return names.back() == "closed"; }), 119);
    EXPECT_FALSE(Service().Showing());

    // Showing a used ad is answered with a failed event on the next frame, even though the screen
    // is free again.
    ad->Show();
    Frames(1);
    EXPECT_EQ(names.back(), "failed");
    EXPECT_EQ(errors.back().code, LocalAppOpenAds::kAlreadyShown);
}

TEST_F(AppOpenAdsTest, ExpiresAfterTheExpiryOfUnscaledTime) {
    struct Case {
        const char* config;
        float step; // seconds per frame, to reach hours quickly
        float timeScale;
        int frames;
        bool canShow;
    };
    // At 0.1 seconds a frame, 99 frames are 9.9 seconds and 101 are 10.1, either side of the
    // expiry of 10. Frame 100 is no dependable edge because 0.1 has no exact binary form. Steps of
    // 60 seconds are exact, so there the edge itself is tested: 239 frames still show and 240, or
    // 4 hours, do not. The case at scale 0 shows that a paused game does not keep an ad fresh.
    for (Case c :
         {Case{"appopen.expiry=10", 0.1f, 1, 99, true}, Case{"appopen.expiry=10", 0.1f, 1, 101, false},
          Case{"appopen.expiry=10", 0.1f, 0, 101, false}, Case{"", 60, 1, 239, true},
          Case{"", 60, 1, 240, false}}) {
        SCOPED_TRACE(testing::Message() << c.config << " after " << c.frames << " frames of " << c.step);
        // A new world for each case, set up before Start, so the clock begins at zero with the
        // step of that case.
        world = std::make_unique<World>();
        world->Time().step = c.step;
        world->Time().maxStep = c.step;
        Start(std::string("appopen.latency=0,") + c.config);
        auto ad = LoadAd();
        ASSERT_TRUE(ad);
        world->SetTimeScale(c.timeScale);
        Frames(c.frames);
        EXPECT_EQ(ad->CanShowAd(), c.canShow);
        if (!c.canShow) {
            Watch(*ad);
            ad->Show();
            Frames(1);
            EXPECT_EQ(names, std::vector<std::string>{"failed"});
            EXPECT_EQ(errors.back().code, LocalAppOpenAds::kExpired);
            // The list is shared by all cases, and the check above compares it whole.
            names.clear();
        }
        local.reset();
    }
}

TEST_F(AppOpenAdsTest, DestroyedAdFiresNothingAndLeavesTheScreen) {
    Start("appopen.duration=1");
    auto ad = LoadAd();
    Watch(*ad);
    ad->Show();
    // Destroyed before a frame has run, so the events of the show are still undelivered and must
    // be dropped along with the ad.
    ad->Destroy();
    EXPECT_FALSE(Service().Showing());
    EXPECT_FALSE(ad->CanShowAd());
    Frames(120);
    EXPECT_TRUE(names.empty());
}

TEST_F(AppOpenAdsTest, ShowFailsBySettingOrWhileAnotherShows) {
    Start("appopen.show=fail");
    auto ad = LoadAd();
    Watch(*ad);
    ad->Show();
    Frames(1);
    EXPECT_EQ(names, std::vector<std::string>{"failed"});
    EXPECT_EQ(errors.back().code, LocalAppOpenAds::kShowFailed);

    // Changes the setting on the running service; the shows that follow use it without a new
    // Start.
    ASSERT_EQ(local->Configure("appopen.show=show"), "");
    auto first = LoadAd();
    auto second = LoadAd();
    // `first` is not watched, so the list below holds events of `second` alone. No frame is needed
    // between the two shows: an ad counts as showing from the call on.
    first->Show();
    names.clear();
    Watch(*second);
    second->Show();
    Frames(1);
    EXPECT_EQ(names, std::vector<std::string>{"failed"});
    EXPECT_EQ(errors.back().code, LocalAppOpenAds::kAlreadyShowing);
}

TEST_F(AppOpenAdsTest, WindowPanelWaitsForThePerson) {
    Start("appopen.duration=1", /*headless=*/false);
    auto ad = LoadAd();
    Watch(*ad);
    ad->Show();
    // More than three times the one-second duration. In the window the countdown rests at 0 and
    // the panel stays until it is closed.
    Frames(200);
    ASSERT_TRUE(local->Showing());
    EXPECT_EQ(local->Showing()->format, AdFormat::AppOpen);
    EXPECT_EQ(local->Showing()->secondsLeft, 0);
    local->CloseAdByUser();
    EXPECT_FALSE(local->Showing());
    // The panel goes at once, while the closed event is delivered with the next frame.
    Frames(1);
    EXPECT_EQ(names.back(), "closed");
}

TEST_F(AppOpenAdsTest, AppStateNotifierDeliversChangesOnTheNextFrame) {
    Start();
    std::vector<AppState> states;
    Service().onAppStateChanged.Add([&](AppState s) { states.push_back(s); });
    Service().NotifyAppState(AppState::Background);
    // The same state twice in a row is reported once, which is why two entries are expected for
    // three calls.
    Service().NotifyAppState(AppState::Background); // a repeated focus loss
    EXPECT_TRUE(states.empty());
    Frames(1);
    Service().NotifyAppState(AppState::Foreground);
    Frames(1);
    EXPECT_EQ(states, (std::vector<AppState>{AppState::Background, AppState::Foreground}));
    EXPECT_STREQ(AppStateName(states[1]), "Foreground");
}

TEST_F(AppOpenAdsTest, InitialiseAnswersOnTheNextFrame) {
    Start();
    bool done = false;
    Service().Initialize(OwnedCallback<>::Free([&] { done = true; }));
    EXPECT_FALSE(done);
    Frames(1);
    EXPECT_TRUE(done);
}

TEST_F(AppOpenAdsTest, AdOutlivingItsServiceCannotShow) {
    Start();
    auto ad = LoadAd();
    // LoadAd returns a shared_ptr, so the ad lives on without its service. Show and Destroy must
    // then come back without reaching for it.
    local.reset();
    EXPECT_FALSE(ad->CanShowAd());
    ad->Show();
    ad->Destroy();
}

TEST_F(AppOpenAdsTest, RecordsGoToAdsJsonl) {
    Start("appopen.duration=0");
    auto ad = LoadAd();
    ad->Show();
    // With a duration of 0, two frames are enough for the show and its close to be recorded.
    Frames(2);
    std::vector<std::string> events;
    for (auto& l : Lines("ads.jsonl")) {
        // Mediation writes to a file of the same name, so the format is what marks a record as
        // app-open. No Initialize is called here, and the list begins with the load.
        EXPECT_EQ(l["format"], "appopen");
        events.push_back(l["event"]);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"load", "loaded", "show", "close"}));
}

} // namespace
} // namespace eng::test
