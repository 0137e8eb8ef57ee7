// The look camera: drags turn the camera by frame time x pixels x sensitivity, the pitch stays inside
// its limits, the camera covers 80 % of the turn per drag, and angles set from outside are picked up.
#include "tests/player/PlayerFixture.h"

namespace playertest {
namespace {

class ControlCameraTest : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        BuildLevel();
    }
    eng::Transform& Cam() { return camera->GetTransform(); }
    // One drag event of `dx`, `dy` screen pixels (y down) during the current frame.
    void Drag(float dx, float dy) { lookArea->OnDrag(eng::DragEvent{vec2(dx, dy), vec2(0)}); }
    static float Pitch(const eng::quat& q) { return eng::WrapAngle180(eng::QuatToEuler(q).x); }
    static float Yaw(const eng::quat& q) { return eng::WrapAngle180(eng::QuatToEuler(q).y); }
};

struct LookCase {
    const char* name;
    float sensitivity; // the player's setting
    vec2 drag;         // pixels per event, y down
    int events;
    float pitch; // xRotation expected
    float yaw;   // yRotation expected
};

class LookTableTest : public ControlCameraTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(LookTableTest, AnglesFollowFrameTimePixelsAndSensitivity) {
    const LookCase& c = GetParam();
    InfoPlayer::SettingSensitivity = c.sensitivity;
    for (int i = 0; i < c.events; ++i)
        Drag(c.drag.x, c.drag.y);
    EXPECT_NEAR(lookArea->xRotation, c.pitch, 1e-3f);
    EXPECT_NEAR(lookArea->yRotation, c.yaw, 1e-3f);
    EXPECT_GE(lookArea->xRotation, lookArea->minLookX);
    EXPECT_LE(lookArea->xRotation, lookArea->maxLookX);
}

// k = 20 x setting; one event turns by (1/60) x pixels x k: 60 pixels at setting 0.5 turn 10 degrees.
INSTANTIATE_TEST_SUITE_P(
    Drags, LookTableTest,
    ::testing::Values(LookCase{"right turns right", 0.5f, {60, 0}, 1, 0, 10},
                      LookCase{"left turns left", 0.5f, {-60, 0}, 2, 0, -20},
                      LookCase{"dragging up looks up", 0.5f, {0, -60}, 1, -10, 0},
                      LookCase{"dragging down looks down", 0.5f, {0, 60}, 3, 30, 0},
                      LookCase{"double sensitivity turns twice as far", 1.0f, {60, 60}, 1, 20, 20},
                      LookCase{"pitch stops at the lower limit", 0.5f, {0, 600}, 2, 80, 0},
                      LookCase{"pitch stops at the upper limit", 0.5f, {0, -600}, 2, -80, 0},
                      LookCase{"yaw has no limit and does not wrap", 0.5f, {600, 0}, 4, 0, 400},
                      LookCase{"sensitivity 0 changes nothing", 0.0f, {600, 600}, 3, 0, 0}),
    [](const ::testing::TestParamInfo<LookCase>& info) {
        std::string n = info.param.name;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(ControlCameraTest, TheCameraCoversEightyPercentOfTheTurnPerDrag) {
    Drag(60, 0); // target yaw 10
    EXPECT_NEAR(Yaw(Cam().LocalRotation()), 8, 0.05f);
    Drag(0, 0); // the same target: 80 % of the 2 degrees left
    EXPECT_NEAR(Yaw(Cam().LocalRotation()), 9.6f, 0.05f);
    Frames(30); // no drags: the rest is not caught up
    EXPECT_NEAR(Yaw(Cam().LocalRotation()), 9.6f, 0.05f);
    // Only the camera turns, never the body.
    EXPECT_NEAR(body->GetTransform().EulerAngles().y, 0, 1e-3f);
}

TEST_F(ControlCameraTest, WithoutControlDragsChangeNothing) {
    lookArea->isControl = false;
    eng::quat before = Cam().LocalRotation();
    Drag(600, 600);
    EXPECT_EQ(lookArea->xRotation, 0);
    EXPECT_EQ(lookArea->yRotation, 0);
    EXPECT_EQ(Cam().LocalRotation(), before);
}

TEST_F(ControlCameraTest, APopupsTimeScaleZeroStopsTheLook) {
    world->SetTimeScale(0);
    world->Tick();
    Drag(600, 600);
    EXPECT_EQ(lookArea->yRotation, 0);
}

TEST_F(ControlCameraTest, ACameraStartingPitchedUpDoesNotSnapOnTheFirstDrag) {
    // Reported as 350: read as 350 the clamp would throw it to the lower limit (80, looking down).
    Cam().SetLocalEulerAngles(vec3(-10, 30, 0));
    lookArea->Object().SetActive(false);
    lookArea->Object().SetActive(true);
    EXPECT_NEAR(lookArea->xRotation, -10, 1e-3f);
    EXPECT_NEAR(lookArea->yRotation, 30, 1e-3f);
    Drag(6, 0); // one degree of yaw
    EXPECT_NEAR(Pitch(Cam().LocalRotation()), -10, 0.05f);
    EXPECT_NEAR(Yaw(Cam().LocalRotation()), 30.8f, 0.05f);
}

TEST_F(ControlCameraTest, ARotationSetFromOutsideIsTakenUpByTheNextDrag) {
    Drag(60, 0);
    // The runner's aim (or a cut-scene) turns the camera directly.
    Cam().SetLocalEulerAngles(vec3(20, -45, 0));
    Drag(0, 0);
    EXPECT_NEAR(lookArea->xRotation, 20, 1e-3f);
    EXPECT_NEAR(lookArea->yRotation, 315, 1e-3f);
    EXPECT_NEAR(Pitch(Cam().LocalRotation()), 20, 0.05f);
    EXPECT_NEAR(Yaw(Cam().LocalRotation()), -45, 0.05f);
    // Its own drags are not mistaken for outside turns: the target keeps accumulating.
    Drag(60, 0);
    Drag(60, 0);
    EXPECT_NEAR(lookArea->yRotation, 335, 1e-3f);
}

TEST_F(ControlCameraTest, TheLimitsInForceAreCopiedFromTheNormalOnes) {
    EXPECT_EQ(lookArea->maxLookX, 80);
    EXPECT_EQ(lookArea->minLookX, -80);
    lookArea->maxLookX = 10;
    Drag(0, 600);
    EXPECT_EQ(lookArea->xRotation, 10);
    lookArea->SetLimitLook();
    EXPECT_EQ(lookArea->maxLookX, 80);
}

} // namespace
} // namespace playertest
