/*
 * Counts placements of boxes and ducks and, at the target, plays the closing cut-scene.
 * CheckMission starts two sequences side by side, one for the door sounds and one for the cameras,
 * train and pig, after hiding the controls. The camera sequence reaches HandBack either directly
 * or through the end of the view's turn, and HandBack returns the controls if play is still on.
 * PickAllDucks feeds the same items through their ordinary pick handler.
 */
#include "missions/MissionBoxWood.h"

#include "core/AudioManager.h"
#include "core/GameManagerGame1.h"
#include "core/MenuManager.h"
#include "creatures/ControlPigster.h"
#include "creatures/ControlTrain.h"
#include "menus/PopupManager.h"
#include "missions/ItemMissionBoxWood.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Tween.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(MissionBoxWood, MissionManager) {
    d.Field("finishMission", &MissionBoxWood::finishMission);
    d.Field("woodPickUp", &MissionBoxWood::woodPickUp);
    d.Field("aniCuaSat", &MissionBoxWood::aniCuaSat);
    d.Field("aniDone", &MissionBoxWood::aniDone);
    d.Field("pig", &MissionBoxWood::pig);
    d.Field("cameraLookTrain", &MissionBoxWood::cameraLookTrain);
    d.Field("countBox", &MissionBoxWood::countBox);
    d.Field("listDucks", &MissionBoxWood::listDucks);
    d.Field("isShowPopupFirst", &MissionBoxWood::isShowPopupFirst);
    d.Field("countFinishMission", &MissionBoxWood::countFinishMission);
    d.Op("CheckMission", &MissionBoxWood::CheckMission);
    d.Op("PickAllDucks", &MissionBoxWood::PickAllDucks);
}

void MissionBoxWood::Missing(const char* field) const {
    eng::Log::ErrorF("MissionBoxWood on ", Object().Path(), ": no ", field);
}

void MissionBoxWood::OnTriggerEnter(eng::Collider& other) {
    if (isShowPopupFirst || !other.Object().CompareTag("Player")) return;
    PopupManager::InitPopupAt(kPopupEnterArea);
    isShowPopupFirst = true;
}

void MissionBoxWood::CheckMission() {
    countFinishMission += 1;
    // The test is for equality, so the finish starts at one value only: with a target of 5,
    // placements 1 to 4 return here, the fifth goes on and a sixth would return again.
    if (countFinishMission != finishMission) return;
    aniCuaSat.SetTrigger("Open");
    aniDone.SetTrigger("Done");
    StartSequence(SoundOpenDoor());
    if (cameraLookTrain)
        cameraLookTrain->SetActive(true);
    else
        Missing("cut-scene camera (cameraLookTrain)");
    // The controls stay hidden until HandBack, so each way out of CameraLookPig has to lead there.
    if (MenuManager::ins && MenuManager::ins->controlGame) MenuManager::ins->controlGame->SetActive(false);
    StartSequence(CameraLookPig());
    if (auto* game = GameManagerGame1::ins; game && game->uiMissionBoxWood)
        game->uiMissionBoxWood->SetActive(false);
}

eng::Sequence MissionBoxWood::SoundOpenDoor() {
    co_await eng::WaitSeconds(kCuaSat1Delay);
    AudioManager::PlayCue(TypeSound::CuaSat1);
    // The waits add up: the second sound comes 0.5 + 2.5 = 3 seconds after the last placement.
    co_await eng::WaitSeconds(kCuaSat2Delay);
    AudioManager::PlayCue(TypeSound::CuaSat2);
}

eng::Sequence MissionBoxWood::CameraLookPig() {
    // The train runs at 4 seconds and the camera goes off at 7, when the glass breaks; the turn
    // ends at about 8. A missing train does not shorten the wait.
    co_await eng::WaitSeconds(kTrainDelay);
    ControlTrain* train = GameManagerGame1::ins ? GameManagerGame1::ins->Train() : nullptr;
    if (train)
        train->EventRunShort();
    else
        Missing("train (GameManagerGame1.controlTrain with a ControlTrain); it stays put");
    co_await eng::WaitSeconds(kTrainWatch);
    if (cameraLookTrain) cameraLookTrain->SetActive(false);

    ControlPigster* chaser = pig.Get();
    eng::SceneObject* view = chaser ? chaser->cameraPlayer.Get() : nullptr;
    // Without a pig or its camera there is no turn to wait for, so the controls come back at once.
    // The glass still breaks if the pig itself exists.
    if (!chaser || !view) {
        Missing(chaser ? "player camera on the pig (ControlPigster.cameraPlayer)" : "pig (pig)");
        if (chaser) chaser->EventBreakGlass();
        HandBack();
        co_return;
    }
    eng::vec3 toPig = chaser->GetTransform().Position() - view->GetTransform().Position();
    // A zero vector has no direction and cannot be normalized, so a camera at the pig's own
    // position keeps its rotation. The target is worked out before EventBreakGlass and does not
    // follow the pig afterwards.
    eng::quat look = glm::length(toPig) > 1e-6f ? eng::LookRotation(glm::normalize(toPig))
                                                : view->GetTransform().Rotation();
    chaser->EventBreakGlass();
    // The turn finishes after this sequence has ended, and the mission may be gone by then, so the
    // callback tests its reference before using it.
    eng::Ref<MissionBoxWood> self(this);
    eng::TweenRotate(view->GetTransform(), look, kTurnToPig).OnComplete([self] {
        if (self) self->HandBack();
    });
}

void MissionBoxWood::HandBack() {
    // A death during the cut-scene keeps the HUD off: the lose panel has the screen.
    if (!GameManager::CanStartDeath()) return;
    if (MenuManager::ins && MenuManager::ins->controlGame) MenuManager::ins->controlGame->SetActive(true);
    PopupManager::InitPopupAt(kPopupLookedAtPig);
}

void MissionBoxWood::PickAllDucks() {
    auto* player = PlayerManager::ins;
    if (!player) {
        eng::Log::ErrorF("MissionBoxWood on ", Object().Path(), ": no player; the ducks stay where they are");
        return;
    }
    for (size_t i = 0; i < listDucks.size(); ++i) {
        ItemMissionBoxWood* duck = listDucks[i] ? listDucks[i]->GetComponent<ItemMissionBoxWood>() : nullptr;
        if (!duck) {
            eng::Log::ErrorF("MissionBoxWood on ", Object().Path(), ": listDucks[", i, "] ",
                             listDucks[i] ? "carries no ItemMissionBoxWood" : "is empty");
            // A bad entry is logged and skipped, and the remaining ducks are still picked up.
            continue;
        }
        // The hands are marked free before each duck, so the state left by the previous pick does
        // not carry over to the next one.
        player->canPick = true;
        duck->EventAction();
    }
    // Ducks already placed leave the loop with the hands marked full: free them when nothing is carried.
    player->canPick = woodPickUp.empty();
}
