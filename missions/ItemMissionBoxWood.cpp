/*
 * One component plays three roles, chosen on each pick: a tutorial object that only opens a popup,
 * a box to carry, or a rack spot that receives one. Picking up adds the box to the mission's
 * carried list and blocks the player's hands; placing finds the carried box with the spot's id,
 * moves it there, takes it off the list and frees the hands. The mission's list and the player's
 * canPick flag are the state the two sides share.
 */
#include "missions/ItemMissionBoxWood.h"

#include <algorithm>
#include <string>

#include "core/GameManagerGame1.h"
#include "menus/PopupManager.h"
#include "platform/media/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Log.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(ItemMissionBoxWood, ItemMissionManager) {
    d.Field("missionBoxWood", &ItemMissionBoxWood::missionBoxWood);
    d.Field("id", &ItemMissionBoxWood::id);
    d.Field("isTut", &ItemMissionBoxWood::isTut);
    d.Field("isPick", &ItemMissionBoxWood::isPick);
    d.Op("EventAction", &ItemMissionBoxWood::EventAction);
}

namespace {

void SetColliders(eng::SceneObject& o, bool enabled) {
    for (auto* c : o.GetComponents<eng::Collider>())
        c->enabled = enabled;
}

} // namespace

void ItemMissionBoxWood::OnActivate() {
    ActionPick.Add(this, [this] { EventAction(); });
}

void ItemMissionBoxWood::OnDeactivate() {
    ActionPick.Remove(this);
}

void ItemMissionBoxWood::EventAction() {
    if (isTut) {
        PopupManager::InitPopupAt(MissionBoxWood::kPopupTutorial);
        return;
    }
    auto* mission = missionBoxWood.Get();
    if (!mission) {
        eng::Log::ErrorF("ItemMissionBoxWood on ", Object().Path(),
                         ": no mission (missionBoxWood); nothing happens");
        return;
    }
    // The inherited isItemPick tells a box from a spot.
    if (isItemPick)
        PickUp(*mission);
    else
        Place(*mission);
}

void ItemMissionBoxWood::PickUp(MissionBoxWood& mission) {
    auto* player = PlayerManager::ins;
    eng::SceneObject* hold = player ? player->posItemPickUp.Get() : nullptr;
    // Checked before anything changes, so a missing hold point leaves the counter, the list and
    // the hands as they were. It also covers a missing player, which makes the later uses of the
    // pointer valid.
    if (!hold) {
        eng::Log::ErrorF("ItemMissionBoxWood on ", Object().Path(),
                         ": no player hold point (PlayerManager.posItemPickUp)");
        return;
    }
    if (!player->canPick) {
        PopupManager::InitPopupAt(MissionBoxWood::kPopupHandsFull);
        return;
    }
    player->canPick = false;
    if (isPick) return;
    isPick = true;
    // Counts pick-ups; Place itself doesn't lower it.
    mission.countBox += 1;
    mission.woodPickUp.emplace_back(&Object());
    if (auto* game = GameManagerGame1::ins)
        GameManagerGame1::ShowCount(game->txtMissionBoxWood, mission.countBox, mission.finishMission);
    Object().SetParent(hold);
    // Zero offset and the identity rotation make the box sit exactly on the hold point; its size
    // is then set for carrying.
    GetTransform().SetLocalPose(eng::vec3(0), eng::quat(1, 0, 0, 0));
    GetTransform().SetLocalScale(eng::vec3(kCarriedScale));
    if (auto* sound = Object().GetComponent<eng::AudioSource>()) sound->Play();
    if (mission.countBox == 2) PopupManager::InitPopupAt(MissionBoxWood::kPopupSecondPick);
}

void ItemMissionBoxWood::Place(MissionBoxWood& mission) {
    if (mission.woodPickUp.empty()) {
        PopupManager::InitPopupAt(MissionBoxWood::kPopupEnterArea);
        return;
    }
    // Boxes and spots pair up by id: a spot with id 2 takes a carried box with id 2. If only id 1
    // is carried, nothing is found and the box stays in hand. Empty references in the list are
    // skipped.
    auto match = std::find_if(mission.woodPickUp.begin(), mission.woodPickUp.end(), [&](auto& carried) {
        auto* item = carried ? carried->template GetComponent<ItemMissionBoxWood>() : nullptr;
        return item && item->id == id;
    });
    if (match == mission.woodPickUp.end()) return;
    eng::SceneObject* anchor = Object().Child(0);
    if (!anchor) {
        eng::Log::ErrorF("ItemMissionBoxWood on ", Object().Path(),
                         ": rack spot has no child 0 to hold what is placed; nothing placed");
        return;
    }
    // Refers to the scene object, not to the list element, so it doesn't depend on the entry
    // erased below.
    eng::SceneObject& placed = **match;
    placed.SetParent(anchor);
    placed.GetTransform().SetLocalPose(eng::vec3(0), eng::quat(1, 0, 0, 0));
    placed.GetTransform().SetLocalScale(eng::vec3(1));
    // Without colliders the placed box no longer takes part in collisions at the spot.
    SetColliders(placed, false);
    placed.SetActive(true);
    mission.woodPickUp.erase(match);
    // Runs after the erase, so the mission checks a list that no longer holds this box.
    mission.CheckMission();
    // A spot takes one object.
    SetColliders(Object(), false);
    if (auto* player = PlayerManager::ins) player->canPick = true;
}
