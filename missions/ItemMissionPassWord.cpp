/*
 * Connects a keypad's keys and its instruction paper to MissionPassWord: a key sends its text to
 * the mission, while the paper is copied onto the HUD without involving the puzzle's check.
 */
#include "missions/ItemMissionPassWord.h"

#include "core/MenuManager.h"
#include "missions/MissionPassWord.h"
#include "platform/runtime/Log.h"

FACILITY_REGISTER(ItemMissionPassWord, ItemMissionManager) {
    d.Field("key", &ItemMissionPassWord::key);
    d.Field("missionPassWord", &ItemMissionPassWord::missionPassWord);
    d.Op("EventPick", &ItemMissionPassWord::EventPick);
}

void ItemMissionPassWord::OnActivate() {
    ActionPick.Add(this, [this] { EventPick(); });
}

void ItemMissionPassWord::OnDeactivate() {
    ActionPick.Remove(this);
}

void ItemMissionPassWord::EventPick() {
    auto* mission = missionPassWord.Get();
    if (!mission) {
        eng::Log::ErrorF("ItemMissionPassWord on ", Object().Path(),
                         ": no keypad (missionPassWord); nothing happens");
        return;
    }
    // Anything not marked isItemPick is a key. Its whole string goes over in one call, so a key
    // may carry more than one character.
    if (!isItemPick) {
        mission->EventCheckMission(key);
        return;
    }
    if (!mission->instructionPaper) {
        eng::Log::ErrorF("ItemMissionPassWord on ", Object().Path(), ": the keypad ",
                         mission->Object().Path(), " has no instruction paper (instructionPaper)");
        return;
    }
    if (!MenuManager::ins) {
        eng::Log::ErrorF("ItemMissionPassWord on ", Object().Path(), ": no HUD to show the paper on");
        return;
    }
    // The mission's instructionPaper serves as the template and the HUD object as the target; each
    // pick creates a new copy.
    eng::Instantiate(mission->instructionPaper, MenuManager::ins->Object());
}
