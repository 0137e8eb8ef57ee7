/*
 * Sends picks in the disk room to MissionSort and keeps the player's hands in step with it. A
 * picked disk is first offered to the mission's TakeDisk, then hung on the player's hold point
 * with canPick cleared; the slot sets canPick again and has the mission place the disk. The key
 * card sets a flag on GameManager that the door reader later tests.
 */
#include "missions/ItemMissionSort.h"

#include "core/GameManager.h"
#include "menus/PopupManager.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Log.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(ItemMissionSort, ItemMissionManager) {
    d.Field("isDisk", &ItemMissionSort::isDisk);
    d.Field("isButton", &ItemMissionSort::isButton);
    d.Field("isKeyCard", &ItemMissionSort::isKeyCard);
    d.Field("isKeyOpenDoor", &ItemMissionSort::isKeyOpenDoor);
    d.Field("missionSort", &ItemMissionSort::missionSort);
    d.Field("localScaleFirst", &ItemMissionSort::localScaleFirst);
    d.Op("EventAction", &ItemMissionSort::EventAction);
}

void ItemMissionSort::OnCreate() {
    // Taken before any pick can enlarge the object; it replaces whatever value the field was
    // given.
    localScaleFirst = GetTransform().LocalScale();
}

void ItemMissionSort::OnActivate() {
    ActionPick.Add(this, [this] { EventAction(); });
}

void ItemMissionSort::OnDeactivate() {
    ActionPick.Remove(this);
}

void ItemMissionSort::EventAction() {
    auto* game = GameManager::ins;
    // The card is handled ahead of the mission lookup, so it works without missionSort.
    if (isKeyCard) {
        Object().SetActive(false);
        if (game) game->isKeyCard = true;
        PopupManager::InitPopupAt(kPopupKeyCard);
        return;
    }
    auto* mission = missionSort.Get();
    if (!mission) {
        eng::Log::ErrorF("ItemMissionSort on ", Object().Path(),
                         ": no mission (missionSort); nothing happens");
        return;
    }
    if (isButton) {
        mission->CheckMission();
    } else if (isKeyOpenDoor) {
        // A missing GameManager is treated like a missing card: the popup opens and the door stays
        // shut.
        if (game && game->isKeyCard)
            mission->OpenDoor();
        else
            PopupManager::InitPopupAt(kPopupKeyCard);
    } else if (!isDisk) {
        // The slot frees the hands only when it takes a disk: empty hands, or a box carried in from
        // elsewhere, stay as they are.
        if (mission->listDisk.empty()) return;
        if (PlayerManager::ins) PlayerManager::ins->canPick = true;
        mission->SortDisk();
    } else {
        PickDisk(*mission);
    }
}

void ItemMissionSort::PickDisk(MissionSort& mission) {
    auto* player = PlayerManager::ins;
    eng::SceneObject* hold = player ? player->posItemPickUp.Get() : nullptr;
    if (!hold) {
        eng::Log::ErrorF("ItemMissionSort on ", Object().Path(),
                         ": no player hold point (PlayerManager.posItemPickUp)");
        return;
    }
    if (!player->canPick) {
        PopupManager::InitPopupAt(kPopupHandsFull);
        return;
    }
    // TakeDisk can refuse, so it is asked before anything changes; a refusal leaves the disk and
    // the hands as they were.
    if (!mission.TakeDisk(Object())) return;
    player->canPick = false;
    Object().SetParent(hold);
    GetTransform().SetLocalPosition(eng::vec3(0));
    // Scaling starts from the creation scale, not the current one, so repeated picks do not add
    // up: a disk of 0.5 is carried at 1.0 each time.
    GetTransform().SetLocalScale(localScaleFirst * kCarriedScale);
    // The look ray passes through a carried disk.
    for (auto* c : Object().GetComponents<eng::Collider>())
        c->enabled = false;
}
