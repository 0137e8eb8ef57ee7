#pragma once
// The remote-offer popup: a rewarded video counts one free video towards the first drone and the
// first remote of the shop that have none yet.
#include "menus/PopupManager.h"

class GetRemote : public PopupManager {
    FACILITY_DECLARE(GetRemote)
  public:
    // Shop entries per kind that the offer walks ("Drone1" ... "Drone5", "Remote1" ... "Remote5").
    static constexpr int kEntries = 5;

    // Video button: asks for a rewarded video; with the reward, counts the videos and closes.
    void EventGetVideo();

  private:
    void GrantReward();
};
