/*
 * Runs one chapter: it restores the state on entry, records mission progress, moves on to the next
 * chapter and paces interstitial ads. InfoPlayer holds two positions, the chapter and mission
 * being played and the furthest ones saved, and replaying an earlier chapter leaves the saved pair
 * alone. On creation a delayed sequence hides the loading screen and calls LoadGame, which brings
 * the scene to the current mission. Later calls to FinishMissionProgress and NextChaptter move
 * that position on.
 */
#include "core/GameManager.h"

#include <algorithm>
#include <cstdio>

#include "core/AudioManager.h"
#include "core/HintManager.h"
#include "core/InfoPlayer.h"
#include "core/LoadingGame.h"
#include "core/MenuManager.h"
#include "core/PauseCounter.h"
#include "core/PlayerHandle.h"
#include "core/SceneChange.h"
#include "monetisation/ManagerAds.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Tween.h"
#include "platform/runtime/World.h"
#include "platform/services/Services.h"

GameManager* GameManager::ins = nullptr;

FACILITY_REGISTER(GameManager, eng::Component) {
    d.Field("isGamePlay", &GameManager::isGamePlay);
    d.Field("isKeyCard", &GameManager::isKeyCard);
    d.Field("isFlycam", &GameManager::isFlycam);
    d.Field("missionManagers", &GameManager::missionManagers);
    d.Field("popupManager", &GameManager::popupManager);
    d.Field("isEndGame", &GameManager::isEndGame);
    d.Field("txtTime", &GameManager::txtTime);
    d.Field("loadingAds", &GameManager::loadingAds);
    d.Field("timeCountDown", &GameManager::timeCountDown);
    d.Field("isPopupInter", &GameManager::isPopupInter);
    d.Field("isShowInter", &GameManager::isShowInter);
    d.Op("NextChaptter", &GameManager::NextChaptter);
    d.Op("RunEventCheckShowInter", &GameManager::RunEventCheckShowInter);
}

void GameManager::OnCreate() {
    ins = this;
    isGamePlay = true;
    // A pause left behind by the scene before must not hold this chapter's start.
    PauseCounter::ResumeIfFree(GetWorld());
    StartSequence(StartGame());
}

// Leaves ins alone if a newer manager has already replaced this one.
void GameManager::OnDestroy() {
    if (ins == this) ins = nullptr;
}

eng::Sequence GameManager::StartGame() {
    co_await eng::WaitSeconds(kStartDelay);
    if (LoadingGame::ins) LoadingGame::ins->HideLoading();
    LoadGame();
}

// Rebuilds the chapter's state by invoking the finish action of each mission already done. With
// indexMissionNow 3 and 5 missions, it invokes 0, 1 and 2, then stands the player at the revive
// point of mission 3. Empty slots are logged and skipped.
void GameManager::LoadGame() {
    if (!InfoPlayer::ins) {
        eng::Log::ErrorF("GameManager on ", Object().Path(), ": no profile; nothing replayed");
        return;
    }
    const int n = InfoPlayer::ins->indexMissionNow;
    const int count = static_cast<int>(missionManagers.size());
    if (n > 0 && n >= count)
        eng::Log::ErrorF("GameManager on ", Object().Path(), ": mission ", n, " is past the chapter's ",
                         count, " missions; replaying them all and standing at the last revive point");

    for (int i = 0; i < std::min(n, count); ++i) {
        if (auto* mission = missionManagers[i].Get())
            mission->ActionFinishMission.Invoke();
        else
            eng::Log::ErrorF("GameManager on ", Object().Path(), ": missionManagers[", i, "] is empty");
    }

    // Past the end, the index is held to the last mission: 7 of 5 gives 4. At mission 0 the player
    // stays where the scene put it.
    if (n > 0 && count > 0) {
        int at = std::min(n, count - 1);
        if (auto* mission = missionManagers[at].Get())
            PlacePlayer(*mission);
        else
            eng::Log::ErrorF("GameManager on ", Object().Path(), ": missionManagers[", at, "] is empty");
    }

    // Hints are loaded just for a start from mission 0, and just in chapters 1 and 2.
    if (n == 0 && HintManager::ins) {
        int chapter = InfoPlayer::ins->indexChapterNow;
        if (chapter == 2)
            HintManager::ins->LoadHint("Miss_4");
        else if (chapter == 1)
            HintManager::ins->LoadHint("Miss_1-1");
    }
    LogProgressEvent();
}

void GameManager::PlacePlayer(const MissionManager& mission) {
    if (!mission.posRevive) {
        eng::Log::ErrorF("GameManager: mission ", mission.Object().Path(),
                         " has no revive point (posRevive)");
        return;
    }
    auto* player = PlayerHandle::Current();
    if (!player) {
        eng::Log::ErrorF("GameManager on ", Object().Path(), ": no player to stand at the revive point");
        return;
    }
    // Raises the point by half the body's height, so a 1.8 m body is placed 0.9 m above the revive
    // point.
    eng::vec3 at = mission.posRevive->GetTransform().Position();
    at.y += player->BodyHeight() * 0.5f;
    player->PlaceBody(at);
}

// Before the last chapter this loads the next one; in the last it shows the win panel and plays
// the win cue, changing no progress.
void GameManager::NextChaptter() {
    auto* profile = InfoPlayer::ins;
    if (!profile) {
        eng::Log::ErrorF("GameManager on ", Object().Path(), ": no profile; the chapter cannot end");
        return;
    }
    if (profile->indexChapterNow < profile->allChapter) {
        // A second chapter end while the next chapter loads must not advance twice.
        if (SceneChange::IsUnderWay()) return;
        profile->indexMissionNow = 0;
        // Must be compared before indexChapterNow goes up below. When an earlier chapter is
        // replayed, the saved progress and the reward are left untouched.
        if (profile->indexChapterNow == InfoPlayer::indexChapterPlayer) {
            InfoPlayer::SaveIndexChapterPlayer(profile->indexChapterNow + 1);
            InfoPlayer::SaveIndexMissionPlayer(0);
            InfoPlayer::RewardMissionPig = 1;
        }
        profile->indexChapterNow += 1;
        asyncOperation = SceneChange::Start(profile->ChapterSceneName());
        return;
    }
    if (MenuManager::ins && MenuManager::ins->panelWin) MenuManager::ins->panelWin->SetActive(true);
    AudioManager::PlayCue(TypeSound::Win);
}

// Static and tolerant of a missing manager: with none, the answer is no.
bool GameManager::CanStartDeath() {
    return ins && ins->isGamePlay && !ins->isEndGame;
}

// Returns whether the finished mission was the furthest one. Both positions are compared before
// either moves: with chapter 1, mission 4 saved, finishing mission 2 of chapter 1 steps the
// current mission to 3, saves nothing and returns false.
bool GameManager::FinishMissionProgress() {
    auto* profile = InfoPlayer::ins;
    if (!profile) return false;
    bool furthest = InfoPlayer::indexChapterPlayer == profile->indexChapterNow &&
                    InfoPlayer::indexMissionPlayer == profile->indexMissionNow;
    if (furthest) InfoPlayer::SaveIndexMissionPlayer(InfoPlayer::indexMissionPlayer + 1);
    profile->indexMissionNow += 1;
    LogProgressEvent();
    return furthest;
}

// The mission index counts from 0 but the name counts from 1: chapter 2, index 0 gives
// MAP_02_01_START. Two digits is a minimum width, so larger numbers are not cut.
std::string GameManager::ProgressEventName(int chapter, int missionIndex) {
    char name[64];
    std::snprintf(name, sizeof name, "MAP_%02d_%02d_START", chapter, missionIndex + 1);
    return name;
}

void GameManager::LogProgressEvent() {
    if (!InfoPlayer::ins) return;
    eng::Services::Analytics().LogEvent(
        ProgressEventName(InfoPlayer::ins->indexChapterNow, InfoPlayer::ins->indexMissionNow));
}

// Shows an ad if the waiting time is over and one is ready, then starts the next wait. An ad that
// is not ready leaves isShowInter set, so the next call can try again.
void GameManager::RunEventCheckShowInter() {
    auto* ads = ManagerAds::ins;
    if (!isShowInter || !ads || !ads->IsInterstitialReady()) return;
    ads->ShowInterstitial();
    StartSequence(CheckShowInter());
}

// Holds isShowInter false while timeCountDown runs down by each frame's time, which blocks
// RunEventCheckShowInter until it reaches 0. Without an ads manager the wait is 10 seconds.
eng::Sequence GameManager::CheckShowInter() {
    isShowInter = false;
    timeCountDown = ManagerAds::ins ? ManagerAds::ins->timeShowAds : 10.0f;
    for (;;) {
        timeCountDown -= GetWorld().Time().deltaTime;
        if (timeCountDown <= 0) {
            isShowInter = true;
            co_return;
        }
        co_await eng::NextFrame();
    }
}

// Calls then once the image's alpha has reached 1, or at once when there is no image, so the
// caller's next step does not depend on the fade being set up.
void GameManager::FadeToBlackThen(eng::Image* fade, float seconds, std::function<void()> then) {
    if (!fade) {
        eng::Log::ErrorF("GameManager on ", Object().Path(),
                         ": no fade image (fadeEndGame); ending without it");
        then();
        return;
    }
    fade->Object().SetActive(true);
    // The tween's functions hold this reference and test it at each use, so an image destroyed
    // during the fade reads as fully opaque and is not written to.
    eng::Ref<eng::Image> image(fade);
    eng::TweenFloat(
        fade->Object(), [image] { return image ? image->Alpha() : 1.0f; },
        [image](float a) {
            if (image) image->SetAlpha(a);
        },
        1.0f, seconds)
        .OnComplete(std::move(then));
}
