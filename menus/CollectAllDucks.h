#pragma once
// The duck offer of the box area: a rewarded video picks up every duck not yet picked up, at once.
#include "menus/PopupManager.h"

class MissionBoxWood;

class CollectAllDucks : public PopupManager {
    FACILITY_DECLARE(CollectAllDucks)
  public:
    eng::Ref<MissionBoxWood> missionBoxWood;

    // Video button: asks for a rewarded video; with the reward, picks up the ducks and closes.
    void EventGetVideo();

  private:
    void GrantReward();
};
