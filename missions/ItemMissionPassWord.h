#pragma once
// A usable piece of a keypad puzzle: a key (types its character) or the instruction paper (shows a
// copy of the paper on the HUD).
#include <string>

#include "core/ItemMissionManager.h"

class MissionPassWord;

class ItemMissionPassWord : public ItemMissionManager {
    FACILITY_DECLARE(ItemMissionPassWord)
  public:
    // The character(s) this key types (content).
    std::string key;
    eng::Ref<MissionPassWord> missionPassWord;

    // The pick: a key types, the paper (isItemPick) shows its copy.
    void EventPick();

    void OnActivate() override;
    void OnDeactivate() override;
};
