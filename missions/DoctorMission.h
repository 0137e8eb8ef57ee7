#pragma once
// The doctor of the syringe mission: his five-second task talk, the slots where delivered syringes
// go, and his walk-off along a path once the last one is in (the mission door opens with it). His
// voice source also speaks the colour mission's closing line.
#include "platform/content/Declaration.h"
#include "platform/media/AnimatorRef.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"

class MissionKimTiem;
class DoorManager;

class DoctorMission : public eng::Component {
    FACILITY_DECLARE(DoctorMission)
  public:
    // Seconds the task talk lasts before the player gets control back.
    static constexpr float kTalkSeconds = 5;
    // Seconds between withdrawing the hand and setting off.
    static constexpr float kWalkDelay = 1;
    // A waypoint counts as reached within this level distance.
    static constexpr float kReachDistance = 0.1f;
    // The doctor's final turn (local Euler degrees) and its duration.
    static constexpr float kFinalYaw = -50;
    static constexpr float kFinalTurnSeconds = 2;
    // Popup child offered when the talk ends (the one-syringe offer).
    static constexpr int kPopupGetKimTiem = 2;
    // Stored 1 once the talk has ended (nothing reads it back).
    static constexpr const char* kKeyStartMissionKimTiem = "StartMissionKimTiem";

    eng::Ref<MissionKimTiem> missionKimTiem;
    // Triggers "Talk", "ChiaTay", "RutTay", "Walk", "Idle".
    eng::AnimatorRef ani;
    // The tray that receives the syringes.
    eng::Ref<eng::SceneObject> boxPutKimTiem;
    // The doctor's voice; its own clip is the task talk.
    eng::Ref<eng::AudioSource> audioTut;
    // The second talk, spoken when the colour mission ends.
    eng::AudioClipPtr audioFindJester;
    // Its children are the slots: the n-th delivery goes to child n - 1 (not the doctor himself).
    eng::Ref<eng::SceneObject> posPutKimTiem;
    // Opens when the last syringe is in.
    eng::Ref<DoorManager> doorMission;
    // Its children are the walk-off's waypoints, in order.
    eng::Ref<eng::SceneObject> pathDoctorMove;
    float speedMoveDoctor = 1;
    // Radians per second.
    float speedRotateDoctor = 3;
    // The waypoint walked to.
    int countPath = 0;

    // Starts the task talk.
    void EventTut();
    // Hands out the syringes ("ChiaTay").
    void StartMission();
    // Speaks the colour mission's closing line on the voice source.
    void EventAudioFindJester();
    void ShowBoxPutKimTiem();
    // The walk-off, once: a second start while it runs or after it ended is ignored.
    void StartFinishMission();
    void PlayerFinishMission() { StartFinishMission(); }
    void EventFinishMissionPickKimTiem() { StartFinishMission(); }

    // Slot `index` (a child of posPutKimTiem), or null when there is none.
    eng::SceneObject* Slot(int index) const;
    int SlotCount() const;
    bool IsWalkOffStarted() const { return isWalkOff; }

  protected:
    eng::Sequence RunEventTut();
    eng::Sequence FinishMission();

  private:
    // One frame's step towards waypoint `countPath`; true once it is reached.
    bool StepTowards(const eng::vec3& point, float dt);
    bool isWalkOff = false;
};
