/*
 * On a granted video, writes a count of 1 under store keys that ItemShop entries read when they
 * activate.
 */
#include "menus/GetRemote.h"

#include "core/InfoPlayer.h"
#include "platform/runtime/Log.h"
#include "platform/store/PrefsStore.h"

FACILITY_REGISTER(GetRemote, PopupManager) {
    d.Op("EventGetVideo", &GetRemote::EventGetVideo);
}

void GetRemote::EventGetVideo() {
    AskRewardedVideo([this] { GrantReward(); });
}

void GetRemote::GrantReward() {
    auto& store = eng::PrefsStore::Main();
    for (const char* kind : {"Drone", "Remote"}) {
        for (int id = 1; id <= kEntries; ++id) {
            std::string key = InfoPlayer::ShopVideoKey(kind, id);
            // Only a zero count qualifies: with Drone1 at 2 and Drone2 at 0, Drone2 becomes 1. The
            // break ends this kind's walk only.
            if (store.GetInt(key, 0) == 0) {
                store.SetInt(key, 1);
                break;
            }
        }
    }
    Object().SetActive(false);
}
