/*
 * Keeps a shop entry's unlock state, its look and the player's current choice in step. Activation
 * derives isOpen from a mission flag or the stored video count and then redraws; a press either
 * selects an open entry or asks for a video, whose grant raises the count, may open the entry and
 * selects it. Entries of one type share the selection in InfoPlayer and the mark in ShopManager,
 * through which a newly selected entry resets the look of the previous one. Select runs before
 * UpdateItem, because the redraw compares the entry's id with the current selection.
 */
#include "menus/ItemShop.h"

#include "core/InfoPlayer.h"
#include "monetisation/ManagerAds.h"
#include "platform/media/Localization.h"
#include "platform/runtime/Log.h"
#include "platform/services/Services.h"
#include "platform/store/PrefsStore.h"
#include "player/ControlFlycam.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(ItemShop, eng::Component) {
    d.Field("typeShop", &ItemShop::typeShop);
    d.Field("id", &ItemShop::id);
    d.Field("isOpen", &ItemShop::isOpen);
    d.Field("isRewardMission1", &ItemShop::isRewardMission1);
    d.Field("isRewardMission2", &ItemShop::isRewardMission2);
    d.Field("titleVideo", &ItemShop::titleVideo);
    d.Field("titleSelect", &ItemShop::titleSelect);
    d.Field("txtVideo", &ItemShop::txtVideo);
    d.Field("txtTitleSelect", &ItemShop::txtTitleSelect);
    d.Field("imgBgButton", &ItemShop::imgBgButton);
    d.Field("sprSelect", &ItemShop::sprSelect);
    d.Field("sprSelected", &ItemShop::sprSelected);
    d.Field("allVideoOpen", &ItemShop::allVideoOpen);
    d.Field("titleMission", &ItemShop::titleMission);
    d.Field("allVideoNow", &ItemShop::allVideoNow);
    d.Field("localizeStringEvent", &ItemShop::localizeStringEvent);
    d.Field("tableReference", &ItemShop::tableReference);
    d.Op("EventSelect", &ItemShop::EventSelect);
    d.Op("UpdateItem", &ItemShop::UpdateItem);
}

std::string ItemShop::VideoKey() const {
    return InfoPlayer::ShopVideoKey(typeShop == TypeShop::Drone ? "Drone" : "Remote", id);
}

void ItemShop::OnActivate() {
    Refresh();
}

void ItemShop::Refresh() {
    // isOpen is only raised here, so an entry set open in content stays open whatever the flag or
    // count says. If both mission switches are set, the first alone decides.
    if (isRewardMission1) {
        if (InfoPlayer::RewardMissionFlycam != 0) isOpen = true;
    } else if (isRewardMission2) {
        if (InfoPlayer::RewardMissionPig != 0) isOpen = true;
    } else {
        allVideoNow = eng::PrefsStore::Main().GetInt(VideoKey(), 0);
        // At or above: a count past the target (the target lowered in content) still unlocks.
        if (allVideoNow >= allVideoOpen) isOpen = true;
    }
    UpdateItem();
}

// Resets only the image and label of the other entry; the mark in ShopManager is left to the
// caller.
void ItemShop::MarkSelect(ItemShop& other) {
    if (other.imgBgButton) other.imgBgButton->sprite = other.sprSelect;
    if (other.localizeStringEvent) other.localizeStringEvent->SetEntry(other.tableReference, "Select");
}

void ItemShop::UpdateItem() {
    int selected = typeShop == TypeShop::Remote ? InfoPlayer::RemotePlayer : InfoPlayer::DronePlayer;
    if (txtVideo) {
        std::string text = eng::Localization::Get().Get(kTable, "Videos");
        // Each mark is replaced once, if the translated text contains it; the 3 is the length of a
        // mark. With 1 of 2 videos watched, "{0}/{1}" becomes "1/2".
        for (auto [mark, value] : {std::pair{"{0}", allVideoNow}, std::pair{"{1}", allVideoOpen}})
            if (auto at = text.find(mark); at != std::string::npos)
                text.replace(at, 3, std::to_string(value));
        txtVideo->SetText(text);
    }
    if (isOpen) {
        if (titleVideo) titleVideo->SetActive(false);
        if (titleSelect) titleSelect->SetActive(true);
        if (id == selected) {
            if (auto* shop = ShopManager::ins) {
                // The previous entry is repainted before this one takes the mark, so two entries
                // of a type do not both look selected. An entry that already holds the mark is
                // left out, as it is painted selected just below.
                if (auto* marked = shop->Marked(typeShop); marked && marked != this) MarkSelect(*marked);
                shop->SetMarked(typeShop, this);
            }
            if (imgBgButton) imgBgButton->sprite = sprSelected;
            if (localizeStringEvent) localizeStringEvent->SetEntry(tableReference, "Selected");
        }
        if (IsMissionReward()) {
            // Undoes the hiding done while the entry was locked; without it the unlocked entry
            // would have no button to press.
            if (imgBgButton) imgBgButton->Object().SetActive(true);
            if (titleMission) titleMission->SetActive(false);
        }
    } else {
        if (titleVideo) titleVideo->SetActive(true);
        if (titleSelect) titleSelect->SetActive(false);
        if (IsMissionReward()) {
            // A mission entry cannot be pressed until its mission is done.
            if (imgBgButton) imgBgButton->Object().SetActive(false);
            if (titleMission) titleMission->SetActive(true);
        }
    }
}

void ItemShop::Select() {
    auto& store = eng::PrefsStore::Main();
    if (typeShop == TypeShop::Remote) {
        // The choice goes to the live value and to the store first, so it is kept even when there
        // is no player in the scene to reload a model for.
        InfoPlayer::RemotePlayer = id;
        store.SetInt(InfoPlayer::kRemotePlayer, id);
        if (PlayerManager::ins) PlayerManager::ins->LoadRemote();
    } else {
        InfoPlayer::DronePlayer = id;
        store.SetInt(InfoPlayer::kDronePlayer, id);
        if (PlayerManager::ins && PlayerManager::ins->eventControlFlycam)
            PlayerManager::ins->eventControlFlycam->LoadFlyCam();
    }
    // The entry marked before no longer holds the selection, whether or not this one is unlocked yet.
    if (auto* shop = ShopManager::ins) {
        if (auto* marked = shop->Marked(typeShop); marked && marked != this) {
            MarkSelect(*marked);
            // The type now has no marked entry until UpdateItem runs on an open entry whose id is
            // the selection.
            shop->SetMarked(typeShop, nullptr);
        }
    }
}

void ItemShop::EventSelect() {
    if (isOpen) {
        Select();
        UpdateItem();
        return;
    }
    if (IsMissionReward()) return; // its button is hidden while locked
    if (!ManagerAds::ins) {
        eng::Log::ErrorF("ItemShop on ", Object().Path(), ": no ad manager; the video cannot be offered");
        return;
    }
    ManagerAds::ins->ShowRewarded(this, [this](bool rewarded) {
        if (!rewarded) return;
        // Only a granted video counts. With a target of 3 and a count of 2, the grant stores 3 and
        // opens the entry; the count is saved at each step, so progress survives closing the shop.
        ++allVideoNow;
        eng::PrefsStore::Main().SetInt(VideoKey(), allVideoNow);
        if (allVideoNow >= allVideoOpen) isOpen = true;
        Select();
        UpdateItem();
        eng::Services::Analytics().LogEvent(typeShop == TypeShop::Remote ? "BUY_Remote" : "BUY_DRONE");
    });
}
