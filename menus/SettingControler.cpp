/*
 * Applies the player's settings to the scene and drives the pause panel. The sound, music and
 * colour-symbol toggles share one path: flip the value in InfoPlayer, write it to the store, then
 * run the matching Update method, which reads the value back and applies it. The first activation
 * runs the same Update methods, so a new scene starts with the current values. The pause is held
 * in PauseCounter under popupPause, so a Hold made on opening needs its Release on closing, on
 * going home or on destruction.
 */
#include "menus/SettingControler.h"

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/InfoPlayer.h"
#include "core/PauseCounter.h"
#include "core/SceneChange.h"
#include "missions/ColorSymbol.h"
#include "platform/media/Localization.h"
#include "platform/runtime/Log.h"
#include "platform/store/PrefsStore.h"

SettingControler* SettingControler::ins = nullptr;

FACILITY_REGISTER(SettingControler, eng::Component) {
    d.Field("audioManager", &SettingControler::audioManager);
    d.Field("settingSoundFx", &SettingControler::settingSoundFx);
    d.Field("settingMusic", &SettingControler::settingMusic);
    d.Field("settingColorSymbol", &SettingControler::settingColorSymbol);
    d.Field("settingSensitivity", &SettingControler::settingSensitivity);
    d.Field("popupPause", &SettingControler::popupPause);
    d.Field("allTickLanguage", &SettingControler::allTickLanguage);
    d.Op("SettingSoundFx", &SettingControler::SettingSoundFx);
    d.Op("SettingMusic", &SettingControler::SettingMusic);
    d.Op("SettingColorSymbol", &SettingControler::SettingColorSymbol);
    d.Op("SettingSensitivity", &SettingControler::SettingSensitivity);
    d.Op("SettingLanguage", &SettingControler::SettingLanguage);
    d.Op("UpdateSoundFx", &SettingControler::UpdateSoundFx);
    d.Op("UpdateMusic", &SettingControler::UpdateMusic);
    d.Op("UpdateColorSymbol", &SettingControler::UpdateColorSymbol);
    d.Op("UpdateSensitivity", &SettingControler::UpdateSensitivity);
    d.Op("ActivePause", &SettingControler::ActivePause);
    d.Op("EventContinue", &SettingControler::EventContinue);
    d.Op("EventHome", &SettingControler::EventHome);
}

namespace {

void Click(const eng::Ref<AudioManager>& audio) {
    if (audio) audio->PlaySoundFx(TypeSound::ClickUI);
}

void Mute(const eng::Ref<eng::AudioSource>& source, bool mute) {
    if (source) source->mute = mute;
}

} // namespace

void SettingControler::OnCreate() {
    ins = this;
}

void SettingControler::OnFirstActivate() {
    UpdateSoundFx();
    UpdateMusic();
    UpdateColorSymbol();
    UpdateSensitivity();
}

void SettingControler::OnDestroy() {
    // A pause panel that goes with its scene must not leave the next scene paused.
    if (popupPause && PauseCounter::IsHeld(*popupPause))
        PauseCounter::Release(*popupPause);
    else
        PauseCounter::Refresh();
    // Another controller may have taken over ins by now, for example if the next scene's was
    // created first; its pointer must survive.
    if (ins == this) ins = nullptr;
}

void SettingControler::UpdateSoundFx() {
    // The setting is stored inverted: 0 means on. After a flip from 0 to 1, on is false, the
    // panel's object is hidden and the sources are muted.
    bool on = InfoPlayer::SettingSound == 0;
    if (settingSoundFx) settingSoundFx->SetActive(on);
    // The panel is updated before this check, so it shows the right state even without an audio
    // manager.
    if (!audioManager) return;
    Mute(audioManager->audioSoundFx, !on);
    Mute(audioManager->audioMission, !on);
    for (auto& extra : audioManager->allAudioExtra)
        Mute(extra, !on);
}

void SettingControler::UpdateMusic() {
    bool on = InfoPlayer::SettingMusic == 0;
    if (settingMusic) settingMusic->SetActive(on);
    if (audioManager) Mute(audioManager->audioMusic, !on);
}

void SettingControler::UpdateColorSymbol() {
    if (settingColorSymbol) settingColorSymbol->SetActive(ColorSymbol::IsShown());
    ColorSymbol::RefreshAll(GetWorld());
}

void SettingControler::UpdateSensitivity() {
    if (settingSensitivity) settingSensitivity->SetValue(InfoPlayer::SettingSensitivity);
}

void SettingControler::SettingSoundFx() {
    Click(audioManager);
    // Any value other than 0 counts as off and flips back to 0, so the stored value is 0 or 1
    // after a press.
    InfoPlayer::SettingSound = InfoPlayer::SettingSound == 0 ? 1 : 0;
    eng::PrefsStore::Main().SetInt(InfoPlayer::kSettingSound, InfoPlayer::SettingSound);
    UpdateSoundFx();
}

void SettingControler::SettingMusic() {
    Click(audioManager);
    InfoPlayer::SettingMusic = InfoPlayer::SettingMusic == 0 ? 1 : 0;
    eng::PrefsStore::Main().SetInt(InfoPlayer::kSettingMusic, InfoPlayer::SettingMusic);
    UpdateMusic();
}

void SettingControler::SettingColorSymbol() {
    Click(audioManager);
    InfoPlayer::SettingColorSymbol = InfoPlayer::SettingColorSymbol == 0 ? 1 : 0;
    eng::PrefsStore::Main().SetInt(InfoPlayer::kSettingColorSymbol, InfoPlayer::SettingColorSymbol);
    UpdateColorSymbol();
}

void SettingControler::SettingSensitivity() {
    // The new value comes from the slider itself, so without one there is nothing to save and the
    // old sensitivity stays.
    if (!settingSensitivity) return;
    InfoPlayer::SettingSensitivity = settingSensitivity->Value();
    eng::PrefsStore::Main().SetFloat(InfoPlayer::kSettingSensitivity, InfoPlayer::SettingSensitivity);
}

void SettingControler::SettingLanguage(int id) {
    // Choosing the current language skips the locale change and the save but still sets the ticks.
    // A new id is checked first: with 4 locales, 0 to 3 pass, while -1 or 4 is logged and leaves
    // language and ticks alone.
    if (id != InfoPlayer::IdLanguage) {
        auto& loc = eng::Localization::Get();
        int count = static_cast<int>(loc.AvailableLocales().size());
        if (id < 0 || id >= count) {
            eng::Log::ErrorF("SettingControler on ", Object().Path(), ": language ", id,
                             " is not one of the ", count, " locales; nothing changed");
            return;
        }
        InfoPlayer::IdLanguage = id;
        loc.SelectLocale(id);
        eng::PrefsStore::Main().SetInt(InfoPlayer::kIdLanguage, id);
    }
    for (size_t i = 0; i < allTickLanguage.size(); ++i)
        if (allTickLanguage[i]) allTickLanguage[i]->SetActive(static_cast<int>(i) == id);
}

void SettingControler::ActivePause(bool active) {
    // Only opening is refused during a scene change; closing goes through, so a pause that is held
    // can still be let go.
    if (active && SceneChange::IsUnderWay()) return;
    Click(audioManager);
    if (!popupPause) {
        eng::Log::ErrorF("SettingControler on ", Object().Path(), ": no pause panel (popupPause)");
        return;
    }
    // Hold and Release name the panel as the holder, and OnDestroy asks about the same object to
    // learn whether a pause is still open.
    popupPause->SetActive(active);
    if (active)
        PauseCounter::Hold(*popupPause);
    else
        PauseCounter::Release(*popupPause);
}

void SettingControler::EventContinue() {
    ActivePause(false);
}

void SettingControler::EventHome() {
    // A second press while the change is running ends here, so the menu is not started twice.
    if (SceneChange::IsUnderWay()) return;
    // The pause has to go before the loading screen starts, because its bar would stand still at
    // time scale 0.
    ActivePause(false);
    Click(audioManager);
    // Set before Start, so the flag is already true when the scene change begins.
    if (InfoPlayer::ins) InfoPlayer::ins->isLoadingMenu = true;
    SceneChange::Start("MenuGame");
    if (GameManager::ins && GameManager::ins->isShowInter) GameManager::ins->RunEventCheckShowInter();
}
