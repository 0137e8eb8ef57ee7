// Timed sequences, delayed calls and the time scale: the waits every scripted scene is made of.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

using namespace eng;

namespace {
// Runs coroutine sequences and delayed calls on a component and counts how many world ticks each
// wait takes. The sequences of Owner append to its log at each step, and the fixture puts one
// Owner into a live scene, where FramesUntil ticks until a given entry is the newest. A World
// starts with a fixed step of 1/60 second, whatever real time passes, so waits become exact frame
// counts: 0.5 seconds is 30 ticks. The time scale slows or stops game-time waits but leaves
// real-time waits alone.
struct Owner : Component {
    std::vector<std::string> log;
    int frames = 0;
    float lastDelta = -1;
    void OnFrame() override {
        ++frames;
        lastDelta = GetWorld().Time().deltaTime;
    }

    Sequence Steps(float wait) {
        log.push_back("start");
        co_await WaitSeconds(wait);
        log.push_back("after wait");
        co_await NextFrame();
        log.push_back("after frame");
    }
    // Stopping from inside does not cut off the running step: the coroutine carries on to its next
    // co_await, so the second entry is logged, and it is never resumed after that.
    Sequence StopsItself() {
        log.push_back("a");
        StopAllSequences();
        log.push_back("b (same step)");
        co_await NextFrame();
        log.push_back("never");
    }
    // The tag is taken by value so that the coroutine keeps its own copy. A reference to the
    // caller's temporary would dangle after the first suspension.
    Sequence Forever(std::string tag) {
        for (;;) {
            log.push_back(tag);
            co_await NextFrame();
        }
    }
    // Only the pointer is kept, so the flag must outlive the sequence.
    Sequence WaitsUntil(bool* flag) {
        co_await Until([flag] { return *flag; });
        log.push_back("until");
    }
    Sequence Real(float s) {
        co_await WaitRealSeconds(s);
        log.push_back("real");
    }
};

struct SequenceTest : ::testing::Test {
    World world;
    // The world owns the component, so this pointer must not be used after its object has been
    // destroyed.
    Owner* owner = nullptr;
    void SetUp() override {
        auto scene = world.NewScene("S");
        auto& o = world.CreateObject("O", nullptr, scene.get());
        owner = &o.AddComponent<Owner>();
        world.ActivateScene(std::move(scene));
        world.Tick();
    }
    // Returns the number of ticks until entry is the last one logged, or -1 after max ticks. The
    // log is checked after each tick and only at its end, so an entry already there still costs
    // one tick, and one followed by another in the same tick is missed.
    int FramesUntil(const std::string& entry, int max = 10000) {
        for (int i = 1; i <= max; ++i) {
            world.Tick();
            if (!owner->log.empty() && owner->log.back() == entry) return i;
        }
        return -1;
    }
};
} // namespace

TEST_F(SequenceTest, FirstStepRunsInsideStart) {
    owner->StartSequence(owner->Steps(0.5f));
    EXPECT_EQ(owner->log, std::vector<std::string>{"start"});
}

TEST_F(SequenceTest, WaitCountsGameTime) {
    struct Case {
        float wait;
        int frames; // at 60 frames per second
    };
    // A wait of 0 still suspends until the next tick, so it takes one frame, just as a wait of
    // 1/60 second does.
    for (Case c : {Case{0.5f, 30}, Case{1.0f, 60}, Case{0.0f, 1}, Case{1.0f / 60, 1}}) {
        owner->log.clear();
        owner->StartSequence(owner->Steps(c.wait));
        EXPECT_EQ(FramesUntil("after wait"), c.frames) << "wait " << c.wait;
        EXPECT_EQ(FramesUntil("after frame"), 1);
    }
}

TEST_F(SequenceTest, TimeScaleZeroFreezesWaitsButFramesStillRun) {
    owner->StartSequence(owner->Steps(0.5f));
    world.SetTimeScale(0);
    int before = owner->frames;
    for (int i = 0; i < 120; ++i)
        world.Tick();
    EXPECT_EQ(owner->log, std::vector<std::string>{"start"});
    EXPECT_EQ(owner->frames - before, 120);
    EXPECT_EQ(owner->lastDelta, 0.0f);
    world.SetTimeScale(1);
    // The 120 frozen ticks counted for nothing, so the full 0.5 seconds, or 30 ticks, is still to
    // come.
    EXPECT_EQ(FramesUntil("after wait"), 30);
}

TEST_F(SequenceTest, RealTimeWaitIgnoresTimeScale) {
    world.SetTimeScale(0);
    owner->StartSequence(owner->Real(0.25f));
    // 0.25 seconds at 60 ticks per second is 15 ticks, although game time stands still.
    EXPECT_EQ(FramesUntil("real"), 15);
}

TEST_F(SequenceTest, StopAllFromInsideFinishesTheStepAndNothingResumes) {
    // The first step runs inside StartSequence, so the stop comes before StartSequence has even
    // returned.
    owner->StartSequence(owner->StopsItself());
    EXPECT_EQ(owner->log, (std::vector<std::string>{"a", "b (same step)"}));
    for (int i = 0; i < 5; ++i)
        world.Tick();
    EXPECT_EQ(owner->log.size(), 2u);
    EXPECT_EQ(owner->SequenceCount(), 0);
}

TEST_F(SequenceTest, StopOneLeavesOthersAndStaleHandlesDoNothing) {
    auto a = owner->StartSequence(owner->Forever("a"));
    owner->StartSequence(owner->Forever("b"));
    owner->StopSequence(a);
    owner->StopSequence(a);                // stale
    owner->StopSequence(SequenceHandle{}); // empty
    // Drops what both first steps logged at their start, leaving only entries from resumed
    // sequences.
    owner->log.clear();
    world.Tick();
    EXPECT_EQ(owner->log, std::vector<std::string>{"b"});
    EXPECT_FALSE(owner->IsRunning(a));
}

TEST_F(SequenceTest, DeactivationEndsSequencesForGood) {
    owner->StartSequence(owner->Forever("x"));
    // With no tick between off and on, ending the sequence cannot depend on a frame noticing that
    // the object is inactive.
    owner->Object().SetActive(false);
    owner->Object().SetActive(true);
    owner->log.clear();
    for (int i = 0; i < 3; ++i)
        world.Tick();
    EXPECT_TRUE(owner->log.empty());
}

TEST_F(SequenceTest, StartOnInactiveObjectDoesNothingAndLogs) {
    Log::SetEcho(false);
    // Emptied so that an error logged by an earlier test cannot add to the count of 1 expected
    // below.
    Log::ClearRecent();
    owner->Object().SetActive(false);
    auto h = owner->StartSequence(owner->Forever("x"));
    Log::SetEcho(true);
    EXPECT_FALSE(h);
    EXPECT_TRUE(owner->log.empty());
    EXPECT_EQ(Log::Count(LogLevel::Error, "cannot start a sequence"), 1);
}

TEST_F(SequenceTest, SequenceStartedOnAnotherComponentBelongsToIt) {
    auto& other = owner->Object().AddComponent<Owner>();
    // Started by `owner`'s code but on `other`: `other`'s stop-all ends it.
    other.StartSequence(other.Forever("o"));
    other.StopAllSequences();
    other.log.clear();
    world.Tick();
    EXPECT_TRUE(other.log.empty());
}

TEST_F(SequenceTest, UntilResumesTheFrameTheConditionHolds) {
    bool flag = false;
    owner->StartSequence(owner->WaitsUntil(&flag));
    for (int i = 0; i < 3; ++i)
        world.Tick();
    EXPECT_TRUE(owner->log.empty());
    flag = true;
    world.Tick();
    EXPECT_EQ(owner->log, std::vector<std::string>{"until"});
    // Already true: no suspension at all.
    owner->log.clear();
    owner->StartSequence(owner->WaitsUntil(&flag));
    EXPECT_EQ(owner->log, std::vector<std::string>{"until"});
}

TEST_F(SequenceTest, DestroyEndsSequencesAndDelayedCalls) {
    bool called = false;
    owner->ScheduleCall(0.1f, [&] { called = true; });
    owner->StartSequence(owner->Forever("x"));
    world.Destroy(owner->Object());
    world.Tick();
    for (int i = 0; i < 20; ++i)
        world.Tick();
    EXPECT_FALSE(called);
    // The count is asked of the world because owner was destroyed with its object.
    EXPECT_EQ(world.WaitingSequenceCount(), 0);
}

TEST_F(SequenceTest, DelayedCallRunsOnceOnGameTimeAndCanBeCancelled) {
    int calls = 0, cancelled = 0;
    owner->ScheduleCall(0.5f, [&] { ++calls; });
    auto h = owner->ScheduleCall(0.5f, [&] { ++cancelled; });
    owner->CancelCall(h);
    world.SetTimeScale(0);
    for (int i = 0; i < 60; ++i)
        world.Tick();
    EXPECT_EQ(calls, 0);
    world.SetTimeScale(1);
    // The frozen ticks added nothing, and 29 ticks make about 0.483 seconds, just short of 0.5.
    // The thirtieth tick makes the call.
    for (int i = 0; i < 29; ++i)
        world.Tick();
    EXPECT_EQ(calls, 0);
    world.Tick();
    EXPECT_EQ(calls, 1);
    for (int i = 0; i < 60; ++i)
        world.Tick();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cancelled, 0);
}

TEST(ClockTest, FixedAndCappedSteps) {
    World w;
    w.Tick(5.0f);
    EXPECT_FLOAT_EQ(w.Time().unscaledDeltaTime, 1.0f / 60) << "fixed step ignores the real time";
    w.Time().fixedStep = false;
    w.Tick(5.0f);
    // With the fixed step off, the 5 seconds passed in are cut to maxStep, while the 0.01 below is
    // short enough to go through unchanged.
    EXPECT_FLOAT_EQ(w.Time().unscaledDeltaTime, w.Time().maxStep);
    w.Tick(0.01f);
    EXPECT_FLOAT_EQ(w.Time().unscaledDeltaTime, 0.01f);
    w.Time().fixedStep = true;
    w.RunFor(1.0f);
    // Three single ticks so far, plus one second at 1/60 a step, which is 60 more.
    EXPECT_EQ(w.Time().frame, 3u + 60u);
}
