// A held stick is let go when the movement controls are hidden: switched off, or faded out and gated
// with the HUD, so the player does not walk on through a death, a cut-scene or a scene change.
#include "player/StickRelease.h"
#include "tests/player/PlayerFixture.h"

namespace playertest {
namespace {

class StickReleaseTest : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        BuildLevel();
        controls = &Object("ControlGame", &hudGroup->Object());
        watcher = &Make<StickRelease>("Watcher", [&](StickRelease& s) { s.controls = controls; });
        world->Tick();
    }
    vec2 Axes() const { return input->Joystick(); }
    eng::SceneObject* controls = nullptr;
    StickRelease* watcher = nullptr;
};

TEST_F(StickReleaseTest, ShownControlsLeaveTheStickAlone) {
    Stick(0, 1);
    Frames(10);
    EXPECT_EQ(Axes(), vec2(0, 1));
    EXPECT_GT(BodyPosition().z, 0.5f);
}

TEST_F(StickReleaseTest, HidingTheControlsLetsTheStickGo) {
    Stick(0.5f, 1);
    world->Tick();
    controls->SetActive(false);
    world->Tick();
    EXPECT_EQ(Axes(), vec2(0));
    vec3 at = BodyPosition();
    Frames(10);
    EXPECT_NEAR(glm::length(BodyPosition() - at), 0, 1e-4f);
}

TEST_F(StickReleaseTest, TheHudFadedAndGatedForACutSceneLetsTheStickGoOnce) {
    Stick(0, 1);
    world->Tick();
    menu->ActiveCutScene(false);
    world->Tick();
    EXPECT_EQ(Axes(), vec2(0));
    // Held again while hidden: that is the holder's choice, not undone every frame.
    Stick(0, -1);
    Frames(3);
    EXPECT_EQ(Axes(), vec2(0, -1));
    menu->ActiveCutScene(true);
    Stick(0, 1);
    Frames(3);
    EXPECT_EQ(Axes(), vec2(0, 1));
}

TEST_F(StickReleaseTest, TheWatcherGoingAwayLetsTheStickGo) {
    Stick(1, 0);
    world->Destroy(watcher->Object());
    world->Tick();
    EXPECT_EQ(Axes(), vec2(0));
}

} // namespace
} // namespace playertest
