#pragma once
// A train car as an item of the look ray: picking it boards the player onto the train.
#include "core/ItemMissionManager.h"

class ControlTrain;

class ToaTau : public ItemMissionManager {
    FACILITY_DECLARE(ToaTau)
  public:
    // The train this car belongs to (content).
    eng::Ref<ControlTrain> controlTrain;

    // The pick: boards the player (logged when no train is set).
    void EventPick();

    void OnActivate() override;
    void OnDeactivate() override;
};
