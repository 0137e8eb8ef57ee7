#pragma once
// Drives the game's Localisation once a frame, at the Late phase, so Initialise() completes a frame
// or two after it is called.
//   World world;
//   LocalisationSystem localisation(world);     // destroy before the world
#include "platform/runtime/World.h"

namespace eng {

class LocalisationSystem : public System {
  public:
    explicit LocalisationSystem(World& world);
    ~LocalisationSystem() override;
    LocalisationSystem(const LocalisationSystem&) = delete;
    LocalisationSystem& operator=(const LocalisationSystem&) = delete;
    void Step(World& world) override;

  private:
    World& world_;
};

} // namespace eng
