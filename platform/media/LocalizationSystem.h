#pragma once
// Drives the game's Localization once a frame, at the Late phase, so Initialize() completes a frame
// or two after it is called.
//   World world;
//   LocalizationSystem localisation(world);     // destroy before the world
#include "platform/runtime/World.h"

namespace eng {

class LocalizationSystem : public System {
  public:
    explicit LocalizationSystem(World& world);
    ~LocalizationSystem() override;
    LocalizationSystem(const LocalizationSystem&) = delete;
    LocalizationSystem& operator=(const LocalizationSystem&) = delete;
    void Step(World& world) override;

  private:
    World& world_;
};

} // namespace eng
