// Chapter 2's first drone view on the player: once per run, control back two seconds of game time
// after it starts however long the popup stays open, and nothing handed back after a death.
#include "tests/missions/Chapter2Fixture.h"

namespace ch2test {
namespace {

class PlayerChapter2Test : public Chapter2Fixture {
  protected:
    void SetUp() override {
        Chapter2Fixture::SetUp();
        volume = &Box("FirstControlFly", vec3(0, 1, 40), vec3(2), 0, true);
        volume->SetTag("FirstControlFly");
    }
    void EnterVolume(eng::SceneObject& v) { chapter2->OnTriggerEnter(*v.GetComponent<eng::BoxCollider>()); }
    eng::SceneObject* volume = nullptr;
};

TEST_F(PlayerChapter2Test, TheFirstDroneViewRunsItsTimelineOnce) {
    EnterVolume(*volume);
    EXPECT_TRUE(chapter2->FirstControlFly);
    EXPECT_FALSE(Controls());
    EXPECT_FALSE(controlGame->ActiveSelf());
    EXPECT_TRUE(preview->ActiveSelf());
    EXPECT_EQ(Stored(InfoPlayer::TutActionKey(2, PlayerChapter2::kTutorialFirstControlFly)), 1);
    const double start = Now();
    RunUntil(start, PlayerChapter2::kPopupDelay - 0.05);
    EXPECT_FALSE(PopupOpen(PlayerChapter2::kPopupFirstControlFly));
    RunUntil(start, PlayerChapter2::kPopupDelay + 0.05);
    EXPECT_TRUE(PopupOpen(PlayerChapter2::kPopupFirstControlFly));
    // The open popup pauses the game: ten real seconds later the view is still the drone's.
    RunFor(10);
    EXPECT_TRUE(preview->ActiveSelf());
    EXPECT_FALSE(Controls());
    popupList[0]->EventContinue();
    const double closed = Now();
    RunUntil(closed, PlayerChapter2::kControlBackDelay - 0.1);
    EXPECT_FALSE(Controls());
    RunUntil(closed, PlayerChapter2::kControlBackDelay + 0.05);
    EXPECT_TRUE(Controls());
    EXPECT_TRUE(controlGame->ActiveSelf());
    EXPECT_FALSE(preview->ActiveSelf());
    // Control came back two seconds of game time after the view began.
    EXPECT_NEAR(Now() - start, PlayerChapter2::kPopupDelay + PlayerChapter2::kControlBackDelay, 0.1);

    EnterVolume(*volume);
    EXPECT_TRUE(Controls());
    EXPECT_FALSE(preview->ActiveSelf());
}

TEST_F(PlayerChapter2Test, ADeathDuringTheViewGetsNothingBack) {
    EnterVolume(*volume);
    Die();
    RunFor(PlayerChapter2::kPopupDelay + 0.05f);
    ClosePopups();
    RunFor(PlayerChapter2::kControlBackDelay + 0.1f);
    EXPECT_FALSE(Controls());
    EXPECT_FALSE(controlGame->ActiveSelf());
    EXPECT_FALSE(preview->ActiveSelf());
}

TEST_F(PlayerChapter2Test, OtherTagsDoNothing) {
    auto& other = Box("Elsewhere", vec3(0, 1, 40), vec3(2), 0, true);
    other.SetTag("FirstControlFlyX");
    EnterVolume(other);
    EXPECT_FALSE(chapter2->FirstControlFly);
    EXPECT_TRUE(Controls());
}

} // namespace
} // namespace ch2test
