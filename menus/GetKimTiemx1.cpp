/*
 * Turns a granted rewarded video into one EventAction call on an entry of the mission's list, then
 * closes the popup whether or not an entry was found.
 */
#include "menus/GetKimTiemx1.h"

#include "missions/ItemMissionKimTiem.h"
#include "missions/MissionKimTiem.h"
#include "platform/runtime/Log.h"

FACILITY_REGISTER(GetKimTiemx1, PopupManager) {
    d.Field("missionKim", &GetKimTiemx1::missionKim);
    d.Op("EventGetVideo", &GetKimTiemx1::EventGetVideo);
}

void GetKimTiemx1::EventGetVideo() {
    AskRewardedVideo([this] { GrantReward(); });
}

void GetKimTiemx1::GrantReward() {
    if (auto* mission = missionKim.Get()) {
        // List order decides: with a picked, an empty and an unpicked entry, the third is used and
        // the loop stops there.
        for (auto& k : mission->kimTiem) {
            auto* item = k ? k->GetComponent<ItemMissionKimTiem>() : nullptr;
            if (item && !item->isPick) {
                item->EventAction();
                break;
            }
        }
    } else {
        eng::Log::ErrorF("GetKimTiemx1 on ", Object().Path(),
                         ": no syringe mission (missionKim); nothing handed over");
    }
    Object().SetActive(false);
}
