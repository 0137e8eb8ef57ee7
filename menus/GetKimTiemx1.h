#pragma once
// The one-syringe offer popup: a rewarded video hands the player the next syringe not yet picked,
// as if the player had used it.
#include "menus/PopupManager.h"

class MissionKimTiem;

class GetKimTiemx1 : public PopupManager {
    FACILITY_DECLARE(GetKimTiemx1)
  public:
    eng::Ref<MissionKimTiem> missionKim;

    // Video button: asks for a rewarded video; with the reward, uses the first unpicked syringe and closes.
    void EventGetVideo();

  private:
    void GrantReward();
};
