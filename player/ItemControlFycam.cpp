#include "player/ItemControlFycam.h"

#include "core/GameManager.h"
#include "core/HintManager.h"
#include "core/MenuManager.h"
#include "menus/PopupManager.h"
#include "platform/runtime/Log.h"
#include "player/ControlFlycam.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(ItemControlFycam, ItemMissionManager) {
    d.Field("missionFlycam", &ItemControlFycam::missionFlycam);
    d.Op("EventPick", &ItemControlFycam::EventPick);
}

void ItemControlFycam::OnActivate() {
    ActionPick.Add(this, [this] { EventPick(); });
}

void ItemControlFycam::OnDeactivate() {
    ActionPick.Remove(this);
}

namespace {

// The drone mission is reached through its declared operation, so the remote needs no knowledge of
// the mission's class.
void RunMissionOp(MissionManager& mission, const char* op) {
    const eng::ClassInfo* info = eng::ComponentRegistry::Get().Of(mission);
    const eng::OpInfo* call = info ? info->FindOp(op) : nullptr;
    if (!call) {
        eng::Log::ErrorF("ItemControlFycam: mission ", mission.Object().Path(), " (", mission.TypeName(),
                         ") has no operation ", op);
        return;
    }
    call->call(mission, eng::OpArg{});
}

} // namespace

void ItemControlFycam::EventPick() {
    auto* player = PlayerManager::ins;
    Object().SetActive(false);
    if (player && player->controlFlyCam) player->controlFlyCam->SetActive(true);

    if (auto* mission = missionFlycam.Get()) {
        // Chapter 1: the batteries come first; the drone is not usable yet.
        RunMissionOp(*mission, "PickControl");
        PopupManager::InitPopupAt(0);
        if (HintManager::ins) HintManager::ins->LoadHint("Miss_1-2");
        return;
    }

    if (GameManager::ins) GameManager::ins->isFlycam = true;
    if (MenuManager::ins && MenuManager::ins->btnControlFlyycam)
        MenuManager::ins->btnControlFlyycam->SetActive(true);
    ControlFlycam* drone = player ? player->eventControlFlycam.Get() : nullptr;
    if (!drone) {
        eng::Log::ErrorF("ItemControlFycam on ", Object().Path(),
                         ": the player has no drone (eventControlFlycam)");
        return;
    }
    drone->Object().SetActive(true);
    // A drone switched on just now chooses its model at its first activation, which sets "Fly" too.
    if (drone->aniFlyCam) drone->aniFlyCam.SetTrigger("Fly");
}
