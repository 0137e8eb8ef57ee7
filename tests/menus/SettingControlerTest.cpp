// Settings and pause: what each control applies and saves, the language ticks, the pause panel and
// its way home, and the controls hint of the play HUD.
#include "menus/SettingControler.h"
#include "menus/PanelGamePlay.h"
#include "missions/ColorSymbol.h"
#include "missions/MissionColor.h"
#include "tests/core/ChapterFixture.h"

namespace coretest {
namespace {

// Builds a chapter, puts a settings controller and its pause panel on top, then calls the handlers
// that the buttons and slider would call. The effects are read in three places: the indicator
// objects, the mute flags of the audio sources and the preference store. The order matters:
// preferences a test needs go into the store before StartAt, Play yields the chapter, and
// MakeSettings comes last because it takes that chapter's audio manager. The pause tests also
// watch the time scale, which follows a shared count of pause holders rather than the panel alone.
// The last test builds the play HUD panel instead and checks its hint against taps.
class SettingControlerTest : public ChapterFixture {
  protected:
    // A chapter with its settings and pause panel, after the frame of its first activations.
    SettingControler& MakeSettings(Chapter& c) {
        auto& sound = Object("SoundOn");
        auto& music = Object("MusicOn");
        auto& symbols = Object("SymbolsOn");
        auto& slider = Object("Slider").AddComponent<eng::Slider>();
        // The panel starts inactive, so a later check that it is active can only pass if
        // ActivePause showed it.
        auto& pause = Object("PopupPause", nullptr, false);
        // Two ticks stand for languages 0 and 1; the tick's position in the list is the language
        // index.
        std::vector<eng::Ref<eng::SceneObject>> ticks;
        for (int i = 0; i < 2; ++i)
            ticks.emplace_back(&Object("Tick" + std::to_string(i)));
        auto& s = Make<SettingControler>("Settings", [&](SettingControler& s) {
            s.audioManager = c.audio;
            s.settingSoundFx = &sound;
            s.settingMusic = &music;
            s.settingColorSymbol = &symbols;
            s.settingSensitivity = &slider;
            s.popupPause = &pause;
            s.allTickLanguage = ticks;
        });
        Frames(1);
        return s;
    }
    // Music is left out on purpose: it has its own setting, so the tests check audioMusic
    // separately to show that neither toggle reaches the other's sources.
    void ExpectEffectsMuted(AudioManager& a, bool muted) {
        EXPECT_EQ(a.audioSoundFx->mute, muted);
        EXPECT_EQ(a.audioMission->mute, muted);
        for (auto& e : a.allAudioExtra)
            EXPECT_EQ(e->mute, muted);
    }
};

TEST_F(SettingControlerTest, AFreshProfileShowsBothOnIndicatorsUnmutedAndTheSliderAtHalf) {
    StartAt(1, 0);
    auto& c = Play(1, 0);
    auto& s = MakeSettings(c);
    EXPECT_TRUE(s.settingSoundFx->ActiveSelf());
    EXPECT_TRUE(s.settingMusic->ActiveSelf());
    ExpectEffectsMuted(*c.audio, false);
    EXPECT_FALSE(c.audio->audioMusic->mute);
    EXPECT_FLOAT_EQ(s.settingSensitivity->Value(), 0.5f);
}

TEST_F(SettingControlerTest, SavedMutesReachTheSourcesWhenTheSceneStarts) {
    // The stored flags are inverted: 1 means muted and 0 or a missing key means on, which is why
    // the indicators are expected to be hidden here.
    eng::PrefsStore::Main().SetInt("SettingSound", 1);
    eng::PrefsStore::Main().SetInt("SettingMusic", 1);
    // 0.8 differs from the 0.5 of a fresh profile, so the slider can only show it by reading the
    // store.
    eng::PrefsStore::Main().SetFloat("SettingSensitivity", 0.8f);
    StartAt(1, 0);
    auto& c = Play(1, 0);
    auto& s = MakeSettings(c);
    EXPECT_FALSE(s.settingSoundFx->ActiveSelf());
    EXPECT_FALSE(s.settingMusic->ActiveSelf());
    ExpectEffectsMuted(*c.audio, true);
    EXPECT_TRUE(c.audio->audioMusic->mute);
    EXPECT_FLOAT_EQ(s.settingSensitivity->Value(), 0.8f);
}

TEST_F(SettingControlerTest, TheColourSymbolsAreOnByDefaultAndTheirToggleIsSavedAndShownAtOnce) {
    StartAt(2, 1);
    auto& c = Play(2, 1);
    auto& m = Make<MissionColor>("MissionColor", [](MissionColor& m) {
        // A single colour is enough: SetColor(0) below picks this entry, and its "R" is what the
        // label must show while symbols are on.
        DataColor red;
        red.symbol = "R";
        m.dataColors = {red};
    });
    auto& label = Object("Symbol").AddComponent<eng::Text3D>();
    auto& symbol = label.Object().AddComponent<ColorSymbol>();
    symbol.missionColor = &m;
    symbol.txtSymbol = &label;
    symbol.SetColor(0);
    auto& s = MakeSettings(c);
    EXPECT_TRUE(s.settingColorSymbol->ActiveSelf());
    EXPECT_EQ(label.text, "R");
    // Same inverted sense as the mutes: the toggle goes from 0 to 1, and 1 means hidden.
    s.SettingColorSymbol();
    EXPECT_EQ(Stored("SettingColorSymbol", 0), 1);
    EXPECT_FALSE(s.settingColorSymbol->ActiveSelf());
    EXPECT_EQ(label.text, "") << "hidden at once, without waiting for a colour change";
    // A later launch keeps the choice.
    InfoPlayer::SettingColorSymbol = 0;
    // The static still held 1 from the toggle, so it was set back to 0 first. Only a value read
    // from the store can now make IsShown false.
    InfoPlayer::LoadSaved();
    EXPECT_FALSE(ColorSymbol::IsShown());
    // Starts from the 1 that LoadSaved brought back, so this toggle stores 0 and the label gets
    // its "R" again.
    s.SettingColorSymbol();
    EXPECT_EQ(Stored("SettingColorSymbol", 0), 0);
    EXPECT_TRUE(s.settingColorSymbol->ActiveSelf());
    EXPECT_EQ(label.text, "R");
}

TEST_F(SettingControlerTest, TogglingSoundTwiceSavesZeroAndUnmutesAgain) {
    StartAt(1, 0);
    auto& c = Play(1, 0);
    auto& s = MakeSettings(c);
    s.SettingSoundFx();
    EXPECT_EQ(Stored("SettingSound", 0), 1);
    ExpectEffectsMuted(*c.audio, true);
    EXPECT_FALSE(c.audio->audioMusic->mute);
    EXPECT_FALSE(s.settingSoundFx->ActiveSelf());
    // The click was put on before the mute: the source holds it, muted.
    EXPECT_EQ(c.audio->audioSoundFx->clip, Clip("ClickUI"));
    s.SettingSoundFx();
    EXPECT_EQ(Stored("SettingSound", 0), 0);
    ExpectEffectsMuted(*c.audio, false);
    EXPECT_TRUE(s.settingSoundFx->ActiveSelf());
}

TEST_F(SettingControlerTest, AnyStoredNonZeroFlipsToOn) {
    // Any non-zero value counts as muted. The toggle must turn 7 into 0, not into another non-zero
    // number, or the music would stay muted.
    eng::PrefsStore::Main().SetInt("SettingMusic", 7);
    StartAt(1, 0);
    auto& c = Play(1, 0);
    auto& s = MakeSettings(c);
    EXPECT_TRUE(c.audio->audioMusic->mute);
    s.SettingMusic();
    // The fallback is 1 here, so a missing key would fail the check; only a written 0 passes.
    EXPECT_EQ(Stored("SettingMusic", 1), 0);
    EXPECT_FALSE(c.audio->audioMusic->mute);
    EXPECT_TRUE(s.settingMusic->ActiveSelf());
}

TEST_F(SettingControlerTest, TheSliderSavesEveryChangeAtOnce) {
    StartAt(1, 0);
    auto& c = Play(1, 0);
    auto& s = MakeSettings(c);
    // MakeSettings connects no slider event, so the test moves the value and then calls the
    // handler itself. The new 0.25 also differs from the 0.5 fallback used below, so a missing key
    // would show.
    s.settingSensitivity->SetValue(0.25f);
    s.SettingSensitivity();
    EXPECT_FLOAT_EQ(InfoPlayer::SettingSensitivity, 0.25f);
    EXPECT_FLOAT_EQ(eng::PrefsStore::Main().GetFloat("SettingSensitivity", 0.5f), 0.25f);
}

TEST_F(SettingControlerTest, LanguageSelection) {
    StartAt(1, 0);
    StartLocalisation();
    auto& c = Play(1, 0);
    auto& s = MakeSettings(c);
    auto& ticks = s.allTickLanguage;

    // The language already selected: nothing saved, no locale change, but the ticks move.
    ticks[0]->SetActive(false);
    // The ticks now contradict the selected language 0. Choosing 0 again must therefore put them
    // right even though it has nothing to save.
    ticks[1]->SetActive(true);
    s.SettingLanguage(0);
    EXPECT_FALSE(eng::PrefsStore::Main().HasKey("IdLanguage"));
    EXPECT_TRUE(ticks[0]->ActiveSelf());
    EXPECT_FALSE(ticks[1]->ActiveSelf());

    // A real change has to reach four places together: the store, the static in InfoPlayer, the
    // selected locale and the ticks.
    s.SettingLanguage(1);
    EXPECT_EQ(Stored("IdLanguage", 0), 1);
    EXPECT_EQ(InfoPlayer::IdLanguage, 1);
    EXPECT_EQ(eng::Localization::Get().SelectedIndex(), 1);
    EXPECT_TRUE(ticks[1]->ActiveSelf());
    EXPECT_FALSE(ticks[0]->ActiveSelf());

    // An index outside the list selects nothing, saves nothing, and leaves the ticks.
    s.SettingLanguage(5);
    // Everything still stands at language 1 from the step before; the refusal leaves only an error
    // in the log.
    EXPECT_EQ(Stored("IdLanguage", 0), 1);
    EXPECT_EQ(InfoPlayer::IdLanguage, 1);
    EXPECT_EQ(eng::Localization::Get().SelectedIndex(), 1);
    EXPECT_TRUE(ticks[1]->ActiveSelf());
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "language 5"));
}

TEST_F(SettingControlerTest, ASceneWithoutTicksStillChangesTheLanguage) {
    StartAt(1, 0);
    StartLocalisation();
    auto& c = Play(1, 0);
    auto& s = MakeSettings(c);
    // With no ticks there is no mark to move, yet the choice must still be saved.
    s.allTickLanguage.clear();
    s.SettingLanguage(1);
    EXPECT_EQ(Stored("IdLanguage", 0), 1);
}

TEST_F(SettingControlerTest, PauseAndContinue) {
    StartAt(1, 0);
    auto& c = Play(1, 0);
    auto& s = MakeSettings(c);
    s.ActivePause(true);
    EXPECT_TRUE(s.popupPause->ActiveSelf());
    EXPECT_EQ(TimeScale(), 0);
    EXPECT_EQ(c.audio->audioSoundFx->clip, Clip("ClickUI"));
    s.EventContinue();
    EXPECT_FALSE(s.popupPause->ActiveSelf());
    EXPECT_EQ(TimeScale(), 1);
}

TEST_F(SettingControlerTest, ClosingThePauseOverAnOpenPopupKeepsTheGamePaused) {
    StartAt(1, 0);
    auto& c = Play(1, 0);
    auto& s = MakeSettings(c);
    auto& popup = Object("Popup");
    // Pauses are counted per holder. The popup makes one and the pause panel two; EventContinue
    // brings the count back to one, so time stays at 0 until the popup lets go as well.
    PauseCounter::Hold(popup);
    s.ActivePause(true);
    s.EventContinue();
    EXPECT_EQ(TimeScale(), 0);
    PauseCounter::Release(popup);
    EXPECT_EQ(TimeScale(), 1);
}

TEST_F(SettingControlerTest, ThePauseCannotOpenUnderTheLoadingPanel) {
    StartAt(1, 0);
    auto& c = Play(1, 0);
    auto& s = MakeSettings(c);
    // Retry brings up the loading panel. A pause accepted now would stop time during the scene
    // change, so ActivePause must neither show its panel nor take a hold.
    c.endGame->EventRetry();
    s.ActivePause(true);
    EXPECT_FALSE(s.popupPause->ActiveSelf());
    EXPECT_EQ(TimeScale(), 1);
    FinishChange();
    EXPECT_EQ(loader->Released().back(), "Game1");
}

TEST_F(SettingControlerTest, HomeGoesToTheMenuWithAPacedInterstitial) {
    // Starting at mission index 1 rather than 0 makes the last check meaningful, since its
    // fallback is 0.
    StartAt(1, 1);
    auto& c = Play(1, 1);
    auto& s = MakeSettings(c);
    ads.interReady = true;
    s.ActivePause(true);
    // Leaving has to give up the pause hold first: the time scale is back at 1 and the panel
    // hidden while the menu scene is still being requested.
    s.EventHome();
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_FALSE(s.popupPause->ActiveSelf());
    EXPECT_TRUE(InfoPlayer::ins->isLoadingMenu);
    EXPECT_EQ(loader->requests.back()->scene, "MenuGame");
    EXPECT_TRUE(LoadingGame::ins->loading->ActiveSelf());
    EXPECT_EQ(ads.interShows, 1);
    EXPECT_EQ(analytics.Count("SHOW_INTER"), 1);
    EXPECT_FALSE(c.game->isShowInter);
    // The countdown reads 10 less the time of one frame, so a new interstitial has to wait for it.
    EXPECT_FLOAT_EQ(c.game->timeCountDown, 10 - world->Time().deltaTime);
    EXPECT_EQ(Stored("indexMissionPlayer", 0), 1);
}

TEST_F(SettingControlerTest, HomeDuringTheCooldownShowsNoInterstitial) {
    StartAt(1, 0);
    auto& c = Play(1, 0);
    auto& s = MakeSettings(c);
    ads.interReady = true;
    // Uses up the first interstitial and starts the cooldown. The ad is then marked ready again,
    // so only the cooldown can explain why the count stays at 1.
    c.game->RunEventCheckShowInter();
    ads.interReady = true;
    s.EventHome();
    EXPECT_EQ(ads.interShows, 1);
    EXPECT_EQ(loader->requests.back()->scene, "MenuGame");
}

TEST_F(SettingControlerTest, ThePausePanelGoingWithItsSceneLetsGoOfThePause) {
    StartAt(1, 0);
    auto& c = Play(1, 0);
    auto& s = MakeSettings(c);
    s.ActivePause(true);
    // The scene goes while the pause is held and no one presses continue. If the hold outlived its
    // panel, the count would stay at 1 and the next scene would start frozen.
    world->UnloadCurrentScene();
    EXPECT_EQ(PauseCounter::Count(), 0);
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_EQ(SettingControler::ins, nullptr);
}

TEST_F(SettingControlerTest, TheFirstTouchHidesTheControlsHint) {
    StartAt(1, 0);
    Play(1, 0);
    auto& overlay = Object("TutControl");
    auto& panel = Make<PanelGamePlay>("PanelGamePlay", [&](PanelGamePlay& p) { p.tutControl = &overlay; });
    // Three frames without a touch show that the hint does not go away by time alone.
    Frames(3);
    EXPECT_TRUE(overlay.ActiveSelf());
    input->TapPointer({100, 100});
    Frames(1);
    EXPECT_FALSE(overlay.ActiveSelf());
    EXPECT_TRUE(panel.IsTutControl());
    // Shown again by hand: if the panel still reacted to touches, the next tap would hide it and
    // the final check would fail.
    overlay.SetActive(true); // later touches do nothing more
    input->TapPointer({100, 100});
    Frames(1);
    EXPECT_TRUE(overlay.ActiveSelf());
}

} // namespace
} // namespace coretest
