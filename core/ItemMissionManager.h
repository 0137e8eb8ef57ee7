#pragma once
// The base of every item the look ray can pick or use: whether it is taken into the hand, and what a
// press of the pick button does while the ray rests on it. Items add their handler to ActionPick
// when activated and remove it when deactivated, so an inactive item never reacts.
#include "platform/content/Declaration.h"
#include "platform/runtime/Event.h"

class ItemMissionManager : public eng::Component {
    FACILITY_DECLARE(ItemMissionManager)
  public:
    // True for an item taken into the hand (battery, disk, box); false for a place or device used in place.
    bool isItemPick = false;
    // Runs when the player presses the pick button while the look ray rests on this item.
    eng::ActionList ActionPick;
};
