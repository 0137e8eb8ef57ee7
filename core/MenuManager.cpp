/*
 * Gives other code one shared access point to the chapter's HUD panels and switches the HUD as a
 * whole. The canvas group carries the fade, while the shop goes through PauseCounter so that its
 * pause nests with those of other panels.
 */
#include "core/MenuManager.h"

#include "core/GameManager.h"
#include "core/PauseCounter.h"
#include "core/PlayerHandle.h"
#include "core/SceneChange.h"
#include "platform/runtime/Log.h"

MenuManager* MenuManager::ins = nullptr;

FACILITY_REGISTER(MenuManager, eng::Component) {
    d.Field("panelGamePlay", &MenuManager::panelGamePlay);
    d.Field("panelWin", &MenuManager::panelWin);
    d.Field("panelLose", &MenuManager::panelLose);
    d.Field("btnPick", &MenuManager::btnPick);
    d.Field("btnControlFlyycam", &MenuManager::btnControlFlyycam);
    d.Field("controlGame", &MenuManager::controlGame);
    d.Field("btnJump", &MenuManager::btnJump);
    d.Field("canvasGroup", &MenuManager::canvasGroup);
    d.Field("panelShop", &MenuManager::panelShop);
    d.Field("notiShop", &MenuManager::notiShop);
    d.Op("ActiveCanvasGroup", &MenuManager::ActiveCanvasGroup);
    d.Op("ActiveCutScene", &MenuManager::ActiveCutScene);
    d.Op("OpenShop", &MenuManager::OpenShop);
}

void MenuManager::OnCreate() {
    ins = this;
}

void MenuManager::OnDestroy() {
    // Clears the pointer only if it is still this one, so a HUD destroyed late does not unset its
    // successor.
    if (ins == this) ins = nullptr;
}

void MenuManager::ActiveCanvasGroup() {
    isOnCanvas = !isOnCanvas;
    if (canvasGroup) canvasGroup->alpha = isOnCanvas ? 1.0f : 0.0f;
}

void MenuManager::ActiveCutScene(bool active) {
    if (canvasGroup) {
        canvasGroup->alpha = active ? 1.0f : 0.0f;
        canvasGroup->interactable = active;
    }
    // The drone controls are reached through PlayerHandle and are left alone while isFlycam is off
    // or no player is registered.
    if (GameManager::ins && GameManager::ins->isFlycam) {
        auto* player = PlayerHandle::Current();
        if (auto* controls = player ? player->DroneControls() : nullptr) controls->SetActive(active);
    }
}

void MenuManager::OpenShop() {
    if (SceneChange::IsUnderWay()) return;
    if (!panelShop) {
        eng::Log::ErrorF("MenuManager on ", Object().Path(), ": no shop panel (panelShop)");
        return;
    }
    // The hold is tied to the panel object, so opening the shop twice still counts as one pause.
    // Without a panel there is nothing to hold, hence the earlier return.
    PauseCounter::Hold(*panelShop);
    panelShop->SetActive(true);
    if (notiShop) notiShop->SetActive(false);
}
