#include "menus/PopupStayAwayFromPig.h"

#include "creatures/PigsterCantin.h"
#include "monetisation/ManagerAds.h"
#include "platform/runtime/Log.h"

FACILITY_REGISTER(PopupStayAwayFromPig, PopupManager) {
    d.Field("pigsterCantin", &PopupStayAwayFromPig::pigsterCantin);
    d.Op("EventGetVideo", &PopupStayAwayFromPig::EventGetVideo);
}

void PopupStayAwayFromPig::EventGetVideo() {
    if (!ManagerAds::ins) {
        eng::Log::ErrorF("PopupStayAwayFromPig on ", Object().Path(), ": no ad manager; no video");
        return;
    }
    ManagerAds::ins->ShowRewarded(this, [this](bool granted) {
        if (granted) GrantReward();
    });
}

void PopupStayAwayFromPig::GrantReward() {
    if (auto* pig = pigsterCantin.Get())
        pig->EventFreeze();
    else
        eng::Log::ErrorF("PopupStayAwayFromPig on ", Object().Path(), ": no canteen pig (pigsterCantin); nothing frozen");
    Object().SetActive(false);
}
