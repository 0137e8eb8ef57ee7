/*
 * Sizes the capsule of a walking body and turns its moves into a velocity. Move hands the delta to
 * the physics world, then reads the transform back, so the velocity reflects the distance really
 * covered, not the one asked for.
 */
#include "platform/physics/CharacterController.h"

#include <algorithm>

#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/World.h"

namespace eng {

FACILITY_REGISTER(CharacterController, Collider) {
    d.Field("height", &CharacterController::height);
    d.Field("radius", &CharacterController::radius);
    d.Field("center", &CharacterController::center);
    d.Field("stepOffset", &CharacterController::stepOffset);
    d.Field("slopeLimit", &CharacterController::slopeLimit);
    d.Field("skinWidth", &CharacterController::skinWidth);
}

ShapeSpec CharacterController::Spec(const vec3& s) const {
    vec3 a = glm::abs(s);
    // The capsule stays round, so the wider horizontal scale sets the radius: radius 0.5 at scale
    // (2, 1, -3) gives 1.5. The centre takes the signed scale, so mirroring the object mirrors the
    // offset.
    return ShapeSpec::Capsule(radius * std::max(a.x, a.z), height * a.y, 1, center * s);
}

vec3 CharacterController::WorldCenter() const {
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * (center * t.LossyScale());
}

uint8_t CharacterController::Move(const vec3& delta) {
    if (!IsActive() || !enabled) return kCollidedNone;
    World& world = GetWorld();
    Transform& t = GetTransform();
    // The frame's velocity sums every move made in it.
    if (frame_ != world.Time().frame) {
        frame_ = world.Time().frame;
        frameStart_ = t.Position();
    }
    uint8_t flags = kCollidedNone;
    if (auto* physics = PhysicsWorld::Of(world)) {
        flags = physics->MoveCharacter(*this, delta);
    } else {
        t.SetPosition(t.Position() + delta);
        grounded_ = false;
    }
    float dt = world.Time().deltaTime;
    // Two moves of 0.1 m in a 0.02 s frame give 10 m/s after the second; a frame of no duration
    // gives zero instead of dividing by it.
    velocity_ = dt > 0 ? (t.Position() - frameStart_) / dt : vec3(0);
    return flags;
}

} // namespace eng
