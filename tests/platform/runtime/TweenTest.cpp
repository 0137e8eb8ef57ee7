// Tweens: start values taken when they begin, completion once, rewind, delay, and their owner's life.
#include <gtest/gtest.h>

#include "platform/runtime/World.h"

using namespace eng;

namespace {
// Each test gets a world of its own with one active scene holding `obj`. Frames advances it by
// whole ticks, and the expected values count 60 ticks to a second: a linear one-second move to x =
// 6 stands at 3 after Frames(30).
struct TweenTest : ::testing::Test {
    World world;
    SceneObject* obj = nullptr;
    void SetUp() override {
        auto scene = world.NewScene("S");
        // The object goes in through scene.get() while this function still holds the scene; the
        // move on the next line hands the scene to the world.
        obj = &world.CreateObject("O", nullptr, scene.get());
        world.ActivateScene(std::move(scene));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Tick();
    }
};
} // namespace

TEST_F(TweenTest, MoveReachesTargetAndCompletesOnce) {
    int done = 0;
    TweenMove(obj->GetTransform(), vec3(6, 0, 0), 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    Frames(30);
    EXPECT_NEAR(obj->GetTransform().Position().x, 3.0f, 1e-3);
    EXPECT_EQ(done, 0);
    Frames(30);
    EXPECT_NEAR(obj->GetTransform().Position().x, 6.0f, 1e-4);
    EXPECT_EQ(done, 1);
    // Half a second past the end, to catch a finished tween that completes again.
    Frames(30);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    float v = 0;
    TweenFloat(
        *obj, [&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
    Frames(30);
    // Out-quad at half time is 1 - (1 - 0.5)^2 = 0.75, where a linear ease would give 0.5.
    EXPECT_NEAR(v, 0.75f, 1e-3);
}

TEST_F(TweenTest, DelayThenStartValueTakenWhenItBegins) {
    auto& t = obj->GetTransform();
    TweenLocalMoveAxis(t, 1, -114.0f, 0.5f).SetDelay(1.0f).SetEase(Ease::Linear);
    Frames(30);
    t.SetLocalPosition(vec3(5, 20, 0)); // moved during the delay: the tween starts from here
    // Frames 31 to 60 use up the rest of the delay, and the next 30 run the half-second tween, so
    // it ends at frame 90.
    Frames(30);
    Frames(30);
    EXPECT_NEAR(t.LocalPosition().y, -114.0f, 1e-3);
    EXPECT_NEAR(t.LocalPosition().x, 5.0f, 1e-5) << "one-axis tween leaves the others";
}

TEST_F(TweenTest, RewindJumpsBackAndNeverCompletes) {
    bool done = false;
    auto h = TweenLocalMove(obj->GetTransform(), vec3(0, 10, 0), 1.0f).OnComplete([&] { done = true; });
    Frames(20);
    h.Rewind();
    EXPECT_EQ(obj->GetTransform().LocalPosition(), vec3(0));
    // Twice the tween's duration: one that was still running after the rewind would have completed
    // by now.
    Frames(120);
    EXPECT_FALSE(done);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(world.GetTweens().Count(), 0);
}

TEST_F(TweenTest, RewindAllOnlyTouchesThatTarget) {
    auto& other = world.CreateObject("Other");
    TweenLocalMove(obj->GetTransform(), vec3(0, 10, 0), 1.0f);
    TweenLocalMove(other.GetTransform(), vec3(0, 10, 0), 1.0f).SetEase(Ease::Linear);
    // Halfway through both. The linear ease puts `other` at exactly 5, while `obj` can keep the
    // default because it is checked after its rewind.
    Frames(30);
    world.GetTweens().RewindAll(*obj);
    EXPECT_EQ(obj->GetTransform().LocalPosition(), vec3(0));
    EXPECT_NEAR(other.GetTransform().LocalPosition().y, 5.0f, 1e-3);
}

TEST_F(TweenTest, TimeScaleZeroHoldsTweens) {
    bool done = false;
    TweenMove(obj->GetTransform(), vec3(1, 0, 0), 0.5f).OnComplete([&] { done = true; });
    world.SetTimeScale(0);
    // Two seconds of frames against a half-second tween, so any progress at scale 0 would show.
    Frames(120);
    EXPECT_EQ(obj->GetTransform().Position(), vec3(0));
    EXPECT_FALSE(done);
}

TEST_F(TweenTest, DestroyedTargetDropsTweenSilently) {
    bool done = false;
    TweenMove(obj->GetTransform(), vec3(1, 0, 0), 0.5f).OnComplete([&] { done = true; });
    // The target goes while its tween is pending. The tween must leave the count as well as stay
    // silent, or it would go on holding a target that is gone.
    world.Destroy(*obj);
    Frames(60);
    EXPECT_FALSE(done);
    EXPECT_EQ(world.GetTweens().Count(), 0);
}

TEST_F(TweenTest, StoppingSequencesLeavesTweens) {
    auto& c = obj->AddComponent<Component>();
    TweenMove(obj->GetTransform(), vec3(1, 0, 0), 0.5f);
    c.StopAllSequences();
    Frames(60);
    EXPECT_NEAR(obj->GetTransform().Position().x, 1.0f, 1e-5);
}

TEST_F(TweenTest, TwoTweensOnOneTargetRunTogether) {
    float a = 0, b = 0;
    TweenFloat(
        *obj, [&] { return a; }, [&](float x) { a = x; }, 1.0f, 0.5f);
    TweenFloat(
        *obj, [&] { return b; }, [&](float x) { b = x; }, 2.0f, 1.0f);
    // The first tween ends at frame 30 and the second at frame 60; were the second to replace the
    // first, `a` would stay short of 1.
    Frames(60);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 2.0f);
}
