#pragma once
// A walking body: an upright capsule moved only by Move, which slides it along the solid colliders
// it meets instead of passing through them. It climbs steps up to stepOffset and slopes up to
// slopeLimit, stays skinWidth clear of what it touches, and ignores colliders on its own object and
// below it (a carried object, a body resting on the player). Its capsule is also a collider of its
// object: trigger volumes see it enter and leave, rays hit it (not from inside), rigid bodies rest
// on it and are shoved when it walks into them. Setting the object's transform moves it there.
// It is always solid (`isTrigger` does not apply) and never part of a Rigidbody.
#include <cstdint>

#include "platform/physics/Collider.h"

namespace eng {

// Which sides of the capsule met something during a move.
enum CollisionFlags : uint8_t {
    kCollidedNone = 0,
    kCollidedSides = 1,
    kCollidedAbove = 2,
    kCollidedBelow = 4
};

class CharacterController : public Collider {
    FACILITY_DECLARE(CharacterController)
  public:
    // Overall height (caps included) and radius in metres, and the capsule's centre in the object's frame.
    float height = 2;
    float radius = 0.5f;
    vec3 center{0};
    // Tallest step climbed while walking on the ground, in metres.
    float stepOffset = 0.3f;
    // Steepest ground walked on, in degrees from level; steeper ground is a wall, and the capsule
    // slides down it when it falls onto it.
    float slopeLimit = 45;
    // Gap kept between the capsule and what it touches, in metres.
    float skinWidth = 0.08f;

    // Moves by `delta` metres in world space, sliding along obstacles; returns the sides that met
    // something. Triggers are passed through (and reported at the next step). Nothing happens while
    // inactive or disabled; without a physics world the object is moved by `delta` unhindered.
    uint8_t Move(const vec3& delta);
    // Standing on walkable ground at the end of the last move.
    bool IsGrounded() const { return grounded_; }
    // Metres per second covered by this frame's moves (all of them, so two moves in a frame add up).
    vec3 Velocity() const { return velocity_; }
    // The capsule's centre in world space now.
    vec3 WorldCenter() const;

    ShapeSpec Spec(const vec3& lossyScale) const override;

  private:
    friend class PhysicsWorld;
    bool grounded_ = false;
    vec3 velocity_{0};
    vec3 frameStart_{0};
    uint64_t frame_ = 0;
};

} // namespace eng
