// The remote-configuration stand-in: fetch delay and outcomes, last-fetch information, activation and
// reading values from remote_config.json.
#include <gtest/gtest.h>

#include "ServicesFixture.h"

namespace eng::test {
namespace {

// The tests follow values from remote_config.json through a fetch and an activation to GetInt64. A
// fetch only brings the values in; reads keep giving the old ones until ActivateAsync is called,
// so the order is write the file, fetch, activate, read. Callbacks arrive on the world's frames,
// which is why Fetch runs frames until its answer is there and can report how many it took.
class RemoteConfigTest : public ServicesFixture {
  protected:
    LocalRemoteConfig& Config() { return local->RemoteConfig(); }

    // Fetches and returns the outcome and the frames it took.
    std::pair<TaskOutcome, int> Fetch(double cacheExpiration = 0) {
        std::optional<TaskOutcome> got;
        Config().FetchAsync(cacheExpiration,
                            OwnedCallback<TaskOutcome>::Free([&](TaskOutcome o) { got = o; }));
        // The answer must not come inside the call. Frames are counted from here, so even a delay
        // of 0 takes one.
        EXPECT_FALSE(got);
        int frames = FramesUntil([&] { return got.has_value(); }, 10000);
        // If no answer comes within 10000 frames, the result is Cancelled with a frame count of
        // -1.
        return {got.value_or(TaskOutcome::Cancelled), frames};
    }
    void Activate() {
        // The result can be ignored here because the values are in force as soon as the call
        // returns; only the completion waits for a frame.
        Config().ActivateAsync(OwnedCallback<bool>::Free([](bool) {}));
    }
};

TEST_F(RemoteConfigTest, FetchAnswersAfterItsDelayAndTheValueReadsBack) {
    struct Case {
        const char* delay;
        int frames;
    };
    for (Case c : {Case{"1", 60}, Case{"0", 1}, Case{"2.5", 150}}) {
        SCOPED_TRACE(c.delay);
        WriteFile("remote_config.json", R"({"Time_Show_Ads": 30, "isTimeRecallCMP": "45"})");
        Start(std::string("remoteconfig.delay=") + c.delay);
        // The delay has to run on unscaled time, or no answer would come while the time scale is
        // 0.
        world->SetTimeScale(0);
        // This frame separates Start from the fetch: a delay of 1 must still take 60 frames after
        // it, which shows that it is counted from the fetch.
        Frames(1);
        auto [outcome, frames] = Fetch();
        EXPECT_EQ(outcome, TaskOutcome::Completed);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(Config().Info().status, FetchStatus::Success);
        EXPECT_EQ(Config().GetInt64("Time_Show_Ads"), 0) << "fetched, not yet active";
        Activate();
        EXPECT_EQ(Config().GetInt64("Time_Show_Ads"), 30) << "activation takes effect at once";
        // The file holds this number as quoted text, and it still reads as an integer.
        EXPECT_EQ(Config().GetInt64("isTimeRecallCMP"), 45);
        EXPECT_EQ(Config().GetInt64("absent"), 0);
        local.reset();
    }
}

TEST_F(RemoteConfigTest, OutcomesSetTheTaskAndTheLastFetchInfo) {
    struct Case {
        const char* outcome;
        TaskOutcome task;
        FetchStatus status;
        FetchFailureReason reason;
    };
    // A cancelled fetch leaves the status at Pending with no failure reason, so Pending alone does
    // not prove that a fetch is still running.
    for (Case c :
         {Case{"success", TaskOutcome::Completed, FetchStatus::Success, FetchFailureReason::None},
          Case{"throttled", TaskOutcome::Faulted, FetchStatus::Failure, FetchFailureReason::Throttled},
          Case{"failure", TaskOutcome::Faulted, FetchStatus::Failure, FetchFailureReason::Error},
          Case{"cancelled", TaskOutcome::Cancelled, FetchStatus::Pending, FetchFailureReason::None}}) {
        SCOPED_TRACE(c.outcome);
        Start(std::string("remoteconfig.delay=1,remoteconfig.throttle=90,remoteconfig.outcome=") + c.outcome);
        EXPECT_EQ(Fetch().first, c.task);
        FetchInfo info = Config().Info();
        EXPECT_EQ(info.status, c.status);
        EXPECT_EQ(info.failureReason, c.reason);
        if (c.reason == FetchFailureReason::Throttled) {
            // No frame has run since the answer, so the current unscaled time is still the time of
            // the failure, and the throttle of 90 seconds is added to it.
            EXPECT_NEAR(info.throttledEndTime, world->Time().unscaledTime + 90, 1e-6);
        }
        if (c.status == FetchStatus::Success) {
            EXPECT_NEAR(info.fetchTime, world->Time().unscaledTime, 1e-6);
        }
        local.reset();
    }
}

TEST_F(RemoteConfigTest, StatusIsPendingWhileAFetchIsOnItsWay) {
    Start();
    Config().FetchAsync(0, OwnedCallback<TaskOutcome>::Free([](TaskOutcome) {}));
    // Half a second, which is short of the default delay, so the answer is still to come.
    Frames(30);
    EXPECT_EQ(Config().Info().status, FetchStatus::Pending);
}

TEST_F(RemoteConfigTest, NoFileMeansNoValues) {
    Start("remoteconfig.delay=0");
    // A missing file is a completed fetch without values, unlike a malformed one, which faults.
    EXPECT_EQ(Fetch().first, TaskOutcome::Completed);
    Activate();
    EXPECT_EQ(Config().GetInt64("Time_Show_Ads"), 0);
}

TEST_F(RemoteConfigTest, MalformedFileFaultsTheFetchNamingFileAndPlace) {
    WriteFile("remote_config.json", "{\n  \"Time_Show_Ads\": 30,\n  oops\n}");
    Start("remoteconfig.delay=0");
    EXPECT_EQ(Fetch().first, TaskOutcome::Faulted);
    EXPECT_EQ(Config().Info().status, FetchStatus::Failure);
    // The stray word is on the third line of the text. The column after it is left open, so the
    // check does not depend on where in the line the parser stops.
    EXPECT_EQ(Log::Count(LogLevel::Error, "remote_config.json:3:"), 1);
}

TEST_F(RemoteConfigTest, ValuesReadAsIntegers) {
    // The value of "big" is 2^53 + 1, which a double cannot hold: a detour through one would give
    // 9007199254740992. Fractions are cut toward zero, so 30.9 reads as 30 and -2.5 as -2, not -3.
    WriteFile("remote_config.json",
              R"({"int": 30, "big": 9007199254740993, "text": "12", "real": 30.9, "neg": -2.5, "word": "soon",
                  "flag": true, "list": [1]})");
    Start("remoteconfig.delay=0");
    EXPECT_EQ(Fetch().first, TaskOutcome::Completed);
    EXPECT_EQ(Log::Count(LogLevel::Error, "\"list\""), 1) << "an unusable value is reported and skipped";
    Activate();
    struct Case {
        const char* key;
        int64_t value;
        bool warns;
    };
    // "word" and "flag" are kept by the fetch and warn when read as integers. "list" was already
    // dropped by the fetch, so it reads like an absent key: 0 and no warning.
    for (Case c : {Case{"int", 30, false}, Case{"big", 9007199254740993, false}, Case{"text", 12, false},
                   Case{"real", 30, false}, Case{"neg", -2, false}, Case{"word", 0, true},
                   Case{"flag", 0, true}, Case{"list", 0, false}}) {
        SCOPED_TRACE(c.key);
        // Cleared for each key, so the count below covers this one read and not the warnings of
        // earlier keys.
        Log::ClearRecent();
        EXPECT_EQ(Config().GetInt64(c.key), c.value);
        EXPECT_EQ(Log::Count(LogLevel::Warning, c.key), c.warns ? 1 : 0);
    }
}

TEST_F(RemoteConfigTest, ActivationReportsWhetherAnythingChanged) {
    WriteFile("remote_config.json", R"({"Time_Show_Ads": 30})");
    Start("remoteconfig.delay=0");
    std::vector<bool> changed;
    auto activate = [&] {
        Config().ActivateAsync(OwnedCallback<bool>::Free([&](bool c) { changed.push_back(c); }));
    };
    Fetch();
    activate();
    EXPECT_TRUE(changed.empty()) << "the completion follows on the frame loop";
    Frames(1);
    activate();
    Frames(1);
    Fetch();
    activate();
    Frames(1);
    // The first activation brings in 30. The second has no new fetch behind it, and the third
    // follows a fetch of the same content, so neither changes anything.
    EXPECT_EQ(changed, (std::vector<bool>{true, false, false}));
}

TEST_F(RemoteConfigTest, CacheExpirationAnswersFromTheLastFetch) {
    WriteFile("remote_config.json", R"({"Time_Show_Ads": 30})");
    Start("remoteconfig.delay=0");
    Fetch();
    WriteFile("remote_config.json", R"({"Time_Show_Ads": 45})");
    // The last fetch is only a few frames old, well under 3600 seconds, so this one completes
    // without taking in the 45 just written.
    Fetch(3600);
    Activate();
    EXPECT_EQ(Config().GetInt64("Time_Show_Ads"), 30) << "young enough: the server is not asked";
    // With an expiration of 0 no earlier fetch is recent enough, so the file is read again.
    Fetch(0);
    Activate();
    EXPECT_EQ(Config().GetInt64("Time_Show_Ads"), 45);
}

TEST_F(RemoteConfigTest, CallbackOfADestroyedOwnerIsDropped) {
    Start("remoteconfig.delay=0.5");
    auto scene = world->NewScene("S");
    // The plain pointer is taken first, because the move below empties the unique_ptr while
    // CreateObject still needs the scene.
    Scene* s = scene.get();
    world->ActivateScene(std::move(scene));
    auto& object = world->CreateObject("Loader", nullptr, s);
    auto* owner = &object.AddComponent<Component>();
    bool called = false;
    // Tied to a component, unlike the free callbacks elsewhere in these tests, so its life ends
    // with the object that owns the component.
    Config().FetchAsync(0, OwnedCallback<TaskOutcome>(owner, [&](TaskOutcome) { called = true; }));
    world->Destroy(object);
    // The answer is due after 30 frames; running 60 makes sure that the moment has passed and the
    // callback was dropped, not merely late.
    Frames(60);
    EXPECT_FALSE(called);
}

} // namespace
} // namespace eng::test
