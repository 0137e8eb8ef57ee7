#pragma once
// The buttons of a chapter's lose and win panels: retry the chapter, revive at the current mission
// after a rewarded video, give up to the menu, or leave the win panel for the menu. Each way on
// reloads a scene through the loading screen.
#include "core/HeldSceneLoad.h"
#include "platform/content/Declaration.h"

class EndGame : public eng::Component {
    FACILITY_DECLARE(EndGame)
  public:
    // Restarts the current chapter from mission 0.
    void EventRetry();
    // Offers a rewarded video; with the reward, restarts the chapter at the current mission.
    void EventRevive();
    // Gives up: resets the furthest chapter's mission progress and returns to the menu.
    void EventEndGame();
    // Returns to the menu from the win panel.
    void EventNoThankWin();

  private:
    void ReturnToMenu();

    HeldSceneLoad asyncOperation;
};
