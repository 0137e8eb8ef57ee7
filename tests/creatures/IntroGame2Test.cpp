// Chapter 2's intro: the wake-up timeline, the doctor's walk in, talk and walk out with the camera
// following him, the stored end, the start in the end state once it is stored, and short paths.
#include "creatures/IntroGame2.h"
#include "tests/missions/Chapter2Fixture.h"

namespace ch2test {
namespace {

// Builds the intro's doctor, door, path and cameras on top of the chapter 2 scene. A test adds
// waypoints, and the stored flag if it needs one, before it calls Start(), which creates the intro
// and runs its first tick.
class IntroGame2Test : public Chapter2Fixture {
  protected:
    void SetUp() override {
        Chapter2Fixture::SetUp();
        // Off from the beginning, so PlayerCameraOn() being true proves that the intro switched it
        // on.
        lookArea->cameraPlayer->SetActive(false);
        path = &Object("IntroPath");
        introDoctor = &Object("IntroDoctor");
        introDoctor->GetTransform().SetPosition(vec3(6, 0, 8));
        introDoctorAnimator = &Animated(*introDoctor);
        introVoice = &introDoctor->AddComponent<eng::AudioSource>();
        introVoice->clip = Clip("intro doctor");
        auto& door = Object("IntroDoor");
        doorAnimator = &Animated(door);
        cameraIntro = &Object("CameraIntro1", nullptr, false);
        eyes = &Object("EyeFx", nullptr, false);
    }
    void AddWaypoint(const vec3& at) {
        // Waypoints are the path's children in the order they are added, named P0, P1 and so on.
        Object("P" + std::to_string(path->GetTransform().ChildCount()), path).GetTransform().SetPosition(at);
    }
    IntroGame2& Start() {
        auto& intro = Make<IntroGame2>("Intro", [&](IntroGame2& i) {
            i.cameraIntro1 = cameraIntro;
            i.eyeFx = eyes;
            i.doctor = introDoctor;
            i.aniDoctor = eng::AnimatorRef(introDoctorAnimator);
            i.audioDoctor = introVoice;
            i.pathDoctor = path;
            i.speedMoveDoctor = 2;
            i.speedRotateDoctor = 6;
            i.speedRotateCamera = 4;
            i.aniDoorIntro = eng::AnimatorRef(doorAnimator);
        });
        world->Tick();
        return intro;
    }
    bool PlayerCameraOn() const { return lookArea->cameraPlayer->ActiveSelf(); }
    // The camera's yaw towards the doctor, in degrees off.
    float CameraOffDoctor() const {
        // Both directions are flattened before they are compared, so a difference in height
        // between camera and doctor does not count as an error.
        vec3 to = introDoctor->GetTransform().Position() - body->GetTransform().Position();
        to.y = 0;
        vec3 forward = lookArea->cameraPlayer->GetTransform().Forward();
        forward.y = 0;
        return eng::AngleBetween(forward, to);
    }

    eng::SceneObject* path = nullptr;
    eng::SceneObject* introDoctor = nullptr;
    eng::Animator* introDoctorAnimator = nullptr;
    eng::AudioSource* introVoice = nullptr;
    eng::Animator* doorAnimator = nullptr;
    eng::SceneObject* cameraIntro = nullptr;
    eng::SceneObject* eyes = nullptr;
};

TEST_F(IntroGame2Test, WakesThenTheDoctorWalksInTalksAndLeaves) {
    AddWaypoint(vec3(6, 0, 4));
    AddWaypoint(vec3(2, 0, 4));
    auto& intro = Start();
    const double start = Now();
    EXPECT_FALSE(panelGamePlay->ActiveSelf());
    EXPECT_TRUE(cameraIntro->ActiveSelf());
    EXPECT_TRUE(eyes->ActiveSelf());
    EXPECT_FALSE(PlayerCameraOn());

    // Each stage is checked 0.05 s after it is due, and the due times are sums of the intro's own
    // constants, so changing a delay there moves the checks with it.
    RunUntil(start, IntroGame2::kFirstBubbleAt + 0.05);
    EXPECT_EQ(tut->strAction, "Tut_2_1");
    RunUntil(start, IntroGame2::kFirstBubbleAt + IntroGame2::kSecondBubbleAfter + 0.05);
    EXPECT_FALSE(eyes->ActiveSelf());
    EXPECT_EQ(tut->strAction, "Tut_2_2");
    EXPECT_FALSE(PlayerCameraOn());
    const double doorAt =
        IntroGame2::kFirstBubbleAt + IntroGame2::kSecondBubbleAfter + IntroGame2::kDoorAfter;
    RunUntil(start, doorAt + 0.05);
    EXPECT_TRUE(PlayerCameraOn());
    EXPECT_FALSE(cameraIntro->ActiveSelf());
    EXPECT_EQ(State(doorAnimator), "Open");
    EXPECT_EQ(State(introDoctorAnimator), "Walk");
    // Nothing may be stored while the intro is still running, or leaving now would skip the rest
    // next time.
    EXPECT_EQ(Stored(IntroGame2::kKeyFinishIntro2), 0);

    // At the last waypoint he talks for six seconds, the camera on him.
    RunUntil(start, doorAt + 4);
    EXPECT_EQ(State(introDoctorAnimator), "Talk");
    EXPECT_TRUE(introVoice->IsPlaying());
    EXPECT_NEAR(introDoctor->GetTransform().Position().x, 2, 0.1);
    EXPECT_LT(CameraOffDoctor(), 5);
    EXPECT_FALSE(panelGamePlay->ActiveSelf());
    // The talk has already begun, so a further kTalkSeconds ends after it does.
    RunFor(IntroGame2::kTalkSeconds);
    EXPECT_EQ(State(introDoctorAnimator), "Walk");
    // A wider limit than during the talk, because the doctor is moving again and the camera turns
    // after him.
    EXPECT_LT(CameraOffDoctor(), 10);
    RunFor(4);
    // Back at the first waypoint: gone, the HUD back, the end stored, the badge lit.
    EXPECT_TRUE(intro.IsFinished());
    EXPECT_FALSE(introDoctor->ActiveSelf());
    // z is 4 and not 8: he leaves from the first waypoint and does not go back to where he stood
    // at the start.
    EXPECT_NEAR(introDoctor->GetTransform().Position().z, 4, 0.1);
    EXPECT_NEAR(introDoctor->GetTransform().Position().x, 6, 0.1);
    EXPECT_TRUE(panelGamePlay->ActiveSelf());
    EXPECT_EQ(Stored(IntroGame2::kKeyFinishIntro2), 1);
    EXPECT_TRUE(noti->ActiveSelf());
}

TEST_F(IntroGame2Test, OnceStoredTheSceneStartsInItsEndState) {
    // Stored before Start(), because the intro chooses between playing and its end state as it
    // starts up.
    eng::PrefsStore::Main().SetInt(IntroGame2::kKeyFinishIntro2, 1);
    AddWaypoint(vec3(6, 0, 4));
    auto& intro = Start();
    EXPECT_TRUE(intro.IsFinished());
    EXPECT_TRUE(PlayerCameraOn());
    EXPECT_FALSE(introDoctor->ActiveSelf());
    EXPECT_EQ(State(doorAnimator), "Open");
    EXPECT_TRUE(panelGamePlay->ActiveSelf());
    EXPECT_FALSE(cameraIntro->ActiveSelf());
    // Long enough for both bubbles to have come up if the timeline were running behind the end
    // state.
    RunFor(20);
    EXPECT_TRUE(tut->strAction.empty());
}

TEST_F(IntroGame2Test, AOneWaypointPathWalksInTalksAndLeavesAtOnce) {
    AddWaypoint(vec3(6, 0, 5));
    auto& intro = Start();
    // The single leg is 3 units, 1.5 s at speed 2, so two seconds after the door he is already
    // talking.
    RunFor(IntroGame2::kFirstBubbleAt + IntroGame2::kSecondBubbleAfter + IntroGame2::kDoorAfter + 2);
    EXPECT_EQ(State(introDoctorAnimator), "Talk");
    // The only waypoint is both the place to talk and the way out, so no walk back is left and 0.2
    // s is enough.
    RunFor(IntroGame2::kTalkSeconds + 0.2f);
    EXPECT_TRUE(intro.IsFinished());
    EXPECT_FALSE(introDoctor->ActiveSelf());
    EXPECT_EQ(Stored(IntroGame2::kKeyFinishIntro2), 1);
}

TEST_F(IntroGame2Test, LeavingDuringTheIntroLeavesItUnstored) {
    AddWaypoint(vec3(6, 0, 5));
    auto& intro = Start();
    RunFor(5);
    // Switching the object off stops the timeline midway; the 30 s that follow would otherwise
    // have carried it to the end.
    intro.Object().SetActive(false);
    RunFor(30);
    EXPECT_EQ(Stored(IntroGame2::kKeyFinishIntro2), 0);
    EXPECT_FALSE(intro.IsFinished());
}

TEST_F(IntroGame2Test, APathWithoutWaypointsEndsTheIntroWithAnError) {
    auto& intro = Start();
    RunFor(IntroGame2::kFirstBubbleAt + IntroGame2::kSecondBubbleAfter + IntroGame2::kDoorAfter + 0.2f);
    EXPECT_TRUE(intro.IsFinished());
    // The player's view has to come back even when the doctor has nowhere to walk.
    EXPECT_TRUE(PlayerCameraOn());
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "has no waypoints"));
}

} // namespace
} // namespace ch2test
