#pragma once
// The drone's remote lying in the level: picking it up shows the remote in hand and, in chapter 1,
// reveals the drone mission's batteries; in chapter 2 it makes the drone usable at once.
#include "core/ItemMissionManager.h"
#include "core/MissionManager.h"

class ItemControlFycam : public ItemMissionManager {
    FACILITY_DECLARE(ItemControlFycam)
  public:
    // The chapter-1 drone mission (its "PickControl" operation reveals the batteries); empty in chapter 2.
    eng::Ref<MissionManager> missionFlycam;

    // The pick action: takes the remote.
    void EventPick();

    void OnActivate() override;
    void OnDeactivate() override;
};
