/*
 * Handles picks on the syringe mission's objects, passing state between them through the player's
 * canPick and the mission's kimTiemPlayer object. Picking a syringe shows the one in the hand and
 * blocks further picks; the delivery point reverses both and lets the mission check its progress.
 * The door button depends only on whether the mission has started.
 */
#include "missions/ItemMissionKimTiem.h"

#include "menus/PopupManager.h"
#include "menus/TutorialAction.h"
#include "missions/DoorManager.h"
#include "missions/MissionKimTiem.h"
#include "platform/runtime/Log.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(ItemMissionKimTiem, ItemMissionManager) {
    d.Field("missionKimTiem", &ItemMissionKimTiem::missionKimTiem);
    d.Field("isKimTiem", &ItemMissionKimTiem::isKimTiem);
    d.Field("isDoor", &ItemMissionKimTiem::isDoor);
    d.Field("isMonster", &ItemMissionKimTiem::isMonster);
    d.Field("door", &ItemMissionKimTiem::door);
    d.Field("isPick", &ItemMissionKimTiem::isPick);
    d.Op("EventAction", &ItemMissionKimTiem::EventAction);
}

void ItemMissionKimTiem::OnActivate() {
    ActionPick.Add(this, [this] { EventAction(); });
}

void ItemMissionKimTiem::OnDeactivate() {
    ActionPick.Remove(this);
}

void ItemMissionKimTiem::EventAction() {
    auto* mission = missionKimTiem.Get();
    if (!mission) {
        eng::Log::ErrorF("ItemMissionKimTiem on ", Object().Path(),
                         ": no mission (missionKimTiem); nothing happens");
        return;
    }
    auto* player = PlayerManager::ins;
    if (isKimTiem) {
        // A missing player counts as full hands, so the popup opens and the player pointer below
        // is used only when it is set.
        const bool handsFree = player && player->canPick;
        if (!handsFree) PopupManager::InitPopupAt(kPopupHandsFull);
        if (!isPick && handsFree) {
            if (mission->kimTiemPlayer) mission->kimTiemPlayer->SetActive(true);
            // Counting switches this object off, which unhooks this handler: the flags go first.
            isPick = true;
            player->canPick = false;
            mission->EventCountKimTiem(Object());
        }
    }
    if (isDoor) {
        // Before the mission starts, the button only explains itself with a tutorial bubble and a
        // popup.
        if (mission->isMissionStart) {
            if (door)
                door->EventOpenDoor();
            else
                eng::Log::ErrorF("ItemMissionKimTiem on ", Object().Path(), ": no door (door) to open");
        } else {
            if (TutorialAction::ins) TutorialAction::ins->ShowTutorialAction(true, kTutorialLockedDoor);
            PopupManager::InitPopupAt(kPopupLockedDoor);
        }
    }
    if (isMonster) {
        // The hand is emptied and freed before CheckMission, so the mission's check runs with the
        // delivery already done.
        if (mission->kimTiemPlayer) mission->kimTiemPlayer->SetActive(false);
        if (player) player->canPick = true;
        mission->CheckMission();
    }
}
