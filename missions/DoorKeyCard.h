#pragma once
// A card reader beside a door: using it while the chapter's key card is held opens the door.
#include "core/ItemMissionManager.h"
#include "missions/DoorManager.h"

class DoorKeyCard : public ItemMissionManager {
    FACILITY_DECLARE(DoorKeyCard)
  public:
    // The door this reader opens.
    eng::Ref<DoorManager> doorManager;

    // The pick action: opens the door when the key card is held; otherwise nothing.
    void EventPick();

    void OnActivate() override;
    void OnDeactivate() override;
};
