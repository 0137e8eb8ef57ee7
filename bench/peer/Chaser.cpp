/*
 * Turns the two current positions into a path query each frame, counts it, then spends the frame's
 * walking distance along the corners returned. The navigation system is looked up once, at first
 * activation.
 */
#include "bench/peer/Chaser.h"

#include "platform/navigation/NavigationSystem.h"
#include "platform/runtime/World.h"

namespace peer {

FACILITY_REGISTER(Chaser, eng::Component) {
    d.Field("target", &Chaser::target);
    d.Field("speed", &Chaser::speed);
    d.Field("stopDistance", &Chaser::stopDistance);
}

void Chaser::OnFirstActivate() {
    navigation_ = eng::NavigationSystem::Of(GetWorld());
}

void Chaser::OnFrame() {
    eng::SceneObject* chased = target.Get();
    if (!navigation_ || !chased) return;
    eng::Transform& t = GetTransform();
    const eng::vec3 at = t.Position();
    const eng::vec3 goal = chased->GetTransform().Position();
    const std::vector<eng::vec3> path = navigation_->Mesh().FindPath(at, eng::vec3(goal.x, 0, goal.z));
    // Counted before the distance test, so an agent standing close still adds a query.
    ++queries_;
    pathPoints_ += static_cast<long long>(path.size());
    if (path.size() < 2 || eng::FlatDistance(at, goal) <= stopDistance) return;
    // The path's first corner is where the agent stands; walk on from there, corner by corner.
    float left = speed * GetWorld().Time().deltaTime;
    eng::vec3 p = at;
    // With 1 m left and legs of 0.4 and 2 m, this reaches the first corner and goes 0.6 m along
    // the next.
    for (size_t i = 1; i < path.size() && left > 0; ++i) {
        const eng::vec3 leg = path[i] - p;
        const float length = glm::length(leg);
        if (length > left) {
            p += leg * (left / length);
            left = 0;
        } else {
            p = path[i];
            left -= length;
        }
    }
    t.SetPosition(p);
}

} // namespace peer
