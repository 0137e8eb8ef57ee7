#pragma once
// A usable object of the disk room: a disk, the machine's slot, its start button, the key card or
// the exit door's card reader. An object with none of the four flags is the slot.
#include "core/ItemMissionManager.h"
#include "missions/MissionSort.h"

class ItemMissionSort : public ItemMissionManager {
    FACILITY_DECLARE(ItemMissionSort)
  public:
    // Popups opened by the items (child indices of the chapter's popup list).
    static constexpr int kPopupKeyCard = 5;
    static constexpr int kPopupHandsFull = 10;
    // Scale of a carried disk, times its own.
    static constexpr float kCarriedScale = 2;

    bool isDisk = false;
    bool isButton = false;
    bool isKeyCard = false;
    bool isKeyOpenDoor = false;
    eng::Ref<MissionSort> missionSort;
    // The object's local scale at creation.
    eng::vec3 localScaleFirst{1};

    // The pick: what it does depends on the kind (disk, slot, button, key card, reader).
    void EventAction();

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;

  private:
    void PickDisk(MissionSort& mission);
};
