#pragma once
// Chapter 1's opening: with the HUD hidden the door lights come on one after another, the door shuts,
// the pig seen through it is gone and the HUD comes back. Played at every start at mission 0; a later
// mission starts in the end state at once.
#include <vector>

#include "platform/content/Declaration.h"

class DoorManager;

class IntroGame : public eng::Component {
    FACILITY_DECLARE(IntroGame)
  public:
    // Seconds before the first light, between lights, after the last light, and after the door.
    static constexpr float kFirstLightDelay = 0.5f;
    static constexpr float kLightInterval = 0.3f;
    static constexpr float kDoorDelay = 1;
    static constexpr float kEndDelay = 1;

    // The door lights, in switch-on order.
    std::vector<eng::Ref<eng::SceneObject>> lightDoor;
    // The door that shuts.
    eng::Ref<DoorManager> doorManager;
    // The pig shown during the intro.
    eng::Ref<eng::SceneObject> pig;

    void OnFirstActivate() override;

  protected:
    eng::Sequence RunIntro();

  private:
    void ShowHud(bool show);
};
