/*
 * Calls from the game only change values and flags kept here; PhysicsWorld reads them when it next
 * assembles the body or applies its commands.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/physics/PhysicsWorld.h"

namespace eng {

FACILITY_REGISTER(Rigidbody, Component) {
    d.Field("mass", &Rigidbody::mass);
    d.Field("isKinematic", &Rigidbody::isKinematic);
    d.Field("useGravity", &Rigidbody::useGravity);
    d.Field("linearDamping", &Rigidbody::linearDamping);
    d.Field("angularDamping", &Rigidbody::angularDamping);
    d.Op("WakeUp", &Rigidbody::WakeUp);
}

Rigidbody::~Rigidbody() {
    // Unregister nulls `physics_`, so a component already deactivated does nothing here.
    if (physics_) physics_->Unregister(*this);
}

void Rigidbody::SetVelocity(const vec3& v) {
    velocity_ = v;
    velocitySet_ = true;
}

void Rigidbody::SetAngularVelocity(const vec3& w) {
    angularVelocity_ = w;
    angularSet_ = true;
}

void Rigidbody::AddImpulse(const vec3& impulse) {
    if (isKinematic) return;
    // Builds on `velocity_`, so impulses given before a step add up: at mass 2, two pushes of 4
    // add 4 m/s.
    velocity_ += impulse / (mass > 0 ? mass : 1.0f);
    velocitySet_ = true;
}

bool Rigidbody::IsSleeping() const {
    return physics_ && physics_->IsSleeping(*this);
}

void Rigidbody::WakeUp() {
    wake_ = true;
}

void Rigidbody::OnActivate() {
    if (auto* p = PhysicsWorld::Of(GetWorld())) p->Register(*this);
}

void Rigidbody::OnDeactivate() {
    if (physics_) physics_->Unregister(*this);
}

} // namespace eng
