// Pauses nest: the time scale is 0 while any panel holds a pause and 1 when the last lets go.
#include "tests/core/CoreFixture.h"

namespace coretest {
namespace {

// Checks how panels that hold a pause drive the world's time scale. The holders are shared static
// state, identified by the panel object: Hold adds one and stops time, Release removes it, and
// time runs again when none is left. A panel therefore has to release the same object it held
// with.
class PauseCounterTest : public CoreFixture {};

TEST_F(PauseCounterTest, TheGameRunsAgainOnlyWhenTheLastPanelCloses) {
    auto& popup = Object("Popup");
    auto& pause = Object("Pause");
    PauseCounter::Hold(popup);
    EXPECT_EQ(TimeScale(), 0);
    PauseCounter::Hold(pause);
    PauseCounter::Release(pause);
    EXPECT_EQ(TimeScale(), 0);
    EXPECT_EQ(PauseCounter::Count(), 1);
    PauseCounter::Release(popup);
    EXPECT_EQ(TimeScale(), 1);
}

TEST_F(PauseCounterTest, APanelCountsOnceHoweverOftenItAsks) {
    auto& popup = Object("Popup");
    PauseCounter::Hold(popup);
    PauseCounter::Hold(popup);
    EXPECT_EQ(PauseCounter::Count(), 1);
    PauseCounter::Release(popup);
    EXPECT_EQ(TimeScale(), 1);
    PauseCounter::Release(popup); // letting go twice does not go below zero
    EXPECT_EQ(PauseCounter::Count(), 0);
    EXPECT_EQ(TimeScale(), 1);
}

TEST_F(PauseCounterTest, ADestroyedPanelNoLongerHoldsThePause) {
    auto& popup = Object("Popup");
    auto& shop = Object("Shop");
    PauseCounter::Hold(popup);
    PauseCounter::Hold(shop);
    // The popup goes without a Release. After the frame its hold no longer counts, which leaves
    // the shop as the last holder; otherwise the game would stay stopped for good.
    world->Destroy(popup);
    Frames(1);
    EXPECT_EQ(PauseCounter::Count(), 1);
    PauseCounter::Release(shop);
    EXPECT_EQ(TimeScale(), 1);
}

TEST_F(PauseCounterTest, ResumeIfFreeLeavesAHeldPauseAlone) {
    auto& popup = Object("Popup");
    PauseCounter::Hold(popup);
    PauseCounter::ResumeIfFree(*world);
    EXPECT_EQ(TimeScale(), 0);
    PauseCounter::Release(popup);
    // Time is stopped here with no panel holding it, the case in which ResumeIfFree sets the scale
    // back to 1. With the popup's hold above it changed nothing.
    world->SetTimeScale(0);
    PauseCounter::ResumeIfFree(*world);
    EXPECT_EQ(TimeScale(), 1);
}

} // namespace
} // namespace coretest
