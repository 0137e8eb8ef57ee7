#pragma once
// Internal to the physics folder: collide-and-slide of an upright capsule through a Bullet world,
// for the character controller. A move goes up (the rising part of the move, plus the step lift
// when walking on the ground), across (sliding along walls and up walkable slopes), then down (the
// lift back, the falling part, and a snap onto ground within stepOffset when it was walking). Each
// leg is a convex sweep of the capsule grown by the skin width, stopped just short of what it hits,
// so the capsule never starts a sweep inside anything and cannot tunnel at any speed.
#include <btBulletDynamicsCommon.h>
#include <cstdint>
#include <vector>

#include "platform/runtime/Math.h"

namespace eng {

struct ColliderSlot;
struct PhysicsActor;

class CapsuleMover {
  public:
    struct Settings {
        float radius = 0.5f;       // of the capsule itself
        float halfStraight = 0.5f; // half the length of its straight part
        float skin = 0.08f;
        float stepOffset = 0.3f;
        float slopeLimit = 45; // degrees
    };
    struct Contact {
        ColliderSlot* slot;
        vec3 point;
        vec3 normal; // from what was met towards the capsule
    };
    struct Result {
        vec3 centre{0};
        bool grounded = false;
        uint8_t flags = 0; // CollisionFlags
        std::vector<Contact> contacts;
    };

    // `self` is the character's own actor; `layers` the layers it meets; `capsule` its real shape.
    CapsuleMover(btCollisionWorld& world, const PhysicsActor& self, uint32_t layers, const Settings& settings,
                 const btConvexShape& capsule);

    // Moves a capsule centred at `centre` by `delta`; `wasGrounded` is the last move's result.
    Result Move(const vec3& centre, const vec3& delta, bool wasGrounded);
    // The triggers the real capsule touches on the straight way from one centre to another.
    void TriggersAlong(const vec3& from, const vec3& to, std::vector<ColliderSlot*>& out) const;

    // Whether the capsule stops against `actor`'s child `slot` (null: any of its shapes).
    bool Blocks(const PhysicsActor* actor) const;
    bool Blocks(const ColliderSlot* slot) const;

  private:
    enum class Leg { Up, Across, Down };
    struct SweepHit {
        bool hit = false;
        float fraction = 1;
        vec3 point{0};
        vec3 normal{0};
        ColliderSlot* slot = nullptr;
    };

    Result Attempt(vec3 c, const vec3& delta, bool wasGrounded, bool step);
    void Slide(vec3& c, const vec3& motion, Leg leg, float footY, Result& r);
    SweepHit Sweep(const vec3& from, const vec3& to) const;
    bool Walkable(const SweepHit& h, const vec3& centre, const vec3& motion, float footY) const;
    vec3 Depenetrate(vec3 c);

    btCollisionWorld& world_;
    const PhysicsActor& self_;
    uint32_t layers_;
    Settings s_;
    const btConvexShape& capsule_;
    btCapsuleShape grown_;
    float cosLimit_;
};

} // namespace eng
