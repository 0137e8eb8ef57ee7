#pragma once
// The chapter controller of a chapter scene ("Game1", "Game2"), base of the two chapters' own
// controllers: the play flags, the ordered missions, the offer popups, the start-of-chapter replay,
// the progress event, the move to the next chapter, and the interstitial pacing at breaks.
#include <functional>
#include <string>
#include <vector>

#include "core/HeldSceneLoad.h"
#include "core/MissionManager.h"
#include "platform/content/Declaration.h"
#include "platform/media/Image.h"
#include "platform/media/Text.h"
#include "platform/runtime/Event.h"

class GameManager : public eng::Component {
    FACILITY_DECLARE(GameManager)
  public:
    // The loaded chapter's controller; cleared when it is destroyed.
    static GameManager* ins;

    // Seconds after creation before the chapter start hides the loading panel and replays.
    static constexpr float kStartDelay = 0.5f;

    // True while the chapter is played; false after a death or the chapter's end, for good.
    bool isGamePlay = false;
    // The player holds the chapter's key card.
    bool isKeyCard = false;
    // The drone can be used in this chapter.
    bool isFlycam = false;
    // The chapter-end action (chapter 1 adds its end sequence; the train crash invokes it).
    eng::ActionList actionEndGame;
    // The chapter's missions in play order; mission index i is element i (content).
    std::vector<eng::Ref<MissionManager>> missionManagers;
    // Parent of the chapter's offer popups, addressed by child index (content).
    eng::Ref<eng::SceneObject> popupManager;
    bool isEndGame = false;
    eng::Ref<eng::Text> txtTime;
    eng::Ref<eng::SceneObject> loadingAds;
    // Seconds left of the interstitial cooldown.
    float timeCountDown = 0;
    bool isPopupInter = false;
    // A break may show an interstitial; false while the cooldown runs.
    bool isShowInter = true;

    // The start-of-chapter replay: finished missions replayed, the player at the current mission's
    // revive point, the first hint, the progress event. Run by the chapter start only.
    void LoadGame();
    // Ends the chapter: the next chapter loads behind the loading screen, or after the last chapter
    // the win panel shows.
    void NextChaptter();
    // A break: shows an interstitial if one is ready and starts the cooldown. Callers test isShowInter.
    void RunEventCheckShowInter();

    // The progress rule of a finished mission: the saved furthest mission advances only when the play
    // stands exactly at the saved furthest point; then the current mission advances and the progress
    // event of the new one is logged. The mission loads its next hint itself. True when the saved
    // furthest mission advanced (a first finish, not a replay).
    static bool FinishMissionProgress();
    // A death (a creature's kill, a trap, a fall) may start: the chapter is in play and its end has not
    // begun (the end's wait and fade leave isGamePlay set).
    static bool CanStartDeath();
    // Logs "MAP_cc_mm_START" for the current chapter and mission (mission number = index + 1).
    static void LogProgressEvent();
    // "MAP_" + chapter (two digits) + "_" + (missionIndex + 1) (two digits) + "_START".
    static std::string ProgressEventName(int chapter, int missionIndex);

    void OnCreate() override;
    void OnDestroy() override;

  protected:
    // Waits 0.5 s, hides the loading panel and runs LoadGame.
    eng::Sequence StartGame();
    // The interstitial cooldown: isShowInter false for timeShowAds seconds of game time.
    eng::Sequence CheckShowInter();
    // The chapter end's fade: shows `fade` and takes its alpha to 1 over `seconds`, then calls `then`
    // (at once, with an error, when the scene gave no image).
    void FadeToBlackThen(eng::Image* fade, float seconds, std::function<void()> then);

  private:
    void PlacePlayer(const MissionManager& mission);

    HeldSceneLoad asyncOperation;
};
