/*
 * Maps the tag of each trigger volume the player touches to one chapter 1 event. Entering the
 * tutorial door branches on whether the drone is already usable, and entering the end volume
 * records the drone mission before the chapter controller finishes it. Progress that must outlast
 * the run goes to the preferences store, while the barrier notice is remembered only in a field.
 */
#include "player/PlayerChapter1.h"

#include "core/AudioManager.h"
#include "core/GameManagerGame1.h"
#include "core/InfoPlayer.h"
#include "core/MenuManager.h"
#include "menus/PopupManager.h"
#include "menus/TutorialAction.h"
#include "missions/DoorManager.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Log.h"
#include "platform/store/PrefsStore.h"

FACILITY_REGISTER(PlayerChapter1, eng::Component) {
    d.Field("isPopupRaoChanTau", &PlayerChapter1::isPopupRaoChanTau);
}

void PlayerChapter1::OnTriggerEnter(eng::Collider& other) {
    eng::SceneObject& volume = other.Object();
    const std::string& tag = volume.Tag();
    if (tag == "TutDoor") EnterTutDoor();
    if (tag == "PigIdle") AudioManager::PlayCue(TypeSound::PigIdle);
    // An end volume already switched off (by this or by the replay) fires nothing.
    if (tag == "FinishMission1" && volume.ActiveInHierarchy()) FinishMission1(volume);
    if (tag == "RaoChanTau" && !isPopupRaoChanTau) {
        PopupManager::InitPopupAt(kPopupRaoChanTau);
        isPopupRaoChanTau = true;
    }
}

void PlayerChapter1::OnTriggerExit(eng::Collider& other) {
    if (other.Object().Tag() == "OutFirst" && TutorialAction::ins)
        TutorialAction::ins->ShowTutorialAction(false, 1);
}

void PlayerChapter1::EnterTutDoor() {
    const bool droneUsable = GameManager::ins && GameManager::ins->isFlycam;
    // With a usable drone, bubble 2 is stored as seen without being shown; chapter 1 is assumed
    // when there is no profile.
    if (droneUsable) {
        // The walk-to-the-door bubble is pointless once the drone flies; mark it seen instead.
        const int chapter = InfoPlayer::ins ? InfoPlayer::ins->indexChapterNow : 1;
        eng::PrefsStore::Main().SetInt(InfoPlayer::TutActionKey(chapter, 2), 1);
    } else if (TutorialAction::ins) {
        TutorialAction::ins->ShowTutorialAction(false, 2);
    }
    // The drone tutorial comes back on each entry with a usable drone until the stored door flag
    // is no longer 0; a key not yet written reads as 0.
    if (droneUsable && eng::PrefsStore::Main().GetInt(DoorManager::kKeyFinishFlyCamOpenDoor, 0) == 0 &&
        TutorialAction::ins)
        TutorialAction::ins->ShowTutControlFlycam(true);
}

void PlayerChapter1::FinishMission1(eng::SceneObject& volume) {
    if (!InfoPlayer::ins) {
        eng::Log::ErrorF("PlayerChapter1 on ", Object().Path(),
                         ": no profile; the drone mission's end is not recorded");
        // Leaves the volume switched on, so a later entry can try again.
        return;
    }
    // The badge and the reward only the first time the mission is finished.
    if (GameManager::FinishMissionProgress()) {
        if (MenuManager::ins && MenuManager::ins->notiShop) MenuManager::ins->notiShop->SetActive(true);
        InfoPlayer::RewardMissionFlycam = 1;
    }
    // Switched off on repeat finishes too, so the activity check in OnTriggerEnter keeps the
    // volume from ending the mission again.
    volume.SetActive(false);
    if (auto* game = GameManagerGame1::ins)
        game->FinishDroneMission();
    else
        eng::Log::ErrorF("PlayerChapter1 on ", Object().Path(),
                         ": no chapter-1 controller; HUD, kangaroo and hint left as they are");
}
