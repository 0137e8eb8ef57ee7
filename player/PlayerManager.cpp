/*
 * Casts a ray from the middle of the main camera's view on each frame of play and remembers the
 * item it meets, which the pick button then uses. isRay is the link between the two: it says
 * whether the remembered item is still being looked at. The same component passes drone button
 * presses on to the drone, shows the chosen remote model, opens or closes both player controls
 * together, and ends the run when the body enters a deadly volume.
 */
#include "player/PlayerManager.h"

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/InfoPlayer.h"
#include "core/MenuManager.h"
#include "menus/TutorialAction.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "player/ControlCamera.h"
#include "player/ControlFlycam.h"
#include "player/ControlPlayer.h"

PlayerManager* PlayerManager::ins = nullptr;

FACILITY_REGISTER(PlayerManager, eng::Component) {
    d.Field("controlPlayer", &PlayerManager::controlPlayer);
    d.Field("controlCamera", &PlayerManager::controlCamera);
    d.Field("eventControlFlycam", &PlayerManager::eventControlFlycam);
    d.Field("mainCamera", &PlayerManager::mainCamera);
    d.Field("rayLength", &PlayerManager::rayLength);
    d.Field("itemMissionManager", &PlayerManager::itemMissionManager);
    d.Field("controlFlyCam", &PlayerManager::controlFlyCam);
    d.Field("posItemPickUp", &PlayerManager::posItemPickUp);
    d.Field("posCallBackFlycam", &PlayerManager::posCallBackFlycam);
    d.Field("allRemoteFlycam", &PlayerManager::allRemoteFlycam);
    d.Field("allRemoteFlycamExtra", &PlayerManager::allRemoteFlycamExtra);
    d.Field("canPick", &PlayerManager::canPick);
    d.Field("isRay", &PlayerManager::isRay);
    d.Op("PickItem", &PlayerManager::PickItem);
    d.Op("LoadRemote", &PlayerManager::LoadRemote);
    d.Op("EventMoveFlyCam", &PlayerManager::EventMoveFlyCam);
    d.Op("EventCallBackFlyCam", &PlayerManager::EventCallBackFlyCam);
}

void PlayerManager::OnCreate() {
    ins = this;
    Register(this);
}

void PlayerManager::OnDestroy() {
    // An instance that has since taken over `ins` must not be cleared by the older one's
    // destruction.
    if (ins == this) ins = nullptr;
    Unregister(this);
}

void PlayerManager::OnFirstActivate() {
    canPick = true;
    LoadRemote();
}

void PlayerManager::OnFrame() {
    // Out of play the button and the remembered state are left as they are.
    if (GameManager::ins && GameManager::ins->isGamePlay) CastLookRay();
}

void PlayerManager::ShowPickButton(bool show) {
    if (MenuManager::ins && MenuManager::ins->btnPick) MenuManager::ins->btnPick->SetActive(show);
}

// The viewport point (0.5, 0.5) is the centre of the screen. Without a physics world or a camera
// the hit stays empty and counts as looking away, which hides the button.
void PlayerManager::CastLookRay() {
    auto* physics = eng::PhysicsWorld::Of(GetWorld());
    eng::RaycastHit hit;
    if (physics && mainCamera)
        hit = physics->Raycast(mainCamera->ViewportPointToRay(eng::vec2(0.5f)), rayLength);

    if (hit && hit.object->Layer() == kActionLayer) {
        // Sliding from one item straight onto another keeps the first until the ray leaves items.
        if (isRay) return;
        ShowPickButton(true);
        itemMissionManager = hit.object->GetComponent<ItemMissionManager>();
        if (!itemMissionManager)
            eng::Log::ErrorF("PlayerManager: ", hit.object->Path(),
                             " is on the action layer but carries no item");
        if (TutorialAction::ins) TutorialAction::ins->TutorialPick(true);
        // Set even when the object carries no item, so the error is logged once per look and not
        // on every frame.
        isRay = true;
        return;
    }
    // itemMissionManager keeps its old value here, so isRay has to be checked before that item is
    // used.
    isRay = false;
    ShowPickButton(false);
}

void PlayerManager::PickItem() {
    // The HUD button pressed while the pick tutorial waits confirms the tutorial, which picks.
    if (TutorialAction::ins && TutorialAction::ins->IsPickTutorialOpen()) {
        TutorialAction::ins->TutorialPick(false);
        return;
    }
    // The button is gone once the ray leaves; an item remembered from an earlier look is not used.
    if (!isRay) return;
    auto* item = itemMissionManager.Get();
    // Gone, never an item, or switched off (its actions unregistered): nothing to pick, no cue.
    if (!item || !item->IsActive()) return;
    // An action may switch its own item off, as ItemControlFycam does. A second press before the
    // next ray then stops at the activity check above, although isRay is still true.
    item->ActionPick.Invoke();
    if (AudioManager::ins) AudioManager::ins->PlaySoundFx(TypeSound::PickItem);
}

// Only the child whose index equals the chosen id stays on: id 2 of four models switches off 0, 1
// and 3. An id outside the range therefore hides them all, and the second set follows the same id.
void PlayerManager::LoadRemote() {
    const int chosen = InfoPlayer::RemotePlayer;
    auto apply = [chosen](eng::SceneObject* set) {
        if (!set) return;
        for (int i = 0; i < set->ChildCount(); ++i)
            set->Child(i)->SetActive(i == chosen);
    };
    apply(allRemoteFlycam.Get());
    apply(allRemoteFlycamExtra.Get());
    if (allRemoteFlycam && (chosen < 0 || chosen >= allRemoteFlycam->ChildCount()))
        eng::Log::ErrorF("PlayerManager: remote id ", chosen, " is past the ", allRemoteFlycam->ChildCount(),
                         " remote models of ", allRemoteFlycam->Path(), "; none is shown");
}

void PlayerManager::EventMoveFlyCam() {
    if (eventControlFlycam) eventControlFlycam->EventControl();
}

// Both flags change together, so the body cannot walk while the view is locked.
// ControlPlayer::canMove is a separate gate and is not touched, so giving control back does not
// override it.
void PlayerManager::SetControl(bool on) {
    if (!ins) return;
    if (ins->controlPlayer) ins->controlPlayer->isControl = on;
    if (ins->controlCamera) ins->controlCamera->isControl = on;
}

void PlayerManager::EventCallBackFlyCam() {
    if (eventControlFlycam) eventControlFlycam->EventCallBack();
}

void PlayerManager::OnTriggerEnter(eng::Collider& other) {
    eng::SceneObject& volume = other.Object();
    // Stays the recall point after the player leaves the volume, until another one with this tag
    // is entered.
    if (volume.CompareTag("CallBackFlycam")) posCallBackFlycam = &volume;
    if (volume.CompareTag("BoxDie")) {
        // A run already over (a creature's kill) is not lost a second time, nor one whose end has begun.
        if (!GameManager::CanStartDeath()) return;
        // Stops the look ray here and the walking in ControlPlayer from their next frames on. The
        // sound is stopped directly below; ControlPlayer resets its footstep state and the arms'
        // "Run" bool on its own next frame.
        GameManager::ins->isGamePlay = false;
        if (controlPlayer && controlPlayer->audioPlayer) controlPlayer->audioPlayer->Stop();
        if (MenuManager::ins && MenuManager::ins->panelLose) MenuManager::ins->panelLose->SetActive(true);
    }
}

// Prefers the controller that ControlPlayer moves, then one on this object; 0 means that neither
// was found.
float PlayerManager::BodyHeight() const {
    if (controlPlayer && controlPlayer->characterController)
        return controlPlayer->characterController->height;
    if (auto* cc = Object().GetComponent<eng::CharacterController>()) return cc->height;
    return 0;
}

void PlayerManager::PlaceBody(const eng::vec3& position) {
    // The controller follows its object's transform.
    auto* cc = controlPlayer ? controlPlayer->characterController.Get() : nullptr;
    (cc ? cc->Object() : Object()).GetTransform().SetPosition(position);
    // Without this, the speed of a fall or jump before the move would carry on at the new place,
    // since ControlPlayer clears it only on activation or when grounded.
    if (controlPlayer) controlPlayer->playerVelocity = eng::vec3(0);
}
