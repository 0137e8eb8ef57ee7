// The attribution stand-in: the token check and its masking, the callbacks after start, the service's
// own log lines, and ad-revenue records in attribution.jsonl.
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "platform/services/MaskSecret.h"

namespace eng::test {
namespace {

class AttributionTest : public ServicesFixture {
  protected:
    LocalAttribution& Attribution() { return local->Attribution(); }

    AttributionConfig Config() {
        AttributionConfig c;
        c.appToken = Services::Settings().attribution.appToken;
        c.logLevel = AttributionLogLevel::Verbose;
        c.onAttributionChanged =
            OwnedCallback<const AttributionData&>::Free([this](const AttributionData& d) {
                // A missing tracker name is recorded as "?", so it shows up as a mismatch in the
                // list rather than as an exception from an empty optional.
                calls.push_back("attribution:" + d.trackerName.value_or("?"));
            });
        c.onSessionSuccess = OwnedCallback<const SessionSuccessData&>::Free(
            [this](const SessionSuccessData&) { calls.push_back("session"); });
        c.onSessionFailure =
            OwnedCallback<const SessionFailureData&>::Free([this](const SessionFailureData& d) {
                calls.push_back(std::string("sessionFailed retry=") + (d.willRetry ? "true" : "false"));
            });
        c.onDeferredDeeplink = OwnedCallback<const OptionalText&>::Free(
            [this](const OptionalText& link) { calls.push_back("deeplink:" + link.value_or("null")); });
        return c;
    }
    std::vector<std::string> calls;
};

TEST_F(AttributionTest, StartReportsTheSessionAfterTheDelay) {
    struct Case {
        const char* config;
        std::vector<std::string> expected;
    };
    for (auto& c : {Case{"", {"session", "attribution:Organic"}},
                    Case{"attribution.deeplink=facility://chapter/2",
                         {"session", "attribution:Organic", "deeplink:facility://chapter/2"}},
                    Case{"attribution.session=failure", {"sessionFailed retry=true"}}}) {
        SCOPED_TRACE(c.config);
        calls.clear();
        // With an empty case config the string ends in a comma, which Configure accepts.
        Start(std::string("attribution.delay=0.5,") + c.config);
        Attribution().Start(Config());
        EXPECT_TRUE(Attribution().IsStarted());
        // Half a second is 30 frames at 60 a second. The wait stops at the first entry and the
        // whole list is compared right after, so session, attribution and deep link must all
        // arrive in that same frame.
        EXPECT_EQ(FramesUntil([&] { return !calls.empty(); }), 30);
        EXPECT_EQ(calls, c.expected);
        // Start builds the new set before its assignment would destroy the old one, so without
        // this reset two sets would share the world for a moment.
        local.reset();
    }
}

TEST_F(AttributionTest, TokenIsCheckedAndNeverLoggedInFull) {
    Start();
    const std::string token = Services::Settings().attribution.appToken;
    AttributionConfig bad = Config();
    // Twelve characters, so the length is right and only the upper case is wrong. The mask keeps
    // the first two and last two characters, which gives the text expected in the error below.
    bad.appToken = "ABCDEFGHIJKL";
    Attribution().Start(bad);
    EXPECT_FALSE(Attribution().IsStarted());
    EXPECT_EQ(Log::Count(LogLevel::Error, "AB…KL"), 1);

    // A refused start must leave the same object able to start once the token is good.
    Attribution().Start(Config());
    ASSERT_TRUE(Attribution().IsStarted());
    Frames(60);
    EXPECT_EQ(Log::Count(LogLevel::Info, MaskSecret(token)), 1);
    for (auto& l : Log::Recent()) {
        EXPECT_EQ(l.text.find(token), std::string::npos) << l.text;
        EXPECT_EQ(l.text.find("ABCDEFGHIJKL"), std::string::npos) << l.text;
    }
}

TEST_F(AttributionTest, OwnLogLinesFollowTheLevelAndTheDelegate) {
    Start();
    std::vector<std::string> lines;
    AttributionConfig c = Config();
    c.logDelegate = [&](std::string_view text) { lines.emplace_back(text); };
    Attribution().Start(c);
    Frames(60);
    EXPECT_EQ(lines.size(), 2u) << "start and session, at verbose";
    EXPECT_EQ(Log::Count(LogLevel::Info, "attribution:"), 0) << "the delegate takes them instead of the log";

    // A new set has no session behind it, so only the level differs in this half. The delegate
    // stays in place: an empty list shows that Suppress holds back lines from the delegate too.
    local.reset();
    Start();
    c.logLevel = AttributionLogLevel::Suppress;
    lines.clear();
    Attribution().Start(c);
    Frames(60);
    EXPECT_TRUE(lines.empty());
}

TEST_F(AttributionTest, AdRevenueRecordsParseBackExactly) {
    Start();
    Attribution().Start(Config());
    Attribution().TrackAdRevenue(
        {Attribution::kSourceMediation, 0.0012345678, "USD", "local", "interstitial", "pause"});
    // No frame has run since the call, so the record must already be in the file when
    // TrackAdRevenue returns.
    auto lines = Lines("attribution.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["source"], Attribution::kSourceMediation);
    // Compared exactly, not within a tolerance: a writer that rounded to six decimals would store
    // 0.001235 and fail here.
    EXPECT_EQ(lines[0]["revenue"].get<double>(), 0.0012345678);
    EXPECT_EQ(lines[0]["currency"], "USD");
    EXPECT_EQ(lines[0]["network"], "local");
    EXPECT_EQ(lines[0]["unit"], "interstitial");
    EXPECT_EQ(lines[0]["placement"], "pause");
    EXPECT_TRUE(lines[0].contains("time"));
}

TEST_F(AttributionTest, RevenueBeforeStartIsKeptWithAWarning) {
    Start();
    Attribution().TrackAdRevenue({Attribution::kSourceMediation, 0.01, "USD", "local", "banner", ""});
    EXPECT_EQ(Lines("attribution.jsonl").size(), 1u);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "before Start"), 1);
}

} // namespace
} // namespace eng::test
