// The settings of the stand-ins: the command-line form, settings.json, and the problems each reports.
#include <gtest/gtest.h>

#include "ServicesFixture.h"

namespace eng::test {
namespace {

class ServiceSettingsTest : public ServicesFixture {};

TEST_F(ServiceSettingsTest, DefaultsMatchTheDocumentedValues) {
    ServiceSettings s;
    EXPECT_EQ(s.ads.fill, 1);
    EXPECT_EQ(s.ads.latency, 0.5);
    EXPECT_EQ(s.ads.duration, 2);
    EXPECT_EQ(s.ads.reward, RewardMode::Grant);
    EXPECT_FALSE(s.ads.autoclose) << "decided by the run mode";
    EXPECT_EQ(s.appOpen.expiry, 4 * 3600);
    EXPECT_EQ(s.appOpen.adUnit, "ca-app-pub-3940256099942544/9257395921");
    // The defaults must themselves pass the checks the keys get from a file.
    ServiceSettings copy;
    EXPECT_EQ(copy.Configure("androidkey=" + s.ads.androidKey + ",ioskey=" + s.ads.iosKey +
                             ",attribution.token=" + s.attribution.appToken),
              "");
}

TEST_F(ServiceSettingsTest, ConfigureAppliesKeysOfEverySection) {
    ServiceSettings s;
    // The string also covers loose spelling: a space at the start, one after a comma, and a comma
    // at the end. The literals are joined by the compiler, so each piece must end in a comma to
    // keep its last item apart from the next.
    ASSERT_EQ(
        s.Configure(
            " fill=0.25, latency=1.5,duration=3,reward=close,interstitial=fail,autoclose=false,"
            "revenue=none,seed=42,androidkey=0a0b0c0d,appopen.expiry=10,appopen.show=fail,"
            "appopen.autoclose=auto,consent.form=required,consent.outcome=reject,analytics.collection=0,"
            "analytics.dependencies=missing,remoteconfig.outcome=throttled,remoteconfig.delay=0,"
            "attribution.session=failure,social.init=fail,"),
        "");
    // Keys without a prefix belong to the ads section, while other sections are named before the
    // dot. That keeps autoclose and appopen.autoclose, or fill and appopen.fill, separate
    // settings.
    EXPECT_EQ(s.ads.fill, 0.25);
    EXPECT_EQ(s.ads.latency, 1.5);
    EXPECT_EQ(s.ads.duration, 3);
    EXPECT_EQ(s.ads.reward, RewardMode::Close);
    EXPECT_EQ(s.ads.interstitial, ShowMode::Fail);
    // This setting can be true, false or left open. Comparing with false demands that it was set;
    // the EXPECT_FALSE on the app-open one below, given "auto", checks that it is left open.
    EXPECT_EQ(s.ads.autoclose, false);
    EXPECT_FALSE(s.ads.revenue);
    EXPECT_EQ(s.ads.seed, 42u);
    EXPECT_EQ(s.ads.androidKey, "0a0b0c0d");
    EXPECT_EQ(s.appOpen.expiry, 10);
    EXPECT_EQ(s.appOpen.show, ShowMode::Fail);
    EXPECT_FALSE(s.appOpen.autoclose);
    EXPECT_TRUE(s.consent.formRequired);
    EXPECT_EQ(s.consent.outcome, ConsentAnswer::Reject);
    // Given as 0 in the string, so a switch takes a number as well as a word.
    EXPECT_FALSE(s.analytics.collection);
    EXPECT_EQ(s.analytics.dependencies, DependencyStatus::UnavailableMissing);
    EXPECT_EQ(s.remoteConfig.outcome, FetchOutcome::Throttled);
    EXPECT_FALSE(s.attribution.sessionSucceeds);
    EXPECT_FALSE(s.social.initSucceeds);
}

TEST_F(ServiceSettingsTest, ConfigureNamesTheBadKeyAndAppliesNothing) {
    struct Case {
        const char* text;
        std::vector<const char*> mentions;
    };
    // Each bad value breaks one rule, so the message can be tied to it: the Android key has the
    // right length but the wrong case, the iOS key is one character short, and the token has one
    // forbidden character. A nan compares false with both limits, so a check that only looks for
    // values below 0 or above 1 would let it through. The byte \xff is never valid UTF-8, and \xc3
    // lacks its second byte.
    const std::vector<Case> cases = {
        {"fil=1", {"fil", "unknown key", "fill"}},
        {"fill=2", {"fill", "0 to 1", "found a number 2"}},
        {"fill=-0.1", {"fill", "0 to 1"}},
        {"fill=nan", {"fill", "0 to 1"}},
        {"latency=-1", {"latency", "0 or more"}},
        {"latency=soon", {"latency", "\"soon\""}},
        {"duration=inf", {"duration"}},
        {"reward=maybe", {"reward", "grant | close | fail"}},
        {"autoclose=yes", {"autoclose", "true, false"}},
        {"seed=1.5", {"seed", "whole number"}},
        {"fill", {"fill", "KEY=VALUE"}},
        {"adds.fill=1", {"adds", "unknown section", "appopen"}},
        {"appopen.fil=1", {"appopen.fil", "unknown key", "expiry"}},
        {"appopen.adunit=", {"appopen.adunit"}},
        {"androidkey=1A2B3C4D", {"androidkey", "8 lowercase hexadecimal", "1A…4D"}},
        {"ioskey=1a2b3c4", {"ioskey", "8 lowercase"}},
        {"attribution.token=abcdefghijk!", {"attribution.token", "12 lowercase", "ab…k!"}},
        {"consent.outcome=later", {"consent.outcome", "accept | reject | error"}},
        {"remoteconfig.outcome=ok", {"remoteconfig.outcome", "success"}},
        // Text that is not UTF-8 is named, not thrown out of the message writer.
        {"reward=gr\xffnt", {"reward", "grant | close | fail"}},
        {"latency=\xc3", {"latency", "0 or more"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        ServiceSettings s;
        // The valid item comes first on purpose. If items were applied as they are read, latency
        // would be 3 by the time the bad one is found; it must still be the default 0.5.
        std::string problem = s.Configure(std::string("latency=3,") + c.text);
        ASSERT_FALSE(problem.empty());
        for (auto* m : c.mentions)
            EXPECT_NE(problem.find(m), std::string::npos) << problem;
        EXPECT_EQ(s.ads.latency, 0.5) << "a bad item cancels the whole string";
    }
}

TEST_F(ServiceSettingsTest, BadSecretsAreNotEchoedInFull) {
    ServiceSettings s;
    std::string problem = s.Configure("androidkey=ZZZZZZZZ");
    EXPECT_EQ(problem.find("ZZZZZZZZ"), std::string::npos) << problem;
    // This token breaks both the length and the case rule. A bad value from a file travels two
    // ways, into the returned problem and into the log, so both are searched for it.
    WriteFile("settings.json", R"({"attribution": {"token": "SECRETTOKEN12"}})");
    auto problems = s.LoadFile((dir / "settings.json").string());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].find("SECRETTOKEN12"), std::string::npos) << problems[0];
    for (auto& l : Log::Recent())
        EXPECT_EQ(l.text.find("SECRETTOKEN12"), std::string::npos);
}

TEST_F(ServiceSettingsTest, FileAppliesItsSections) {
    // In the file, sections are nested objects instead of dotted prefixes, and the ads keys, which
    // stand bare on the command line, need their own "ads" section.
    WriteFile("settings.json", R"({
        "ads": {"fill": 0.5, "reward": "close", "autoclose": false, "androidkey": "00000000", "revenue": "none"},
        "appopen": {"expiry": 30},
        "remoteconfig": {"delay": 0},
        "consent": {"form": "required", "string": "1~2878"}
    })");
    ServiceSettings s;
    EXPECT_TRUE(s.LoadFile((dir / "settings.json").string()).empty());
    EXPECT_EQ(s.ads.fill, 0.5);
    EXPECT_EQ(s.ads.reward, RewardMode::Close);
    EXPECT_EQ(s.ads.autoclose, false);
    EXPECT_EQ(s.ads.androidKey, "00000000") << "a key of digits stays a string";
    EXPECT_FALSE(s.ads.revenue);
    EXPECT_EQ(s.appOpen.expiry, 30);
    EXPECT_EQ(s.remoteConfig.delay, 0);
    EXPECT_TRUE(s.consent.formRequired);
    EXPECT_EQ(s.consent.consentString, "1~2878");
}

TEST_F(ServiceSettingsTest, FileProblemsNameTheFileAndKeyAndTheRestStillApplies) {
    struct Case {
        const char* text;
        std::vector<std::string> mentions; // one problem per entry, in file order
    };
    // Each text pairs a good latency of 2 with something wrong, so the test can tell a skipped key
    // from a rejected file. JSON types count here: the duration "2" in quotes is refused, although
    // the command line gives its numbers as text.
    const std::vector<Case> cases = {
        {R"({"ads": {"fill": "half", "latency": 2}})", {"ads.fill"}},
        {R"({"ads": {"latency": 2, "speed": 1}})", {"ads.speed"}},
        {R"({"ads": {"latency": 2, "autoclose": "no"}})", {"ads.autoclose"}},
        {R"({"ads": {"latency": 2}, "window": {"width": 800}})", {"unknown section \"window\""}},
        {R"({"ads": {"latency": 2}, "social": 3})", {"social: expected an object"}},
        {R"({"ads": {"latency": 2, "seed": -1, "fill": 7}})", {"ads.seed", "ads.fill"}},
        {R"({"ads": {"latency": 2, "duration": "2"}})", {"ads.duration"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile("settings.json", c.text);
        // Without this the errors of earlier cases would add up: the fifth case would count 5
        // lines where its own file has 1 problem.
        Log::ClearRecent();
        ServiceSettings s;
        auto problems = s.LoadFile((dir / "settings.json").string());
        // Must stop the test on a mismatch, because the loop below uses the index of a problem to
        // look into mentions.
        ASSERT_EQ(problems.size(), c.mentions.size());
        for (size_t i = 0; i < problems.size(); ++i) {
            EXPECT_NE(problems[i].find((dir / "settings.json").string()), std::string::npos) << problems[i];
            EXPECT_NE(problems[i].find(c.mentions[i]), std::string::npos) << problems[i];
        }
        EXPECT_EQ(s.ads.latency, 2) << "the good keys apply";
        EXPECT_EQ(Log::Count(LogLevel::Error, "settings.json"), static_cast<int>(problems.size()))
            << "each problem is in the error log too";
    }
}

TEST_F(ServiceSettingsTest, MalformedFileReportsLineAndColumnAndChangesNothing) {
    // The value is missing on the fourth line, after a valid fill of 0.5 on the third. As the text
    // does not parse, that fill must not be applied either, and the default of 1 stays.
    WriteFile("settings.json", "{\n  \"ads\": {\n    \"fill\": 0.5,\n    \"latency\": ,\n  }\n}\n");
    ServiceSettings s;
    auto problems = s.LoadFile((dir / "settings.json").string());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("settings.json:4:"), std::string::npos) << problems[0];
    EXPECT_EQ(s.ads.fill, 1);
}

TEST_F(ServiceSettingsTest, NotAnObjectAndMissingFile) {
    ServiceSettings s;
    EXPECT_TRUE(s.LoadFile((dir / "absent.json").string()).empty()) << "no file: every default stands";
    // Valid JSON of the wrong kind: it parses, so the problem is about the expected object and not
    // about a line and column.
    WriteFile("settings.json", "[1, 2]");
    auto problems = s.LoadFile((dir / "settings.json").string());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("expected an object"), std::string::npos);
}

TEST_F(ServiceSettingsTest, LocalServicesConfigureReachesTheStandIns) {
    Start("latency=0");
    local->Ads().Init(Services::Settings().ads.androidKey);
    EXPECT_NE(local->Configure("fill=0,bogus=1"), "");
    EXPECT_EQ(local->Settings().ads.fill, 1) << "nothing applied";
    // Interstitials and app-open ads have separate fill settings, so both are set to 0 to make
    // both loads below come back empty.
    EXPECT_EQ(local->Configure("fill=0,appopen.fill=0"), "");
    EXPECT_EQ(Services::Settings().ads.fill, 0) << "the game reads the settings in force";
    local->Ads().LoadInterstitial();
    bool answered = false;
    local->AppOpen().Load("unit",
                          AppOpenAds::LoadDone::Free([&](std::shared_ptr<LoadedAppOpenAd> ad, auto error) {
                              answered = true;
                              EXPECT_FALSE(ad);
                              EXPECT_TRUE(error);
                          }));
    // One frame more than half a second. The check for a ready ad proves something only once an
    // answer is due; earlier it would also hold for a load still on its way.
    Frames(31);
    EXPECT_FALSE(local->Ads().IsInterstitialReady());
    EXPECT_TRUE(answered);
}

} // namespace
} // namespace eng::test
