/*
 * Ties the reader's pick action to its door for as long as the reader is active, and lets the pick
 * through only while the game holds the key card.
 */
#include "missions/DoorKeyCard.h"

#include "core/GameManager.h"
#include "platform/runtime/Log.h"

FACILITY_REGISTER(DoorKeyCard, ItemMissionManager) {
    d.Field("doorManager", &DoorKeyCard::doorManager);
    d.Op("EventPick", &DoorKeyCard::EventPick);
}

void DoorKeyCard::OnActivate() {
    ActionPick.Add(this, [this] { EventPick(); });
}

void DoorKeyCard::OnDeactivate() {
    // Pairs with the Add on activation; the handler captures this object and must not outlive its
    // active time.
    ActionPick.Remove(this);
}

void DoorKeyCard::EventPick() {
    if (!GameManager::ins || !GameManager::ins->isKeyCard) return;
    if (!doorManager) {
        eng::Log::ErrorF("DoorKeyCard on ", Object().Path(), ": no door (doorManager)");
        return;
    }
    doorManager->EventOpenDoor();
}
