// Fades and fills on game time, from the value the element has when the tween begins.
#include <gtest/gtest.h>

#include "platform/media/Image.h"
#include "platform/media/UiGroup.h"
#include "platform/media/UiTweens.h"
#include "platform/runtime/World.h"

using namespace eng;

namespace {
// Both elements sit on one object, so a test can fade them side by side or remove one and keep the
// other. The world is declared first because the later members refer into it.
struct UiTweenTest : ::testing::Test {
    World world;
    SceneObject& object = world.CreateObject("Loading");
    Image& bar = object.AddComponent<Image>();
    UiGroup& group = object.AddComponent<UiGroup>();
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Tick();
    }
};
} // namespace

TEST_F(UiTweenTest, FillRunsFromWhereItIsToTheTarget) {
    bar.SetFill(0);
    bool done = false;
    TweenFill(bar, 1, 1.0f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    Frames(30);
    // Sixty ticks make one second, so 30 ticks are half of the one-second tween: linear from 0 to
    // 1 gives 0.5.
    EXPECT_NEAR(bar.fillAmount, 0.5f, 1e-3);
    Frames(30);
    EXPECT_NEAR(bar.fillAmount, 1.0f, 1e-5);
    EXPECT_TRUE(done);
    TweenFill(bar, 7, 0.5f);
    Frames(60);
    EXPECT_EQ(bar.fillAmount, 1.0f) << "the target is clamped to 0-1";
}

TEST_F(UiTweenTest, FadesImageAndGroupAlphaOnGameTime) {
    bar.SetAlpha(0);
    TweenFade(bar, 1, 1.0f).SetEase(Ease::Linear);
    TweenFade(group, 0, 2.0f).SetEase(Ease::Linear);
    Frames(30);
    // After 30 ticks the bar is at 0.5 and the group at 1 - 0.5 / 2 = 0.75. The 90 ticks after the
    // pause complete the group's 120.
    world.SetTimeScale(0);
    Frames(60);
    EXPECT_NEAR(bar.Alpha(), 0.5f, 1e-3) << "a paused game holds fades";
    EXPECT_NEAR(group.alpha, 0.75f, 1e-3);
    world.SetTimeScale(1);
    Frames(90);
    EXPECT_NEAR(bar.Alpha(), 1.0f, 1e-5);
    EXPECT_NEAR(group.alpha, 0.0f, 1e-5);
    EXPECT_TRUE(group.interactable) << "a fade leaves interactable alone";
}

TEST_F(UiTweenTest, RemovedElementEndsNothingElse) {
    bool done = false;
    TweenFade(bar, 0, 1.0f).OnComplete([&] { done = true; });
    Frames(10);
    // The fade is 10 ticks into its 60 here.
    object.RemoveComponent(bar);
    Frames(60);
    EXPECT_TRUE(done) << "the tween belongs to the object, which lives on";
    EXPECT_EQ(object.GetComponent<Image>(), nullptr);
}
