/*
 * Hands a picked battery to its MissionFlycam, which keeps the count.
 */
#include "missions/ItemMissionFlycam.h"

#include "menus/PopupManager.h"
#include "platform/runtime/Log.h"

FACILITY_REGISTER(ItemMissionFlycam, ItemMissionManager) {
    d.Field("missionFlycam", &ItemMissionFlycam::missionFlycam);
    d.Op("EventAction", &ItemMissionFlycam::EventAction);
}

void ItemMissionFlycam::OnActivate() {
    ActionPick.Add(this, [this] { EventAction(); });
}

void ItemMissionFlycam::OnDeactivate() {
    ActionPick.Remove(this);
}

void ItemMissionFlycam::EventAction() {
    if (!isItemPick) return;
    auto* mission = missionFlycam.Get();
    if (!mission) {
        eng::Log::ErrorF("ItemMissionFlycam on ", Object().Path(),
                         ": no mission (missionFlycam); battery left in place");
        return;
    }
    // Switching the object off also unhooks its pick handler through OnDeactivate.
    Object().SetActive(false);
    // countMission is read before CheckMission runs, so the popup follows the count before this
    // battery: 0 opens popup 0, 2 opens popup 1.
    PopupManager::InitPopupAt(mission->countMission == 0 ? 0 : 1);
    mission->CheckMission();
}
