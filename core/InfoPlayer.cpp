/*
 * Holds the profile and moves it between the saved store and static fields. OnCreate reads the
 * store, and the first activation then applies the saved language once localisation is ready. The
 * progress setters write the static and the store together, while bad stored values are corrected
 * or bypassed in memory and logged, leaving the store untouched.
 */
#include "core/InfoPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/media/Localization.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "platform/store/PrefsStore.h"

InfoPlayer* InfoPlayer::ins = nullptr;
int InfoPlayer::indexMissionPlayer = 0;
int InfoPlayer::indexChapterPlayer = 1;
int InfoPlayer::SettingSound = 0;
int InfoPlayer::SettingMusic = 0;
float InfoPlayer::SettingSensitivity = InfoPlayer::kDefaultSensitivity;
int InfoPlayer::SettingColorSymbol = 0;
int InfoPlayer::DronePlayer = 0;
int InfoPlayer::RemotePlayer = 0;
int InfoPlayer::IdLanguage = 0;
int InfoPlayer::RewardMissionFlycam = 0;
int InfoPlayer::RewardMissionPig = 0;

FACILITY_REGISTER(InfoPlayer, eng::Component) {
    d.Field("allChapter", &InfoPlayer::allChapter);
    d.Field("indexMissionPlayer", &InfoPlayer::indexMissionPlayer);
    d.Field("indexChapterPlayer", &InfoPlayer::indexChapterPlayer);
    d.Field("indexMissionNow", &InfoPlayer::indexMissionNow);
    d.Field("indexChapterNow", &InfoPlayer::indexChapterNow);
    d.Field("isRevive", &InfoPlayer::isRevive);
    d.Field("isFirstGame", &InfoPlayer::isFirstGame);
    d.Field("isLoadingMenu", &InfoPlayer::isLoadingMenu);
    d.Field("nameGame", &InfoPlayer::nameGame);
    d.Field("SettingSound", &InfoPlayer::SettingSound);
    d.Field("SettingMusic", &InfoPlayer::SettingMusic);
    d.Field("SettingSensitivity", &InfoPlayer::SettingSensitivity);
    d.Field("SettingColorSymbol", &InfoPlayer::SettingColorSymbol);
    d.Field("DronePlayer", &InfoPlayer::DronePlayer);
    d.Field("RemotePlayer", &InfoPlayer::RemotePlayer);
    d.Field("IdLanguage", &InfoPlayer::IdLanguage);
    d.Field("RewardMissionFlycam", &InfoPlayer::RewardMissionFlycam);
    d.Field("RewardMissionPig", &InfoPlayer::RewardMissionPig);
}

std::string InfoPlayer::TutActionKey(int chapter, int bubble) {
    return "TutAction" + std::to_string(chapter) + std::to_string(bubble);
}

std::string InfoPlayer::ShopVideoKey(std::string_view typeName, int id) {
    return std::string(typeName) + std::to_string(id);
}

void InfoPlayer::LoadSaved() {
    auto& store = eng::PrefsStore::Main();
    SettingSound = store.GetInt(kSettingSound, 0);
    SettingMusic = store.GetInt(kSettingMusic, 0);
    SettingColorSymbol = store.GetInt(kSettingColorSymbol, 0);
    SettingSensitivity = store.GetFloat(kSettingSensitivity, kDefaultSensitivity);
    // Catches infinities as well as NaN; finite values pass unchanged, whatever their size.
    if (!std::isfinite(SettingSensitivity)) {
        // A damaged value would freeze or spin the look camera; the store keeps it as it is.
        eng::Log::ErrorF("profile: stored \"", kSettingSensitivity, "\" is not a number; using ",
                         kDefaultSensitivity);
        SettingSensitivity = kDefaultSensitivity;
    }
    indexMissionPlayer = store.GetInt(kIndexMissionPlayer, 0);
    if (indexMissionPlayer < 0) {
        eng::Log::ErrorF("profile: stored \"", kIndexMissionPlayer, "\" is mission ", indexMissionPlayer,
                         ", below the first; continuing from mission 0");
        indexMissionPlayer = 0;
    }
    // Not range-checked here, because the limit allChapter belongs to an instance and this method
    // is static; CheckedChapter does the clamping.
    indexChapterPlayer = store.GetInt(kIndexChapterPlayer, 1);
    DronePlayer = store.GetInt(kDronePlayer, 0);
    RemotePlayer = store.GetInt(kRemotePlayer, 0);
    IdLanguage = store.GetInt(kIdLanguage, 0);

    // Flags already raised stay raised.
    if (indexChapterPlayer > 1) {
        // Chapter 2 raises both flags whatever the mission index. In chapter 1, mission index 1
        // raises only the drone flag and index 0 raises neither. Nothing here resets a flag to 0.
        RewardMissionFlycam = 1;
        RewardMissionPig = 1;
    } else if (indexMissionPlayer > 0) {
        RewardMissionFlycam = 1;
    }
}

void InfoPlayer::SaveIndexMissionPlayer(int value) {
    indexMissionPlayer = value;
    eng::PrefsStore::Main().SetInt(kIndexMissionPlayer, value);
}

void InfoPlayer::SaveIndexChapterPlayer(int value) {
    indexChapterPlayer = value;
    eng::PrefsStore::Main().SetInt(kIndexChapterPlayer, value);
}

int InfoPlayer::CheckedChapter(int chapter, std::string_view what) const {
    // Keeps the upper bound at 1 or more, since std::clamp requires its bounds in order. With
    // allChapter 2, chapter 5 becomes 2 and chapter 0 becomes 1; with allChapter 0, every chapter
    // becomes 1.
    int last = std::max(1, allChapter);
    int checked = std::clamp(chapter, 1, last);
    if (checked != chapter)
        eng::Log::ErrorF("profile: ", what, " is chapter ", chapter, ", outside 1..", last,
                         "; playing chapter ", checked);
    return checked;
}

std::string InfoPlayer::ChapterSceneName() const {
    // Uses the chapter being played, not the furthest one saved, so replaying chapter 1 gives
    // "Game1" even when chapter 2 has been reached.
    return "Game" + std::to_string(CheckedChapter(indexChapterNow, "the current play"));
}

void InfoPlayer::OnCreate() {
    // Only the first profile becomes the shared instance and survives scene loads. A later one
    // leaves ins alone, but still reloads the statics below.
    if (!ins) {
        ins = this;
        GetWorld().KeepAcrossLoads(Object());
    }
    LoadSaved();
}

void InfoPlayer::OnFirstActivate() {
    StartSequence(SelectSavedLocale());
}

eng::Sequence InfoPlayer::SelectSavedLocale() {
    // The locale list is read after this wait, because the index check depends on its final size.
    co_await eng::Localization::Get().WhenReady();
    auto& loc = eng::Localization::Get();
    int count = static_cast<int>(loc.AvailableLocales().size());
    // With 3 locales, indices 0 to 2 are accepted; with an empty list every index is refused.
    // IdLanguage itself keeps the stored number.
    if (IdLanguage < 0 || IdLanguage >= count) {
        eng::Log::ErrorF("profile: stored \"", kIdLanguage, "\" = ", IdLanguage, " is not one of the ", count,
                         " locales; keeping the default locale");
        co_return;
    }
    loc.SelectLocale(IdLanguage);
}

void InfoPlayer::OnDestroy() {
    // Destroying a later duplicate must not clear the pointer to the profile that was kept.
    if (ins == this) ins = nullptr;
}
