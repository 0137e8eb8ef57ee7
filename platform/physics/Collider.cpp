/*
 * Registers a collider with its world's physics world on activation, takes it out on deactivation
 * or destruction, and finds the rigid body its solid shape belongs to. In a world without physics,
 * activation does nothing.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace eng {

FACILITY_REGISTER(Collider, Component) {
    d.Field("isTrigger", &Collider::isTrigger);
    d.Field("enabled", &Collider::enabled);
}

Collider::~Collider() {
    if (physics_) physics_->Unregister(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
    // A character's capsule moves only by its own moves, never with a body.
    if (isTrigger || !IsActive() || dynamic_cast<const CharacterController*>(this)) return nullptr;
    Rigidbody* rb = Object().GetComponent<Rigidbody>();
    // An inactive body counts as none, so its object's colliders are then treated as having no
    // body.
    return rb && rb->IsActive() ? rb : nullptr;
}

void Collider::OnActivate() {
    if (auto* p = PhysicsWorld::Of(GetWorld())) p->Register(*this);
}

void Collider::OnDeactivate() {
    if (physics_) physics_->Unregister(*this);
}

} // namespace eng
