#pragma once
// The auto-inject offer of the colour mission: a rewarded video injects the next monster not yet
// injected, as if it had had the right potion and light.
#include "menus/PopupManager.h"

class MissionColor;

class AutoTiemMonster : public PopupManager {
    FACILITY_DECLARE(AutoTiemMonster)
  public:
    eng::Ref<MissionColor> missionColor;

    // Video button: asks for a rewarded video; with the reward, injects the next monster and closes.
    void EventGetVideo();

  private:
    void GrantReward();
};
