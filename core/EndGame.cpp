/*
 * Handles the buttons that end or restart a chapter. Each handler sets the mission to resume from,
 * then starts a scene load; a load already under way makes it return, so a second press changes
 * nothing.
 */
#include "core/EndGame.h"

#include "core/GameManager.h"
#include "core/InfoPlayer.h"
#include "core/SceneChange.h"
#include "monetisation/ManagerAds.h"
#include "platform/runtime/Log.h"

FACILITY_REGISTER(EndGame, eng::Component) {
    d.Op("EventRetry", &EndGame::EventRetry);
    d.Op("EventRevive", &EndGame::EventRevive);
    d.Op("EventEndGame", &EndGame::EventEndGame);
    d.Op("EventNoThankWin", &EndGame::EventNoThankWin);
}

void EndGame::EventRetry() {
    auto* profile = InfoPlayer::ins;
    if (!profile || SceneChange::IsUnderWay()) return;
    // The saved furthest point stays where it is: a retry is a replay, not a loss of progress.
    profile->indexMissionNow = 0;
    asyncOperation = SceneChange::Start(profile->ChapterSceneName());
}

// Leaves indexMissionNow as it is, so the reloaded chapter resumes at the current mission.
void EndGame::EventRevive() {
    if (!InfoPlayer::ins || !ManagerAds::ins || SceneChange::IsUnderWay()) return;
    ManagerAds::ins->ShowRewarded(this, [this](bool rewarded) {
        // The profile is checked again because the answer comes later, when it may be gone.
        if (!rewarded || !InfoPlayer::ins) return;
        asyncOperation = SceneChange::Start(InfoPlayer::ins->ChapterSceneName());
    });
}

void EndGame::EventEndGame() {
    auto* profile = InfoPlayer::ins;
    if (!profile || SceneChange::IsUnderWay()) return;
    profile->indexMissionNow = 0;
    // Giving up in an earlier chapter leaves the furthest chapter's progress alone.
    if (profile->indexChapterNow == InfoPlayer::indexChapterPlayer) InfoPlayer::SaveIndexMissionPlayer(0);
    ReturnToMenu();
}

void EndGame::EventNoThankWin() {
    if (SceneChange::IsUnderWay()) return;
    ReturnToMenu();
}

// The menu load is started before the interstitial is asked for.
void EndGame::ReturnToMenu() {
    asyncOperation = SceneChange::Start("MenuGame");
    if (GameManager::ins && GameManager::ins->isShowInter) GameManager::ins->RunEventCheckShowInter();
}
