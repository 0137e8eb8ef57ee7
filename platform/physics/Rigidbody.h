#pragma once
// A rigid body: the solid colliders on its own object move as one body under gravity, impulses and
// contacts, and the physics step writes the body's pose back to the object's transform. Kinematic,
// it follows the transform instead and pushes dynamic bodies out of its way. Added at run time it
// takes the object's colliders at the next physics step or query; removed, they stay behind as
// static colliders. Colliders on child objects are not part of the body. On an object with a
// CharacterController the body follows the character as if kinematic (and says so in the log).
#include "platform/content/Declaration.h"

namespace eng {

class PhysicsWorld;
struct PhysicsActor;

class Rigidbody : public Component {
    FACILITY_DECLARE(Rigidbody)
  public:
    ~Rigidbody() override;

    // Kilograms; a dynamic body needs more than 0 (anything else is logged and taken as 1).
    float mass = 1;
    // Follows the transform; gravity, impulses and contacts do not move it.
    bool isKinematic = false;
    // World gravity applies (PhysicsWorld::Gravity, -9.81 m/s² on Y by default).
    bool useGravity = true;
    // Share of the linear and angular velocity lost per second, 0 (none) to 1 (all).
    float linearDamping = 0;
    float angularDamping = 0.05f;

    // Linear velocity in m/s as of the last step, or as set since.
    vec3 Velocity() const { return velocity_; }
    // Sets the linear velocity from the next step on (m/s); a kinematic body ignores it.
    void SetVelocity(const vec3& v);
    // Angular velocity in radians per second about world axes.
    vec3 AngularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(const vec3& w);
    // An instant push at the centre (N·s): the velocity changes by impulse / mass at once. Ignored
    // while kinematic, so clear isKinematic first to throw a body that was held.
    void AddImpulse(const vec3& impulse);
    // At rest and left out of the simulation until something touches it.
    bool IsSleeping() const;
    void WakeUp();

    void OnActivate() override;
    void OnDeactivate() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* physics_ = nullptr;
    PhysicsActor* actor_ = nullptr;
    vec3 velocity_{0};
    vec3 angularVelocity_{0};
    bool velocitySet_ = false;
    bool angularSet_ = false;
    bool wake_ = false;
};

} // namespace eng
