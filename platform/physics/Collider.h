#pragma once
// The base of every collider: a shape on a scene object that rays, the character controller and
// rigid bodies meet, or, as a trigger, a volume that reports what enters and leaves it. It moves
// with its object's transform; on an object with a Rigidbody its solid shape is part of that body.
// docs/physics.md has the rules for events, layers and rays.
#include "platform/content/Declaration.h"
#include "platform/physics/ShapeSpec.h"

namespace eng {

class PhysicsWorld;
class Rigidbody;
struct ColliderSlot;

class Collider : public Component {
    FACILITY_DECLARE(Collider)
  public:
    ~Collider() override;

    // A trigger reports overlaps (OnTriggerEnter/Exit) and is never solid: it blocks nothing and no
    // ray answers it. Read at every physics step, so switching it at run time takes effect then.
    bool isTrigger = false;
    // A disabled collider takes part in nothing; disabling one inside a trigger ends that overlap
    // without an exit. Rays and the character controller see a change at once.
    bool enabled = true;

    // The rigid body this collider's solid shape belongs to, or null.
    Rigidbody* AttachedRigidbody() const;
    // Registered with its world's physics world (active, and the world has one).
    bool IsInPhysicsWorld() const { return slot_ != nullptr; }

    void OnActivate() override;
    void OnDeactivate() override;

    // The shape this collider has on an object of `lossyScale` (the physics world asks at each step).
    virtual ShapeSpec Spec(const vec3& lossyScale) const = 0;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* physics_ = nullptr;
    ColliderSlot* slot_ = nullptr;
};

} // namespace eng
