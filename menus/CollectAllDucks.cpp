/*
 * Passes GrantReward to AskRewardedVideo as a callback, so asking for the video picks up nothing
 * by itself.
 */
#include "menus/CollectAllDucks.h"

#include "missions/MissionBoxWood.h"
#include "platform/runtime/Log.h"

FACILITY_REGISTER(CollectAllDucks, PopupManager) {
    d.Field("missionBoxWood", &CollectAllDucks::missionBoxWood);
    d.Op("EventGetVideo", &CollectAllDucks::EventGetVideo);
}

void CollectAllDucks::EventGetVideo() {
    AskRewardedVideo([this] { GrantReward(); });
}

void CollectAllDucks::GrantReward() {
    if (auto* mission = missionBoxWood.Get())
        mission->PickAllDucks();
    else
        eng::Log::ErrorF("CollectAllDucks on ", Object().Path(),
                         ": no mission (missionBoxWood); no ducks picked up");
    // Runs with or without a mission, so the offer closes either way.
    Object().SetActive(false);
}
