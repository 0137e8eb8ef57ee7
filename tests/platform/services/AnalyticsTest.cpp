// The analytics stand-in: analytics.jsonl lines, parameter order and values, the collection switch and
// the dependency check answered on the frame loop.
#include <gtest/gtest.h>

#include "ServicesFixture.h"

namespace eng::test {
namespace {

// The tests log through the service and read the file back with Lines. LogEvent does its work
// inside the call, so they run frames only to move the clock or to wait for the dependency check.
class AnalyticsTest : public ServicesFixture {
  protected:
    LocalAnalytics& Analytics() { return local->Analytics(); }
};

TEST_F(AnalyticsTest, EventsAreWrittenAtOnceAndParseBack) {
    Start();
    // Ninety frames put the game clock at the 1.5 seconds expected in the first line.
    Frames(90);
    Analytics().LogEvent("SHOW_INTER");
    // The float is widened to a double in the call. It then holds 0.0012345678405836225, and that
    // value, not the shorter literal, must come back from the file.
    float narrowed = 0.0012345678f;
    Analytics().LogEvent("ad_impression", {{"ad_platform", "LocalMediation"},
                                           {"ad_source", "local"},
                                           {"ad_unit_name", "interstitial"},
                                           {"ad_format", ""},
                                           {"currency", "USD"},
                                           {"value", static_cast<double>(narrowed)}});
    Analytics().LogEvent("MAP_01_02_START", {{"count", 3}});
    auto lines = Lines("analytics.jsonl"); // no frame has run since: each line is on disk already
    ASSERT_EQ(lines.size(), 3u);

    EXPECT_EQ(lines[0]["name"], "SHOW_INTER");
    EXPECT_NEAR(lines[0]["time"].get<double>(), 1.5, 1e-4);
    EXPECT_FALSE(lines[0].contains("params")) << "no params: no key";

    std::vector<std::string> order;
    for (auto& [k, v] : lines[1]["params"].items())
        order.push_back(k);
    // This is the order of the call and not the alphabet: sorted keys would put ad_format first.
    EXPECT_EQ(order, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format",
                                               "currency", "value"}));
    EXPECT_EQ(lines[1]["params"]["ad_format"], "");
    EXPECT_EQ(lines[1]["params"]["value"].get<double>(), 0.0012345678405836225)
        << "the double survives exactly";
    EXPECT_TRUE(lines[2]["params"]["count"].is_number());
    EXPECT_EQ(Analytics().Written(), 3);
}

TEST_F(AnalyticsTest, GameTimeStampsFreezeWhilePaused) {
    Start();
    Frames(60);
    world->SetTimeScale(0);
    Frames(60);
    Analytics().LogEvent("BUY_DRONE");
    // 60 frames at scale 1 and 60 at scale 0 give 1.0, where unscaled time would give 2.0.
    EXPECT_NEAR(Lines("analytics.jsonl")[0]["time"].get<double>(), 1.0, 1e-4);
}

TEST_F(AnalyticsTest, CollectionSwitch) {
    Start("analytics.collection=false");
    Analytics().LogEvent("dropped_before");
    // Turning collection on does not bring back the event logged before it: dropped events are
    // counted, not held for later.
    Analytics().SetCollectionEnabled(true);
    Analytics().LogEvent("kept");
    Analytics().SetCollectionEnabled(false);
    Analytics().LogEvent("dropped_after");
    auto lines = Lines("analytics.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "kept");
    EXPECT_EQ(Analytics().Dropped(), 2);
}

TEST_F(AnalyticsTest, DependencyCheckAnswersOnTheFrameLoop) {
    struct Case {
        const char* config;
        DependencyStatus expected;
        int frames;
    };
    // Without a delay the answer takes one frame, and a delay of 0.5 seconds takes 30. The status
    // depends on the configuration alone.
    for (Case c : {Case{"", DependencyStatus::Available, 1},
                   Case{"analytics.dependencies=other", DependencyStatus::UnavailableOther, 1},
                   Case{"analytics.delay=0.5", DependencyStatus::Available, 30}}) {
        SCOPED_TRACE(c.config);
        Start(c.config);
        std::optional<DependencyStatus> got;
        Analytics().CheckAndFixDependenciesAsync(
            OwnedCallback<DependencyStatus>::Free([&](DependencyStatus s) { got = s; }));
        EXPECT_FALSE(got) << "never inside the call";
        EXPECT_EQ(FramesUntil([&] { return got.has_value(); }), c.frames);
        EXPECT_EQ(*got, c.expected);
        local.reset();
    }
}

TEST_F(AnalyticsTest, NamesTheServiceWouldRefuseAreWrittenWithAWarning) {
    Start();
    // Among these are a name that starts with a digit, one with a space and one of 45 characters.
    // A refused name costs a warning and not the event, so the file has five lines with the good
    // one while the log has four warnings.
    for (const char* bad : {"", "1st_event", "has space", "a_name_that_is_far_too_long_for_the_service_x"})
        Analytics().LogEvent(bad);
    Analytics().LogEvent("BUY_Remote");
    EXPECT_EQ(Log::Count(LogLevel::Warning, "would be refused"), 4);
    EXPECT_EQ(Lines("analytics.jsonl").size(), 5u);
}

TEST_F(AnalyticsTest, UnwritableFileIsReportedOnceAndNothingBreaks) {
    // The folder must exist before the service first writes. Opening a file of the same name then
    // fails for both events, yet the error is logged once, and Written counts only lines that
    // reached the file.
    std::filesystem::create_directories(dir / "analytics.jsonl"); // a folder where the file should be
    Start();
    Analytics().LogEvent("one");
    Analytics().LogEvent("two");
    EXPECT_EQ(Log::Count(LogLevel::Error, "analytics.jsonl"), 1);
    EXPECT_EQ(Analytics().Written(), 0);
}

} // namespace
} // namespace eng::test
