#pragma once
// Advances every active animator of one world at the Animation phase, on game time (the global
// time scale applies, so a paused game holds its animations) times each animator's speed.
//   World world;
//   AnimatorSystem animators(world);     // destroy before the world
#include <vector>

#include "platform/runtime/Ref.h"
#include "platform/runtime/World.h"

namespace eng {

class Animator;

class AnimatorSystem : public System {
  public:
    explicit AnimatorSystem(World& world);
    ~AnimatorSystem() override;
    AnimatorSystem(const AnimatorSystem&) = delete;
    AnimatorSystem& operator=(const AnimatorSystem&) = delete;
    void Step(World& world) override;

  private:
    World& world_;
    std::vector<Ref<Animator>> active_; // the step's snapshot, kept so its room is reused
};

} // namespace eng
