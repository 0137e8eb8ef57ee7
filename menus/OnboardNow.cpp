/*
 * Ties a granted rewarded video to the train's PlayerOnTrain call, then deactivates the popup,
 * which also lets go of the pause PopupManager holds for it.
 */
#include "menus/OnboardNow.h"

#include "creatures/ControlTrain.h"
#include "platform/runtime/Log.h"

FACILITY_REGISTER(OnboardNow, PopupManager) {
    d.Field("controlTrain", &OnboardNow::controlTrain);
    d.Op("EventGetVideo", &OnboardNow::EventGetVideo);
}

void OnboardNow::EventGetVideo() {
    AskRewardedVideo([this] { GrantReward(); });
}

void OnboardNow::GrantReward() {
    if (controlTrain)
        controlTrain->PlayerOnTrain();
    else
        eng::Log::ErrorF("OnboardNow on ", Object().Path(), ": no train (controlTrain); the reward is lost");
    Object().SetActive(false);
}
