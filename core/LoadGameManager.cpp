/*
 * Drives the main menu through button handlers that first play the click cue and then act. Both
 * ways into play write the mission and chapter indices to InfoPlayer, and StartChapter then turns
 * them into a scene change. The three panel buttons share Switch, which keeps a sub-panel and the
 * main panel in opposite states.
 */
#include "core/LoadGameManager.h"

#include "core/AudioManager.h"
#include "core/InfoPlayer.h"
#include "core/LoadingGame.h"
#include "core/PauseCounter.h"
#include "core/SceneChange.h"
#include "menus/SettingControler.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

FACILITY_REGISTER(LoadGameManager, eng::Component) {
    d.Field("setting", &LoadGameManager::setting);
    d.Field("mainMenu", &LoadGameManager::mainMenu);
    d.Field("quitGame", &LoadGameManager::quitGame);
    d.Field("language", &LoadGameManager::language);
    d.Field("settingControler", &LoadGameManager::settingControler);
    d.Op("EventNewGame", &LoadGameManager::EventNewGame);
    d.Op("EventLoadGame", &LoadGameManager::EventLoadGame);
    d.Op("OpenSetting", &LoadGameManager::OpenSetting);
    d.Op("OpenSettingLanguage", &LoadGameManager::OpenSettingLanguage);
    d.Op("OpenQuit", &LoadGameManager::OpenQuit);
    d.Op("QuitGame", &LoadGameManager::QuitGame);
}

// ResumeIfFree first forgets holds of panels that were destroyed, then restores the time scale if
// none remains. HideLoading ends the scene change that led here; until then IsUnderWay makes both
// start buttons return early.
void LoadGameManager::OnFirstActivate() {
    PauseCounter::ResumeIfFree(GetWorld());
    if (InfoPlayer::ins && !InfoPlayer::ins->isFirstGame) InfoPlayer::ins->isFirstGame = true;
    if (LoadingGame::ins) LoadingGame::ins->HideLoading();
    if (settingControler) settingControler->SettingLanguage(InfoPlayer::IdLanguage);
}

void LoadGameManager::EventNewGame() {
    AudioManager::PlayCue(TypeSound::ClickUI);
    // Tested before the indices are written, so a click during a scene change cannot alter the
    // progress that change was started with.
    if (!InfoPlayer::ins || SceneChange::IsUnderWay()) return;
    InfoPlayer::ins->indexMissionNow = 0;
    InfoPlayer::ins->indexChapterNow = 1;
    StartChapter();
}

void LoadGameManager::EventLoadGame() {
    AudioManager::PlayCue(TypeSound::ClickUI);
    if (!InfoPlayer::ins || SceneChange::IsUnderWay()) return;
    InfoPlayer::ins->indexMissionNow = InfoPlayer::indexMissionPlayer;
    InfoPlayer::ins->indexChapterNow =
        InfoPlayer::ins->CheckedChapter(InfoPlayer::indexChapterPlayer, "the saved \"indexChapterPlayer\"");
    StartChapter();
}

// Callers must have checked InfoPlayer::ins and set the indices first, since ChapterSceneName is
// given no argument.
void LoadGameManager::StartChapter() {
    asyncOperation = SceneChange::Start(InfoPlayer::ins->ChapterSceneName());
}

// Each reference is tested on its own, so an unset one does not stop the other from switching.
void LoadGameManager::Switch(const eng::Ref<eng::SceneObject>& panel, bool active) {
    AudioManager::PlayCue(TypeSound::ClickUI);
    if (panel) panel->SetActive(active);
    if (mainMenu) mainMenu->SetActive(!active);
}

void LoadGameManager::OpenSetting(bool active) {
    Switch(setting, active);
}

void LoadGameManager::OpenSettingLanguage(bool active) {
    Switch(language, active);
}

void LoadGameManager::OpenQuit(bool active) {
    Switch(quitGame, active);
}

void LoadGameManager::QuitGame() {
    AudioManager::PlayCue(TypeSound::ClickUI);
    eng::App::RequestQuit();
}
