#pragma once
// Chapter 2's opening: the player wakes (eye effect over an intro camera, two narrated bubbles),
// the view goes to the player's camera, the intro door opens and a doctor walks in along a path
// while the camera follows him, talks for six seconds, walks back out and disappears. Played once
// per install; afterwards the scene starts in the intro's end state.
#include "platform/content/Declaration.h"
#include "platform/media/AnimatorRef.h"
#include "platform/media/AudioSource.h"

class IntroGame2 : public eng::Component {
    FACILITY_DECLARE(IntroGame2)
  public:
    // Stored 1 once the intro has played to its end.
    static constexpr const char* kKeyFinishIntro2 = "FinishIntro2";
    // The timeline, in seconds of game time from the start.
    static constexpr float kFirstBubbleAt = 2;
    static constexpr float kSecondBubbleAfter = 10;
    static constexpr float kDoorAfter = 3;
    static constexpr float kFollowAfter = 1;
    // Seconds the doctor talks at the last waypoint.
    static constexpr float kTalkSeconds = 6;
    // A waypoint counts as reached within this level distance.
    static constexpr float kReachDistance = 0.1f;
    static constexpr int kTutorialWake = 1;
    static constexpr int kTutorialDoctor = 2;

    eng::Ref<eng::SceneObject> cameraIntro1;
    eng::Ref<eng::SceneObject> eyeFx;
    // The intro's own doctor (not the syringe mission's).
    eng::Ref<eng::SceneObject> doctor;
    // Triggers "Walk", "Talk".
    eng::AnimatorRef aniDoctor;
    eng::Ref<eng::AudioSource> audioDoctor;
    // Its children are the doctor's waypoints, in walking order.
    eng::Ref<eng::SceneObject> pathDoctor;
    float speedMoveDoctor = 1;
    // Radians per second.
    float speedRotateDoctor = 3;
    // Blend rate of the player's camera towards the doctor, per second.
    float speedRotateCamera = 2;
    // Trigger "Open".
    eng::AnimatorRef aniDoorIntro;
    int countPath = 0;

    void OnFirstActivate() override;

    // The intro is over (played to its end, or skipped on a later start).
    bool IsFinished() const { return isFinished; }

  protected:
    eng::Sequence RunIntro();
    eng::Sequence WalkDoctor();
    eng::Sequence FollowDoctor();

  private:
    eng::SceneObject* PlayerCamera() const;
    void ShowHud(bool shown) const;
    void FinishIntro();
    bool isFinished = false;
};
