#pragma once
// A monster's light switch in the lab: each use moves the monster's light on to its next colour.
#include "core/ItemMissionManager.h"

class ItemMissionColor;

class ItemLightMissonColor : public ItemMissionManager {
    FACILITY_DECLARE(ItemLightMissonColor)
  public:
    // The monster whose light this switches.
    eng::Ref<ItemMissionColor> itemMissionColor;

    // The pick: the light changes while the monster's countdown runs.
    void EventAction();

    void OnActivate() override;
    void OnDeactivate() override;
};
