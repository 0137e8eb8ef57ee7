#pragma once
// The syringe mission (chapter 2, mission 0): walking into the doctor's room opens its doors and
// shows the syringes about the level; after the doctor's talk the player carries them one at a time
// to the delivery point, each going into the next slot at the doctor. The last delivery finishes
// the mission and the doctor walks off. The component also carries the room's volume.
#include <vector>

#include "core/MissionManager.h"
#include "platform/media/AnimatorRef.h"

class DoctorMission;

class MissionKimTiem : public MissionManager {
    FACILITY_DECLARE(MissionKimTiem)
  public:
    // Popups opened by the mission (child indices of the chapter's popup list).
    static constexpr int kPopupGetKimTiem = 2;
    // Tutorial bubble (repeating) once every syringe has been picked.
    static constexpr int kTutorialAllPicked = 5;

    bool isMissionStart = false;
    bool isFinishMission = false;
    // Door-button animators that get "Open" when the mission starts.
    std::vector<eng::AnimatorRef> aniButtonDoor;
    // Syringes to deliver (content).
    float allFinishMission = 0;
    // Syringes picked so far.
    float countItemKimTiem = 0;
    // The syringe items in their fixed order (inactive until the mission starts).
    std::vector<eng::Ref<eng::SceneObject>> kimTiem;
    eng::Ref<eng::SceneObject> boxStartMission;
    // The camera framing the doctor during his talk.
    eng::Ref<eng::SceneObject> cameraStartMission;
    // The drone door; gets "Close" when the mission starts.
    eng::AnimatorRef aniDoorFlycam;
    eng::Ref<DoctorMission> doctorMission;
    // Picked syringes not yet delivered, oldest first.
    std::vector<eng::Ref<eng::SceneObject>> listKimTiem;
    // The syringe shown in the player's hand.
    eng::Ref<eng::SceneObject> kimTiemPlayer;
    // Syringes delivered so far; also the next slot.
    int countKimTiemPut = 0;

    // The player walked into the doctor's room: doors open, syringes show, the doctor talks. Once.
    void EventStartMission();
    // The delivery point: the oldest picked syringe goes into the next slot; the last finishes.
    void CheckMission();
    // A syringe was picked: counted on the HUD and kept for delivery.
    void EventCountKimTiem(eng::SceneObject& _kimTiem);
    // Puts the level into its state after this mission without play (the chapter start's replay).
    void FinishMission();

    void OnCreate() override;
    void OnFirstActivate() override;
    void OnTriggerEnter(eng::Collider& other) override;

  private:
    int Target() const;
    void Missing(const char* what) const;
};
