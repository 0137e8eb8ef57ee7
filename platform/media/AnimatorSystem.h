#pragma once
// Advances every active animator of one world at the Animation phase, on game time (the global
// time scale applies, so a paused game holds its animations) times each animator's speed.
//   World world;
//   AnimatorSystem animators(world);     // destroy before the world
#include "platform/runtime/World.h"

namespace eng {

class AnimatorSystem : public System {
  public:
    explicit AnimatorSystem(World& world);
    ~AnimatorSystem() override;
    AnimatorSystem(const AnimatorSystem&) = delete;
    AnimatorSystem& operator=(const AnimatorSystem&) = delete;
    void Step(World& world) override;

  private:
    World& world_;
};

} // namespace eng
