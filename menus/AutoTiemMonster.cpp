/*
 * Passes GrantReward to AskRewardedVideo as a callback, so asking for the video injects nothing by
 * itself.
 */
#include "menus/AutoTiemMonster.h"

#include "missions/MissionColor.h"
#include "platform/runtime/Log.h"

FACILITY_REGISTER(AutoTiemMonster, PopupManager) {
    d.Field("missionColor", &AutoTiemMonster::missionColor);
    d.Op("EventGetVideo", &AutoTiemMonster::EventGetVideo);
}

void AutoTiemMonster::EventGetVideo() {
    AskRewardedVideo([this] { GrantReward(); });
}

void AutoTiemMonster::GrantReward() {
    if (auto* mission = missionColor.Get())
        mission->AutoTiem();
    else
        eng::Log::ErrorF("AutoTiemMonster on ", Object().Path(),
                         ": no mission (missionColor); nothing injected");
    // Runs with or without a mission, so the offer closes either way.
    Object().SetActive(false);
}
