// The ad manager's start-up against the stand-ins: nothing is asked for before the consent is known,
// the consent form pauses the game until it is answered, the answer is kept across launches on each
// platform's branch, errors are not consent, and the re-check asks again while consent is missing.
#include "monetisation/ManagerAds.h"
#include "tests/monetisation/AdsFixture.h"

namespace adstest {
namespace {

// Stores no consent string, unlike the fixtures of the revenue and remote configuration tests, so
// each test decides how consent is reached.
class StartUpTest : public AdsFixture {};

TEST_F(StartUpTest, ADesktopStartsTheMediationInOrderThenLoadsWithConsent) {
    Start("device.platform=desktop");
    Boot();
    Frames(2);
    auto e = AdEvents();
    // The start-up calls as the service received them, then consent, then the first loads.
    std::vector<std::string> head(e.begin(), e.begin() + 9);
    // An entry reads as a format, a space and an action; the service-wide calls have nothing
    // before the space. The first nine entries must match exactly, so adding or moving a start-up
    // call breaks this test on purpose.
    EXPECT_EQ(head, (std::vector<std::string>{"appopen pause_on_background", "appopen events_on_main_thread",
                                              "appopen initialize", "banner client_side_callbacks",
                                              "banner validate_integration", " init",
                                              "banner network_tracking", " consent", "banner hide"}));
    // The service is told false first and true once consent is known.
    EXPECT_EQ(ConsentFlags(), (std::vector<bool>{false, true}));
    int consentTrue = 0;
    // Keeps the last match, which is the report of true. Stopping at the first would compare the
    // loads with the early false and prove nothing.
    for (int i = 0; i < int(e.size()); ++i)
        if (e[i] == " consent") consentTrue = i;
    EXPECT_LT(consentTrue, AdIndex("interstitial load"));
    EXPECT_LT(consentTrue, AdIndex("rewarded load"));
    EXPECT_LT(consentTrue, AdIndex("banner load"));
    EXPECT_LT(consentTrue, AdIndex("appopen load"));
    EXPECT_EQ(ManagerAds::ins->appKey, "unexpected_platform");
}

// One platform and answer for the form, with the consent flag the manager must end up with.
struct FormCase {
    const char* platform;
    const char* outcome;
    bool consent;
};

class ConsentFormTest : public AdsFixture, public ::testing::WithParamInterface<FormCase> {};

TEST_P(ConsentFormTest, TheFormPausesThePlayUntilAnsweredAndTheAnswerIsKeptAtTheNextLaunch) {
    auto c = GetParam();
    // The half-second delay opens a gap before the form appears, in which the test can see that no
    // ad has been requested yet.
    std::string config = std::string("device.platform=") + c.platform +
                         ",consent.form=required,consent.delay=0.5,consent.outcome=" + c.outcome;
    Start(config);
    Boot();
    Frames(3);
    // Waiting for the update, then the form: no ad is asked for, and the form holds the game paused.
    EXPECT_EQ(AdCount("interstitial load") + AdCount("rewarded load") + AdCount("banner load"), 0);
    // Passes the delay, so the form is now up and holds the time scale at 0.
    RunFor(0.5f);
    EXPECT_TRUE(local->Consent().FormShowing());
    EXPECT_EQ(TimeScale(), 0);
    EXPECT_EQ(AdCount("interstitial load"), 0);
    for (int i = 0; i < 60 && local->Consent().FormShowing(); ++i)
        Frames(1);
    Frames(2);
    EXPECT_FALSE(local->Consent().FormShowing());
    EXPECT_EQ(TimeScale(), 1);
    // The early false is followed by the player's answer. For a rejection the flags are false,
    // false, yet the loads below still happen once: the answer is passed on, not used to stop ads.
    EXPECT_EQ(ConsentFlags(), (std::vector<bool>{false, c.consent}));
    EXPECT_EQ(ManagerAds::ins->ConsentFlag(), c.consent);
    EXPECT_EQ(AdCount("interstitial load"), 1);
    EXPECT_EQ(AdCount("rewarded load"), 1);
    EXPECT_EQ(local->Consent().FormsShown(), 1);

    // The next launch reads what was stored and asks nothing again.
    Relaunch(config);
    Frames(3);
    // Longer than the half-second delay, so a form that was wrongly asked for again would have had
    // time to show.
    RunFor(1.2f);
    EXPECT_EQ(local->Consent().FormsShown(), 0);
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_EQ(ConsentFlags().back(), c.consent);
    EXPECT_EQ(AdCount("interstitial load"), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, ConsentFormTest,
                         ::testing::Values(FormCase{"android", "accept", true},
                                           FormCase{"android", "reject", false},
                                           FormCase{"ios", "accept", true}, FormCase{"ios", "reject", false}),
                         [](const auto& info) {
                             // Gives names such as android_accept. gtest allows only letters,
                             // digits and underscores here, so a new case must keep to them.
                             return std::string(info.param.platform) + "_" + info.param.outcome;
                         });

TEST_F(StartUpTest, ErrorsAreNotConsentButPlayGoesOnWithAds) {
    // Two ways to fail: the consent update itself, and the form after a good update. Both end with
    // the flag false, reported twice, with the game running and ads still requested.
    for (const char* config : {"device.platform=android,consent.update=error",
                               "device.platform=android,consent.form=required,consent.outcome=error"}) {
        SCOPED_TRACE(config);
        Relaunch(config);
        RunFor(0.5f);
        EXPECT_EQ(TimeScale(), 1);
        EXPECT_FALSE(ManagerAds::ins->ConsentFlag());
        EXPECT_EQ(ConsentFlags(), (std::vector<bool>{false, false}));
        EXPECT_EQ(AdCount("interstitial load"), 1);
        EXPECT_TRUE(ManagerAds::ins->AdsRequestsAllowed());
    }
}

TEST_F(StartUpTest, NoAdIsRequestedWhenTheConsentServiceForbidsIt) {
    // The refusal comes from the service's permission to request ads, which is separate from the
    // consent flag; in the error cases above the flag is false and ads still load.
    Start("device.platform=android,consent.form=required,consent.canrequest=false");
    Boot();
    RunFor(1);
    EXPECT_FALSE(ManagerAds::ins->AdsRequestsAllowed());
    // The counts cannot be negative, so a sum of zero means that none of the four formats was
    // requested.
    EXPECT_EQ(AdCount("interstitial load") + AdCount("rewarded load") + AdCount("banner load") +
                  AdCount("appopen load"),
              0);
    // A show asks for nothing either.
    ManagerAds::ins->ShowRewarded(eng::OwnedCallback<bool>::Free([](bool) {}));
    Frames(1);
    EXPECT_EQ(AdCount("rewarded load"), 0);
    // Being refused ads must not leave the game paused.
    EXPECT_EQ(TimeScale(), 1);
}

TEST_F(StartUpTest, AnAndroidHostThatCannotBeReachedReadsAsNoConsent) {
    Start("device.platform=android");
    // Done between Start and Boot, so the services are in place but the manager meets the missing
    // host during its own start-up.
    eng::Services::SetHost(nullptr); // the desktop's absent host: every call raises
    Boot();
    Frames(3);
    // The failed read is logged with the key it asked for, and the start-up goes on as if no
    // consent had been stored.
    EXPECT_GT(LogIndex("NativePrefs.GetString(IABTCF_AddtlConsent)"), -1);
    EXPECT_FALSE(ManagerAds::ins->ConsentFlag());
    EXPECT_EQ(AdCount("interstitial load"), 1); // no form needed: ads go on, not personalised
}

TEST_F(StartUpTest, TheReCheckAsksForAnUpdateWhileConsentIsMissingAndStopsOnceItIsThere) {
    Start("device.platform=ios");
    Boot();
    Frames(3);
    int updates = 0;
    // Counts the log lines that mark a consent update request. Comparing with the count taken
    // after start-up leaves out the request made by the start itself.
    auto count = [&] {
        int n = 0;
        for (auto& l : eng::Log::Recent())
            n += l.text.find("CMP: START 03") != std::string::npos;
        return n;
    };
    updates = count();
    auto* ads = ManagerAds::ins;
    // Shortens the interval to 2 seconds before the re-check starts. Checks then fall at about 2
    // and 4 seconds, inside the runs ending at 2.2 and 4.2.
    ads->timeRecallConsent = 2;
    ads->CheckShowConsent();
    RunFor(2.2f);
    EXPECT_EQ(count(), updates + 1); // asked again after one interval
    RunFor(2.0f);
    EXPECT_EQ(count(), updates + 2);
    // Written straight to the store without any form, so the re-check has to read the stored value
    // again at its next turn. That turn finds consent, requests nothing and clears the coroutine
    // handle.
    eng::PrefsStore::Main().SetString("IABTCF_AddtlConsent", "2~2878~dv.");
    RunFor(2.2f);
    EXPECT_EQ(count(), updates + 2); // consent is there: the re-check ends
    EXPECT_FALSE(ads->m_corCheckShowConsent);
    // The handle must also be empty after an explicit stop, not just when the re-check ends by
    // itself.
    ads->CheckShowConsent();
    ads->StopCheckShowConsent();
    EXPECT_FALSE(ads->m_corCheckShowConsent);
}

TEST_F(StartUpTest, ADebugResetForgetsTheStoredConsentAndAsksAgain) {
    Start("device.platform=ios,consent.form=required");
    Boot();
    RunFor(0.5f);
    EXPECT_EQ(local->Consent().FormsShown(), 1);
    EXPECT_TRUE(ManagerAds::ins->ConsentFlag());
    // Consent was already given here, so a second form can appear only if the reset really removed
    // the stored answer.
    ManagerAds::ins->ResetConsent();
    RunFor(0.5f);
    EXPECT_EQ(local->Consent().FormsShown(), 2);
}

TEST_F(StartUpTest, AnalyticsWithoutItsDependenciesQuietlyRecordsNothing) {
    Start("device.platform=desktop,analytics.dependencies=missing");
    Boot();
    Frames(3);
    // The event is logged through the service as usual; callers need no check of their own when
    // analytics could not start.
    eng::Services::Analytics().LogEvent("SHOW_INTER");
    EXPECT_TRUE(Lines("analytics.jsonl").empty());
    EXPECT_GT(LogIndex("UnavailableMissing"), -1);
}

TEST_F(StartUpTest, TheSocialSdkHidingTheGameKeepsAnOpenPanelsPause) {
    Start("device.platform=desktop");
    Boot();
    Frames(2);
    auto& panel = Object("PausePanel");
    PauseCounter::Hold(panel);
    // The game is hidden and shown again while the panel holds its pause. Coming back must drop
    // just the pause taken for hiding, so the scale stays 0 until the panel lets go.
    local->Social().ReportGameShown(false);
    Frames(1);
    local->Social().ReportGameShown(true);
    Frames(1);
    EXPECT_EQ(TimeScale(), 0) << "the pause panel still holds the game";
    PauseCounter::Release(panel);
    EXPECT_EQ(TimeScale(), 1);
    // With no panel open, hiding the game pauses it by itself, which shows that the hide event has
    // an effect of its own.
    local->Social().ReportGameShown(false);
    Frames(1);
    EXPECT_EQ(TimeScale(), 0);
}

TEST_F(StartUpTest, ADuplicateManagerStartsNothing) {
    eng::PrefsStore::Main().SetString("IABTCF_AddtlConsent", "2~2878~dv.");
    Start("device.platform=ios");
    Boot();
    Frames(2);
    // Sums the start-up calls a second manager would repeat, so one comparison covers the
    // initialisation, the consent report and the first load.
    auto asked = [&] {
        return AdCount(" init") + AdCount(" consent") + AdCount("interstitial load") +
               AdCount("appopen initialize");
    };
    int before = asked();
    auto& copy = MakeAds();
    Frames(2);
    EXPECT_EQ(asked(), before) << ::testing::PrintToString(AdEvents());
    // The copy is still alive at this point, and ins must not have moved to it.
    EXPECT_NE(ManagerAds::ins, &copy);
}

} // namespace
} // namespace adstest
