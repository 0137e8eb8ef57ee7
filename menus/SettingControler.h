#pragma once
// The settings panel (sound, music, colour symbols, look sensitivity, language) of the menu and chapter
// scenes, and in chapter scenes the pause panel (continue, home). Every change applies at once and is saved.
#include <vector>

#include "platform/content/Declaration.h"
#include "platform/media/Slider.h"

class AudioManager;

class SettingControler : public eng::Component {
    FACILITY_DECLARE(SettingControler)
  public:
    // The scene's settings controller; cleared when it is destroyed.
    static SettingControler* ins;

    eng::Ref<AudioManager> audioManager;
    // Shown while sound effects are on.
    eng::Ref<eng::SceneObject> settingSoundFx;
    // Shown while music is on.
    eng::Ref<eng::SceneObject> settingMusic;
    // Shown while the colour mission's symbols are on.
    eng::Ref<eng::SceneObject> settingColorSymbol;
    eng::Ref<eng::Slider> settingSensitivity;
    eng::Ref<eng::SceneObject> popupPause;
    // One tick mark per language entry, element i for locale index i; may be empty.
    std::vector<eng::Ref<eng::SceneObject>> allTickLanguage;

    // Sound toggle: flips and saves "SettingSound", then applies it.
    void SettingSoundFx();
    // Music toggle: flips and saves "SettingMusic", then applies it.
    void SettingMusic();
    // Colour-symbol toggle: flips and saves "SettingColorSymbol", then applies it.
    void SettingColorSymbol();
    // The slider's value-changed call: reads and saves "SettingSensitivity".
    void SettingSensitivity();
    // Selects locale `id` (saved as "IdLanguage" when it changes and exists) and moves the ticks.
    void SettingLanguage(int id);
    // Apply the saved values to the panel and the audio sources.
    void UpdateSoundFx();
    void UpdateMusic();
    void UpdateColorSymbol();
    void UpdateSensitivity();
    // Shows (true, pausing the game) or hides (false) the pause panel. Opening is ignored during a
    // scene change.
    void ActivePause(bool active);
    // Pause panel: back to play.
    void EventContinue();
    // Pause panel: back to the menu through the loading screen, with a paced interstitial.
    void EventHome();

    void OnCreate() override;
    void OnFirstActivate() override;
    void OnDestroy() override;
};
