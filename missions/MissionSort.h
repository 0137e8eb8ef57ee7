#pragma once
// The disk sorting mission (chapter 1, mission 1): the disks lying about the room go one at a time
// into the machine's slot; once all are in, the start button runs the machine and sets the pig
// walking; the key card then opens the exit door at its reader, which records the mission. The
// component also carries the room's entrance volume.
#include <vector>

#include "core/MissionManager.h"
#include "missions/DoorManager.h"
#include "platform/media/AnimatorRef.h"

class PigsterCantin;

class MissionSort : public MissionManager {
    FACILITY_DECLARE(MissionSort)
  public:
    // Seconds after the first activation before the idle pig shows.
    static constexpr float kShowPigIdleDelay = 4;
    // Popups opened by the mission (child indices of the chapter's popup list).
    static constexpr int kPopupEnterRoom = 2;
    static constexpr int kPopupFirstSorted = 4;
    static constexpr int kPopupFreezePig = 3;
    // Tutorial bubble shown on entering the room.
    static constexpr int kTutorialEnterRoom = 6;

    // The disk carried now (at most one).
    std::vector<eng::Ref<eng::SceneObject>> listDisk;
    // Disks to insert (content).
    int finishMisiion = 0;
    // Disks inserted so far.
    int countMission = 0;
    // The disk machine; trigger "Run".
    eng::AnimatorRef aniMayDia;
    // The machine's start button; trigger "Open" once it can be used.
    eng::AnimatorRef aniButton;
    // The idle pig model, shown 4 s after the start and hidden when the machine runs.
    eng::Ref<eng::SceneObject> pigIdle;
    // The running pig model, shown once the machine has run.
    eng::Ref<eng::SceneObject> pigRun;
    // The room's exit door.
    eng::Ref<DoorManager> door;
    // Every disk of the room (hidden when the finished state is restored).
    std::vector<eng::Ref<eng::SceneObject>> allDisk;
    // The key card; shown when the machine runs, hidden when the finished state is restored.
    eng::Ref<eng::SceneObject> objKeyCard;
    // The disks the player picks, and the machine's disk models in the same order.
    std::vector<eng::Ref<eng::SceneObject>> foodOut;
    std::vector<eng::Ref<eng::SceneObject>> foodIn;
    // Index in foodOut of the disk carried now.
    int indexFoodPickNow = 0;
    // Disks picked up so far (the HUD counter).
    int diskPickUp = 0;
    // The canteen pig whose freeze is offered; when unset, the one found in the scene.
    eng::Ref<PigsterCantin> pigsterCantin;

    // The slot: the carried disk goes into the machine and is counted; nothing happens with empty hands.
    void SortDisk();
    // The start button: runs the machine once every disk is in, otherwise opens the reminder popup.
    void CheckMission();
    // The card reader with the key card held: the first time, records the mission and starts the next;
    // then opens the door.
    void OpenDoor();
    // Puts the room into its finished state without play (the chapter start's replay).
    void EventFinishMission();

    // A disk is taken into the hands: counted on the HUD and remembered for the slot. False (logged)
    // when the disk is not one of foodOut with a machine model in foodIn; nothing is taken then.
    bool TakeDisk(eng::SceneObject& disk);
    // The machine has run (in play or by the replay).
    bool IsMachineRun() const { return isMachineRun_; }

    void OnCreate() override;
    void OnFirstActivate() override;
    // The player entering the room opens its popup and tutorial.
    void OnTriggerEnter(eng::Collider& other) override;

  protected:
    // 4 s, then the idle pig shows (unless the machine has run meanwhile).
    eng::Sequence DelayShowPigIdle();

  private:
    // The machine runs and the pig is let loose; shared by the button and the replay.
    void RunMachine();
    // The box mission's hint and panel, and the kangaroo's link mesh.
    void ShowNextMission();
    void Missing(const char* field) const;
    bool isMachineRun_ = false;
};
