#include "platform/navigation/NavMeshAgent.h"

#include <cmath>

#include "platform/navigation/NavigationSystem.h"
#include "platform/runtime/Transform.h"

namespace eng {

FACILITY_REGISTER(NavMeshAgent, Component) {
    d.Field("speed", &NavMeshAgent::speed);
    d.Field("acceleration", &NavMeshAgent::acceleration);
    d.Field("angularSpeed", &NavMeshAgent::angularSpeed);
    d.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    d.Field("radius", &NavMeshAgent::radius);
    d.Field("heightOffset", &NavMeshAgent::heightOffset);
    d.Field("updateRotation", &NavMeshAgent::updateRotation);
    d.Field("enabled", &NavMeshAgent::enabled);
    d.Op("SetEnabled", &NavMeshAgent::SetEnabled);
    d.Op("ResetPath", &NavMeshAgent::ResetPath);
}

NavMeshAgent::~NavMeshAgent() {
    if (system_) system_->Remove(*this);
}

void NavMeshAgent::OnActivate() {
    if (!system_)
        if (auto* nav = NavigationSystem::Of(GetWorld())) nav->Add(*this);
}

void NavMeshAgent::OnDeactivate() {
    if (system_) system_->Remove(*this);
    // It comes back from rest, wherever its object is by then.
    motion_.Halt();
}

void NavMeshAgent::SetDestination(const vec3& destination) {
    motion_.SetDestination(destination);
}

void NavMeshAgent::ResetPath() {
    motion_.ClearDestination();
}

void NavMeshAgent::SetEnabled(bool on) {
    enabled = on;
    motion_.SetEnabled(on);
}

vec3 NavMeshAgent::Velocity() const {
    // The fields may have been written directly since the last step; either stops it at once.
    return enabled && speed > 0 ? motion_.Velocity() : vec3(0);
}

void NavMeshAgent::Advance(float dt) {
    motion_.speed = speed;
    motion_.acceleration = acceleration;
    motion_.angularSpeed = angularSpeed;
    motion_.stoppingDistance = stoppingDistance;
    motion_.radius = radius;
    if (motion_.IsEnabled() != enabled) motion_.SetEnabled(enabled);
    // Without a destination the object is not even read: whatever moves it, moves it.
    if (!enabled || !motion_.Destination()) return;

    Transform& t = GetTransform();
    const vec3 lift(0, heightOffset, 0);
    const vec3 at = t.Position() - lift;
    if (updateRotation) {
        // Turning starts from the object's own heading, whoever turned it last.
        const vec3 f = t.Forward();
        if (f.x * f.x + f.z * f.z > 1e-8f) motion_.SetYaw(WrapAngle360(std::atan2(f.x, f.z) * kRad2Deg));
    }
    const float yaw = motion_.Yaw();
    const vec3 next = motion_.Step(at, dt);
    if (next != at) t.SetPosition(next + lift);
    if (updateRotation && motion_.Yaw() != yaw) t.SetRotation(motion_.Rotation());
}

} // namespace eng
