#pragma once
// A usable object of the box area: a box or duck (isItemPick, carried to its spot), a rack spot
// (takes the carried object with its own pairing number onto its child 0), or a tutorial object.
#include "core/ItemMissionManager.h"
#include "missions/MissionBoxWood.h"

class ItemMissionBoxWood : public ItemMissionManager {
    FACILITY_DECLARE(ItemMissionBoxWood)
  public:
    // Local scale of a carried box or duck.
    static constexpr float kCarriedScale = 2;

    eng::Ref<MissionBoxWood> missionBoxWood;
    // Pairing number: a box or duck goes to the rack spot with the same id.
    int id = 0;
    // A tutorial object: using it only opens its popup.
    bool isTut = false;
    // This box or duck has been picked up.
    bool isPick = false;

    // The pick: a box or duck is picked up, a rack spot takes its carried object. Also called by the
    // duck offer for every duck.
    void EventAction();

    void OnActivate() override;
    void OnDeactivate() override;

  private:
    void PickUp(MissionBoxWood& mission);
    void Place(MissionBoxWood& mission);
};
