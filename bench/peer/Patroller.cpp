/*
 * Moves in local space by a fixed distance per frame and swaps its target on arrival.
 */
#include "bench/peer/Patroller.h"

#include "platform/runtime/World.h"

namespace peer {

FACILITY_REGISTER(Patroller, eng::Component) {
    d.Field("pointA", &Patroller::pointA);
    d.Field("pointB", &Patroller::pointB);
    d.Field("speed", &Patroller::speed);
}

void Patroller::OnCreate() {
    GetTransform().SetLocalPosition(pointA);
}

void Patroller::OnFrame() {
    eng::Transform& t = GetTransform();
    const float step = speed * GetWorld().Time().deltaTime;
    const eng::vec3& target = towardB_ ? pointB : pointA;
    const eng::vec3 to = target - t.LocalPosition();
    const float left = glm::length(to);
    // With 0.3 m left and a 0.5 m step it lands on the end; the spare 0.2 m is dropped. This also
    // keeps a zero distance out of the division below.
    if (left <= step) {
        t.SetLocalPosition(target);
        towardB_ = !towardB_;
        ++flips_;
    } else {
        t.SetLocalPosition(t.LocalPosition() + to * (step / left));
    }
}

} // namespace peer
