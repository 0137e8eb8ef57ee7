/*
 * Passes a granted rewarded video on to the pig's EventFreeze. The popup closes even when no pig
 * is set, so the pause it holds does not outlast the offer.
 */
#include "menus/PopupStayAwayFromPig.h"

#include "creatures/PigsterCantin.h"
#include "platform/runtime/Log.h"

FACILITY_REGISTER(PopupStayAwayFromPig, PopupManager) {
    d.Field("pigsterCantin", &PopupStayAwayFromPig::pigsterCantin);
    d.Op("EventGetVideo", &PopupStayAwayFromPig::EventGetVideo);
}

void PopupStayAwayFromPig::EventGetVideo() {
    AskRewardedVideo([this] { GrantReward(); });
}

void PopupStayAwayFromPig::GrantReward() {
    if (auto* pig = pigsterCantin.Get())
        pig->EventFreeze();
    else
        eng::Log::ErrorF("PopupStayAwayFromPig on ", Object().Path(),
                         ": no canteen pig (pigsterCantin); nothing frozen");
    Object().SetActive(false);
}
