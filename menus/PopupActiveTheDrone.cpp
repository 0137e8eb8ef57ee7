/*
 * Moves the drone mission on by one CheckMission call for a granted video, as long as the drone is
 * not ready yet.
 */
#include "menus/PopupActiveTheDrone.h"

#include "platform/runtime/Log.h"

FACILITY_REGISTER(PopupActiveTheDrone, PopupManager) {
    d.Field("missionPopup", &PopupActiveTheDrone::missionPopup);
    d.Op("EventGetVideo", &PopupActiveTheDrone::EventGetVideo);
}

void PopupActiveTheDrone::EventGetVideo() {
    AskRewardedVideo([this] { GrantReward(); });
}

void PopupActiveTheDrone::GrantReward() {
    MissionFlycam* mission = missionPopup.Get();
    if (!mission) {
        eng::Log::ErrorF("PopupActiveTheDrone on ", Object().Path(), ": no mission set; the reward is lost");
    } else if (!mission->IsDroneReady()) {
        // A drone that is ready already needs no battery: the video only closes the popup.
        mission->CheckMission();
        // One battery leaves the level for the one just counted. Empty and inactive entries are
        // passed over: if the first is inactive, the second goes.
        for (auto& battery : mission->pin)
            if (battery && battery->ActiveInHierarchy()) {
                battery->SetActive(false);
                break;
            }
    }
    Object().SetActive(false);
}
