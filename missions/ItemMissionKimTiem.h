#pragma once
// A usable object of the syringe mission: a syringe, the button of the syringe store's door, or
// the delivery point at the doctor. The three role flags are tested in that order, each on its own.
#include "core/ItemMissionManager.h"

class MissionKimTiem;
class DoorManager;

class ItemMissionKimTiem : public ItemMissionManager {
    FACILITY_DECLARE(ItemMissionKimTiem)
  public:
    // Popups opened by the items (child indices of the chapter's popup list).
    static constexpr int kPopupLockedDoor = 1;
    static constexpr int kPopupHandsFull = 4;
    // Tutorial bubble (repeating) for the door button used too early.
    static constexpr int kTutorialLockedDoor = 4;

    eng::Ref<MissionKimTiem> missionKimTiem;
    bool isKimTiem = false;
    bool isDoor = false;
    bool isMonster = false;
    // The door the door button opens.
    eng::Ref<DoorManager> door;
    // This syringe has been picked up.
    bool isPick = false;

    // The pick (also the one-syringe offer's shortcut).
    void EventAction();

    void OnActivate() override;
    void OnDeactivate() override;
};
