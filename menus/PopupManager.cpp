/*
 * Opens and closes the chapter's popups and ties the game's pause to their being active. Hold and
 * Release sit in the activation callbacks, so code that merely calls SetActive, such as the reward
 * methods of the derived popups, needs no pause handling of its own. InitPopup decides whether a
 * popup may open, and AskRewardedVideo carries a granted video back to the derived class.
 */
#include "menus/PopupManager.h"

#include "core/SceneChange.h"

#include "core/GameManager.h"
#include "core/PauseCounter.h"
#include "monetisation/ManagerAds.h"
#include "platform/runtime/Log.h"
#include "player/ControlPlayer.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(PopupManager, eng::Component) {
    d.Field("isShow", &PopupManager::isShow);
    d.Field("isLoop", &PopupManager::isLoop);
    d.Op("InitPopup", &PopupManager::InitPopup);
    d.Op("EventContinue", &PopupManager::EventContinue);
    d.Op("EventX2SPeed", &PopupManager::EventX2SPeed);
}

void PopupManager::OnActivate() {
    PauseCounter::Hold(Object());
}

void PopupManager::OnDeactivate() {
    PauseCounter::Release(Object());
}

void PopupManager::InitPopup() {
    // Under the loading screen a popup would freeze the bar at time scale 0.
    if (SceneChange::IsUnderWay()) return;
    // With isLoop false, the second request stops here because the first one set isShow; with
    // isLoop true the popup opens again.
    if (!isLoop && isShow) return;
    Object().SetActive(true);
    isShow = true;
}

void PopupManager::EventContinue() {
    // The popup is closed first, so it is already hidden when the interstitial check runs.
    Object().SetActive(false);
    if (GameManager::ins && GameManager::ins->isShowInter) GameManager::ins->RunEventCheckShowInter();
}

void PopupManager::EventX2SPeed() {
    auto* player = PlayerManager::ins;
    ControlPlayer* movement = player ? player->controlPlayer.Get() : nullptr;
    if (!movement) {
        eng::Log::ErrorF("PopupManager on ", Object().Path(), ": no player movement to speed up");
        return;
    }
    // The callback captures a reference instead of this and tests it, since the popup may be gone
    // by the time the boost is granted.
    eng::Ref<eng::SceneObject> popup(&Object());
    movement->EventSpeedUp([popup] {
        if (popup) popup->SetActive(false);
    });
}

void PopupManager::InitPopupAt(int index) {
    auto* game = GameManager::ins;
    eng::SceneObject* list = game ? game->popupManager.Get() : nullptr;
    if (!list) {
        eng::Log::ErrorF("popup ", index, ": the chapter has no popup list (GameManager.popupManager)");
        return;
    }
    eng::SceneObject* child = list->Child(index);
    PopupManager* popup = child ? child->GetComponent<PopupManager>() : nullptr;
    if (!popup) {
        eng::Log::ErrorF("popup ", index, ": ", list->Path(),
                         child ? " child carries no PopupManager" : " has no such child");
        return;
    }
    popup->InitPopup();
}

void PopupManager::AskRewardedVideo(std::function<void()> onGranted) {
    if (!ManagerAds::ins) {
        eng::Log::ErrorF(TypeName(), " on ", Object().Path(), ": no ad manager; no video");
        return;
    }
    // The function is moved into the lambda because the answer may arrive after this call has
    // returned.
    ManagerAds::ins->ShowRewarded(this, [onGranted = std::move(onGranted)](bool granted) {
        if (granted) onGranted();
    });
}
