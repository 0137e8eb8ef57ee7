/*
 * Takes the controls and HUD away on the first entry into the tagged volume, shows the drone's
 * preview camera, and hands everything back from a timed sequence. The trigger does the taking and
 * the sequence the returning, so a change to one side needs its counterpart in the other.
 */
#include "player/PlayerChapter2.h"

#include "core/GameManager2.h"
#include "core/MenuManager.h"
#include "menus/PopupManager.h"
#include "menus/TutorialAction.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Log.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(PlayerChapter2, eng::Component) {
    d.Field("FirstControlFly", &PlayerChapter2::FirstControlFly);
}

namespace {

void SetControlGame(bool shown) {
    if (MenuManager::ins && MenuManager::ins->controlGame) MenuManager::ins->controlGame->SetActive(shown);
}

eng::SceneObject* PreviewCamera() {
    return GameManager2::ins ? GameManager2::ins->cameraControlFlyCam.Get() : nullptr;
}

} // namespace

void PlayerChapter2::OnTriggerEnter(eng::Collider& other) {
    if (other.Object().Tag() != "FirstControlFly" || FirstControlFly) return;
    // A volume reached after a death or the chapter's end takes nothing away.
    if (!GameManager::CanStartDeath()) return;
    PlayerManager::SetControl(false);
    SetControlGame(false);
    if (auto* camera = PreviewCamera())
        camera->SetActive(true);
    else
        eng::Log::ErrorF("PlayerChapter2 on ", Object().Path(),
                         ": no drone preview camera (GameManager2.cameraControlFlyCam)");
    // Set only after the death check, so an entry refused there does not use up the one showing. A
    // missing camera does not stop the steps below, which also return the controls.
    FirstControlFly = true;
    if (TutorialAction::ins) TutorialAction::ins->ShowTutorialAction(false, kTutorialFirstControlFly);
    StartSequence(DelayHideFirstControlFly());
}

eng::Sequence PlayerChapter2::DelayHideFirstControlFly() {
    co_await eng::WaitSeconds(kPopupDelay);
    PopupManager::InitPopupAt(kPopupFirstControlFly);
    co_await eng::WaitSeconds(kControlBackDelay);
    // Switched off before the death check, so the preview does not stay over the lose view.
    if (auto* camera = PreviewCamera()) camera->SetActive(false);
    // After a death the lose sequence owns the view and the controls: nothing is handed back.
    if (!GameManager::CanStartDeath()) co_return;
    SetControlGame(true);
    PlayerManager::SetControl(true);
}
