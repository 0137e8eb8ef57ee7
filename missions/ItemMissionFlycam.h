#pragma once
// A drone battery lying in the level: picking it counts it for the drone mission.
#include "core/ItemMissionManager.h"
#include "missions/MissionFlycam.h"

class ItemMissionFlycam : public ItemMissionManager {
    FACILITY_DECLARE(ItemMissionFlycam)
  public:
    eng::Ref<MissionFlycam> missionFlycam;

    // The pick: the battery goes, its popup opens (0 for the first, 1 after) and it is counted.
    void EventAction();

    void OnActivate() override;
    void OnDeactivate() override;
};
