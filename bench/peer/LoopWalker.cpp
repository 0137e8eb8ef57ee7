/*
 * Each frame picks the corner to head for, moves the controller by walk and fall together, then
 * casts rays from where that move ended. The controller and physics world are looked up once, at
 * first activation. Without a controller nothing happens at all; without a physics world only the
 * rays are dropped.
 */
#include "bench/peer/LoopWalker.h"

#include <cmath>

#include "bench/peer/PeerLayout.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace peer {

FACILITY_REGISTER(LoopWalker, eng::Component) {
    d.Field("speed", &LoopWalker::speed);
    d.Field("gravity", &LoopWalker::gravity);
    d.Field("cornerReach", &LoopWalker::cornerReach);
    d.Field("rayCount", &LoopWalker::rayCount);
    d.Field("headHeight", &LoopWalker::headHeight);
    d.Field("rayLength", &LoopWalker::rayLength);
    d.Field("rayMask", &LoopWalker::rayMask);
}

void LoopWalker::OnFirstActivate() {
    controller_ = Object().GetComponent<eng::CharacterController>();
    physics_ = eng::PhysicsWorld::Of(GetWorld());
    if (!controller_)
        eng::Log::ErrorF("LoopWalker on ", Object().Path(), ": no CharacterController to walk with");
}

void LoopWalker::OnFrame() {
    if (!controller_) return;
    const float dt = GetWorld().Time().deltaTime;
    eng::Transform& t = GetTransform();
    const eng::vec3 at = t.Position();
    eng::vec3 to = PeerLayout::kLoop[corner_] - eng::vec3(at.x, 0, at.z);
    if (glm::length(to) < cornerReach) {
        // The walk begins on corner 0 heading for corner 1, so reaching corner 0 closes a full
        // lap.
        if (corner_ == 0) ++laps_;
        corner_ = (corner_ + 1) % PeerLayout::kCorners;
        // Aimed again at once, so this frame's step already heads for the new corner.
        to = PeerLayout::kLoop[corner_] - eng::vec3(at.x, 0, at.z);
    }
    const eng::vec3 walk = eng::NormalizedOrZero(to) * speed;
    // Gravity is added before the move, so even from a fall speed of 0 the walker is pressed down
    // and can meet the floor again.
    fallSpeed_ -= gravity * dt;
    const uint8_t met = controller_->Move(eng::vec3(walk.x, fallSpeed_, walk.z) * dt);
    // What stops the fall or the rise takes that part of the velocity, as a slide along it would.
    if ((met & eng::kCollidedBelow) && fallSpeed_ < 0) fallSpeed_ = 0;
    if ((met & eng::kCollidedAbove) && fallSpeed_ > 0) fallSpeed_ = 0;
    CastRays();
    ++frame_;
}

void LoopWalker::CastRays() {
    if (!physics_ || rayCount <= 0) return;
    const eng::vec3 head = GetTransform().Position() + eng::vec3(0, headHeight, 0);
    for (int i = 0; i < rayCount; ++i) {
        // In double, as the peer's script computes them: the yaw grows to tens of radians.
        const double yaw = 0.01 * double(frame_) + 2 * 3.141592653589793 * i / rayCount;
        // Pitch cycles through -0.5, -0.25, 0, 0.25 and 0.5 radians, and scaling the horizontal
        // part by its cosine keeps the direction at unit length.
        const double pitch = -0.5 + 0.25 * (i % 5);
        const eng::vec3 dir(float(std::cos(pitch) * std::cos(yaw)), float(std::sin(pitch)),
                            float(std::cos(pitch) * std::sin(yaw)));
        if (physics_->Raycast(head, dir, rayLength, rayMask)) ++rayHits_;
        ++rays_;
    }
}

} // namespace peer
