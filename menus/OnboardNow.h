#pragma once
// The board-the-train offer: a rewarded video puts the player on the train at once.
#include "menus/PopupManager.h"

class ControlTrain;

class OnboardNow : public PopupManager {
    FACILITY_DECLARE(OnboardNow)
  public:
    // The train to board (content).
    eng::Ref<ControlTrain> controlTrain;

    // Video button: asks for a rewarded video; with the reward, boards the player and closes. Without
    // it the popup stays open.
    void EventGetVideo();

  private:
    void GrantReward();
};
