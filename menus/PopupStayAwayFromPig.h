#pragma once
// The canteen pig's offer: a rewarded video freezes the pig for good.
#include "menus/PopupManager.h"

class PigsterCantin;

class PopupStayAwayFromPig : public PopupManager {
    FACILITY_DECLARE(PopupStayAwayFromPig)
  public:
    eng::Ref<PigsterCantin> pigsterCantin;

    // Video button: asks for a rewarded video; with the reward, freezes the pig and closes.
    void EventGetVideo();

  private:
    void GrantReward();
};
