/*
 * Plays a timed opening of lights, door and HUD at the first mission, and otherwise switches the
 * lights on and hides the pig at once.
 */
#include "creatures/IntroGame.h"

#include "core/InfoPlayer.h"
#include "core/MenuManager.h"
#include "missions/DoorManager.h"
#include "platform/runtime/Log.h"

FACILITY_REGISTER(IntroGame, eng::Component) {
    d.Field("lightDoor", &IntroGame::lightDoor);
    d.Field("doorManager", &IntroGame::doorManager);
    d.Field("pig", &IntroGame::pig);
}

void IntroGame::OnFirstActivate() {
    // Without an InfoPlayer the intro plays, as it does at mission 0.
    if (!InfoPlayer::ins || InfoPlayer::ins->indexMissionNow <= 0) {
        StartSequence(RunIntro());
        return;
    }
    if (pig) pig->SetActive(false);
    for (auto& light : lightDoor)
        if (light) light->SetActive(true);
}

void IntroGame::ShowHud(bool show) {
    if (MenuManager::ins && MenuManager::ins->panelGamePlay) MenuManager::ins->panelGamePlay->SetActive(show);
}

eng::Sequence IntroGame::RunIntro() {
    ShowHud(false);
    co_await eng::WaitSeconds(kFirstLightDelay);
    // An empty entry still takes its interval. Three lights come on at 0.5, 0.8 and 1.1 s; the
    // interval after the last one counts too, so the door shuts at 2.4 s and the HUD returns at
    // 3.4 s.
    for (size_t i = 0; i < lightDoor.size(); ++i) {
        if (auto* light = lightDoor[i].Get())
            light->SetActive(true);
        else
            eng::Log::ErrorF("IntroGame on ", Object().Path(), ": lightDoor[", i, "] is empty");
        co_await eng::WaitSeconds(kLightInterval);
    }
    co_await eng::WaitSeconds(kDoorDelay);
    if (doorManager) {
        doorManager->aniDoor.SetTrigger("Close");
        doorManager->isOpen = false;
    } else {
        eng::Log::ErrorF("IntroGame on ", Object().Path(), ": no door (doorManager); nothing shuts");
    }
    co_await eng::WaitSeconds(kEndDelay);
    if (pig) pig->SetActive(false);
    ShowHud(true);
}
