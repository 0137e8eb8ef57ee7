#pragma once
// The peer scene's player: walks the square loop corner to corner with its character controller,
// falling under its own gravity and sliding along what it meets, then looks round with a fan of rays
// from its head, turning a little every frame.
#include <cstdint>

#include "platform/content/Declaration.h"
#include "platform/physics/LayerMask.h"

namespace eng {
class CharacterController;
class PhysicsWorld;
} // namespace eng

namespace peer {

class LoopWalker : public eng::Component {
    FACILITY_DECLARE(LoopWalker)
  public:
    // Horizontal walking speed, m/s, and the fall's acceleration, m/s².
    float speed = 3;
    float gravity = 9.8f;
    // A corner counts as reached within this many metres, horizontally.
    float cornerReach = 0.3f;
    // Rays cast each frame, from this height above the feet, this long (metres), against these layers.
    int rayCount = 100;
    float headHeight = 1.6f;
    float rayLength = 15;
    eng::LayerMask rayMask;

    // Times the start corner was reached again.
    int Laps() const { return laps_; }
    long long Rays() const { return rays_; }
    long long RayHits() const { return rayHits_; }

    void OnFirstActivate() override;
    void OnFrame() override;

  private:
    void CastRays();

    eng::CharacterController* controller_ = nullptr;
    eng::PhysicsWorld* physics_ = nullptr;
    int corner_ = 1; // the corner walked to; the walk starts on corner 0
    float fallSpeed_ = 0;
    int laps_ = 0;
    long long frame_ = 0;
    long long rays_ = 0;
    long long rayHits_ = 0;
};

} // namespace peer
