// The camera shake: offsets on local x and y only, within the magnitude, for the duration, and the
// shaken transform back at its rest position afterwards, however the shakes overlap.
#include "player/CameraShake.h"
#include "tests/player/PlayerFixture.h"

namespace playertest {
namespace {

class CameraShakeTest : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        shake = &Make<CameraShake>("CameraShake");
        cam = &Object("Cam");
        cam->GetTransform().SetLocalPosition(rest);
        other = &Object("Other");
        other->GetTransform().SetLocalPosition(otherRest);
        world->Tick();
    }
    vec3 At(eng::SceneObject& o) const { return o.GetTransform().LocalPosition(); }

    CameraShake* shake = nullptr;
    eng::SceneObject* cam = nullptr;
    eng::SceneObject* other = nullptr;
    const vec3 rest{1, 2, 3};
    const vec3 otherRest{-4, 0, 7};
};

TEST_F(CameraShakeTest, TheSceneInstanceIsSetAtCreation) {
    EXPECT_EQ(CameraShake::ins, shake);
}

TEST_F(CameraShakeTest, ShakesLocalXAndYWithinTheMagnitudeThenRestores) {
    const float m = 0.2f;
    shake->EffectCamera(*cam, 0.5f, m);
    bool moved = false;
    for (int i = 0; i < FramesFor(0.5f) - 1; ++i) {
        vec3 p = At(*cam);
        EXPECT_LE(std::abs(p.x - rest.x), m + 1e-5f);
        EXPECT_LE(std::abs(p.y - rest.y), m + 1e-5f);
        EXPECT_FLOAT_EQ(p.z, rest.z);
        moved |= p != rest;
        world->Tick();
    }
    EXPECT_TRUE(moved);
    Frames(2);
    EXPECT_EQ(At(*cam), rest);
    EXPECT_EQ(shake->ShakingCount(), 0);
}

TEST_F(CameraShakeTest, ADurationOfZeroRestoresAtOnce) {
    shake->EffectCamera(*cam, 0, 1);
    EXPECT_EQ(At(*cam), rest);
    EXPECT_EQ(shake->SequenceCount(), 0);
}

TEST_F(CameraShakeTest, OverlappingShakesLeaveNoOffset) {
    shake->EffectCamera(*cam, 1.0f, 0.3f);
    Frames(10);
    // Started mid-shake: the camera is off its rest now, and must not take that as its rest.
    shake->EffectCamera(*cam, 0.5f, 0.3f);
    EXPECT_EQ(shake->orignalPosition, rest);
    Frames(FramesFor(0.6f));
    Frames(FramesFor(0.5f));
    EXPECT_EQ(At(*cam), rest);
    EXPECT_EQ(shake->ShakingCount(), 0);
}

TEST_F(CameraShakeTest, AShakeOnAnotherTransformDoesNotTakeOverTheFirst) {
    shake->EffectCamera(*cam, 0.5f, 0.3f);
    Frames(5);
    shake->EffectCamera(*other, 0.2f, 0.3f);
    EXPECT_EQ(shake->cameraNow, other);
    Frames(3);
    vec3 p = At(*cam);
    EXPECT_LE(std::abs(p.x - rest.x), 0.3f + 1e-5f); // still shaken around its own rest
    Frames(FramesFor(0.6f));
    EXPECT_EQ(At(*cam), rest);
    EXPECT_EQ(At(*other), otherRest);
}

TEST_F(CameraShakeTest, SwitchingTheServiceOffMidShakeStillRestores) {
    shake->EffectCamera(*cam, 2.0f, 0.3f);
    Frames(5);
    shake->Object().SetActive(false);
    EXPECT_EQ(At(*cam), rest);
}

} // namespace
} // namespace playertest
