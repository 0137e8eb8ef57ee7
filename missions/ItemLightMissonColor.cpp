/*
 * Passes each pick of the switch on to its monster, listening only while the switch is active.
 */
#include "missions/ItemLightMissonColor.h"

#include "missions/ItemMissionColor.h"
#include "platform/runtime/Log.h"

FACILITY_REGISTER(ItemLightMissonColor, ItemMissionManager) {
    d.Field("itemMissionColor", &ItemLightMissonColor::itemMissionColor);
    d.Op("EventAction", &ItemLightMissonColor::EventAction);
}

void ItemLightMissonColor::OnActivate() {
    ActionPick.Add(this, [this] { EventAction(); });
}

void ItemLightMissonColor::OnDeactivate() {
    ActionPick.Remove(this);
}

void ItemLightMissonColor::EventAction() {
    ItemMissionColor* monster = itemMissionColor.Get();
    if (!monster) {
        eng::Log::ErrorF("ItemLightMissonColor on ", Object().Path(), ": no monster (itemMissionColor)");
        return;
    }
    // A finished monster ignores the switch, so its light keeps the colour it had. The state
    // belongs to the monster; the switch keeps none.
    if (!monster->isFinish) monster->EventLight();
}
