#pragma once
// The base of every mission: its replay action (puts the mission's scene into its finished state
// without play) and the point where the player stands when the chapter restarts at this mission.
#include "platform/content/Declaration.h"
#include "platform/runtime/Event.h"

class MissionManager : public eng::Component {
    FACILITY_DECLARE(MissionManager)
  public:
    // The replay action; each mission adds its replay routine at creation.
    eng::ActionList ActionFinishMission;
    // Where the player stands when the chapter (re)starts with this mission current (content).
    eng::Ref<eng::SceneObject> posRevive;
};
