/*
 * Connects the item's pick action to boarding the train; the handler is attached only between
 * activation and deactivation.
 */
#include "creatures/ToaTau.h"

#include "creatures/ControlTrain.h"
#include "platform/runtime/Log.h"

FACILITY_REGISTER(ToaTau, ItemMissionManager) {
    d.Field("controlTrain", &ToaTau::controlTrain);
    d.Op("EventPick", &ToaTau::EventPick);
}

void ToaTau::OnActivate() {
    // Added under `this`, the key by which OnDeactivate removes it.
    ActionPick.Add(this, [this] { EventPick(); });
}

void ToaTau::OnDeactivate() {
    ActionPick.Remove(this);
}

void ToaTau::EventPick() {
    if (!controlTrain) {
        eng::Log::ErrorF("ToaTau on ", Object().Path(), ": no train (controlTrain); the player cannot board");
        return;
    }
    controlTrain->PlayerOnTrain();
}
