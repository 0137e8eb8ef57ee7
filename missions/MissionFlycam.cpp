/*
 * Counts batteries until the drone may fly, or jumps straight to that state for the replay.
 * PickControl makes the batteries appear, each CheckMission call below the target adds one, and
 * the call that reaches finishMission goes through ReadyDrone. FinishMission takes the same
 * ReadyDrone path and then hands over to the chapter controller, so both routes leave the drone,
 * its button and its controls alike.
 */
#include "missions/MissionFlycam.h"

#include <string>

#include "core/GameManagerGame1.h"
#include "core/HintManager.h"
#include "core/MenuManager.h"
#include "menus/TutorialAction.h"
#include "platform/runtime/Log.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(MissionFlycam, MissionManager) {
    d.Field("controlFlycam", &MissionFlycam::controlFlycam);
    d.Field("pin", &MissionFlycam::pin);
    d.Field("finishMission", &MissionFlycam::finishMission);
    d.Field("itemControlFlycam", &MissionFlycam::itemControlFlycam);
    d.Field("boxFinishMission", &MissionFlycam::boxFinishMission);
    d.Field("countMission", &MissionFlycam::countMission);
    d.Op("PickControl", &MissionFlycam::PickControl);
    d.Op("CheckMission", &MissionFlycam::CheckMission);
    d.Op("FinishMission", &MissionFlycam::FinishMission);
}

void MissionFlycam::OnCreate() {
    ActionFinishMission.Add(this, [this] { FinishMission(); });
}

void MissionFlycam::PickControl() {
    for (size_t i = 0; i < pin.size(); ++i) {
        if (pin[i])
            pin[i]->SetActive(true);
        else
            eng::Log::ErrorF("MissionFlycam on ", Object().Path(), ": pin[", i, "] is empty");
    }
}

void MissionFlycam::CheckMission() {
    // A battery handed over after the drone is ready must not count past the target.
    if (IsDroneReady()) return;
    countMission += 1;
    if (auto* game = GameManagerGame1::ins)
        GameManagerGame1::ShowCount(game->txtMissionFlycam, countMission, finishMission);
    // With finishMission at 3, counts 1 and 2 show bubble 4 and leave; count 3 falls through to
    // ready the drone, and the guard above stops a fourth call.
    if (countMission != finishMission) {
        if (TutorialAction::ins) TutorialAction::ins->ShowTutorialAction(false, 4);
        return;
    }
    ReadyDrone();
    if (TutorialAction::ins) TutorialAction::ins->ShowTutorialAction(false, 5);
    if (HintManager::ins) HintManager::ins->LoadHint("Miss_1-3");
}

// Each reference is checked on its own, so a missing drone is logged while the button, the remote
// and the isFlycam flag are still handled.
void MissionFlycam::ReadyDrone() {
    if (auto* drone = controlFlycam.Get()) {
        if (drone->aniFlyCam) drone->aniFlyCam.SetTrigger("Fly");
    } else {
        eng::Log::ErrorF("MissionFlycam on ", Object().Path(), ": no drone (controlFlycam)");
    }
    if (MenuManager::ins && MenuManager::ins->btnControlFlyycam)
        MenuManager::ins->btnControlFlyycam->SetActive(true);
    if (itemControlFlycam) itemControlFlycam->SetActive(false);
    if (PlayerManager::ins && PlayerManager::ins->controlFlyCam)
        PlayerManager::ins->controlFlyCam->SetActive(true);
    if (GameManager::ins) GameManager::ins->isFlycam = true;
}

void MissionFlycam::FinishMission() {
    // Runs first and does not need the chapter controller, so the drone is readied even when the
    // lookup below fails and only logs.
    ReadyDrone();
    if (boxFinishMission) boxFinishMission->SetActive(false);
    if (auto* game = GameManagerGame1::ins)
        game->FinishDroneMission();
    else
        eng::Log::ErrorF("MissionFlycam on ", Object().Path(),
                         ": no chapter-1 controller; HUD, kangaroo and hint left as they are");
}
