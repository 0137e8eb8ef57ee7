#include "menus/CollectAllDucks.h"

#include "missions/MissionBoxWood.h"
#include "monetisation/ManagerAds.h"
#include "platform/runtime/Log.h"

FACILITY_REGISTER(CollectAllDucks, PopupManager) {
    d.Field("missionBoxWood", &CollectAllDucks::missionBoxWood);
    d.Op("EventGetVideo", &CollectAllDucks::EventGetVideo);
}

void CollectAllDucks::EventGetVideo() {
    if (!ManagerAds::ins) {
        eng::Log::ErrorF("CollectAllDucks on ", Object().Path(), ": no ad manager; no video");
        return;
    }
    ManagerAds::ins->ShowRewarded(this, [this](bool granted) {
        if (granted) GrantReward();
    });
}

void CollectAllDucks::GrantReward() {
    if (auto* mission = missionBoxWood.Get())
        mission->PickAllDucks();
    else
        eng::Log::ErrorF("CollectAllDucks on ", Object().Path(), ": no mission (missionBoxWood); no ducks picked up");
    Object().SetActive(false);
}
