#pragma once
// The drone battery mission (chapter 1, mission 0): the remote reveals the batteries; once enough are
// counted the drone takes off and can be flown into the door.
#include <vector>

#include "core/MissionManager.h"
#include "player/ControlFlycam.h"

class MissionFlycam : public MissionManager {
    FACILITY_DECLARE(MissionFlycam)
  public:
    eng::Ref<ControlFlycam> controlFlycam;
    // The batteries, inactive until the remote is taken (content).
    std::vector<eng::Ref<eng::SceneObject>> pin;
    // Batteries needed.
    int finishMission = 0;
    // The remote item, hidden once the drone is ready.
    eng::Ref<eng::SceneObject> itemControlFlycam;
    // The mission's end volume; hidden when the finished state is restored.
    eng::Ref<eng::SceneObject> boxFinishMission;
    // Batteries counted so far; stops at finishMission.
    int countMission = 0;

    // Shows every battery; called when the remote is taken.
    void PickControl();
    // Counts one battery; once the target is reached further calls do nothing.
    void CheckMission();
    // Puts the mission into its finished state without play (the chapter start's replay).
    void FinishMission();
    // True once the count has reached its target.
    bool IsDroneReady() const { return countMission >= finishMission; }

    void OnCreate() override;

  private:
    // The drone takes off and its controls and button show; shared by the count and the replay.
    void ReadyDrone();
};
