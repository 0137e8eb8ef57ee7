#pragma once
// The drone-help offer: a rewarded video hands over one battery of the drone mission.
#include "menus/PopupManager.h"
#include "missions/MissionFlycam.h"

class PopupActiveTheDrone : public PopupManager {
    FACILITY_DECLARE(PopupActiveTheDrone)
  public:
    eng::Ref<MissionFlycam> missionPopup;

    // Video button: asks for a rewarded video; with the reward, counts a battery, takes one
    // remaining battery out of the level and closes.
    void EventGetVideo();

  private:
    void GrantReward();
};
