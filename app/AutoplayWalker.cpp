#include "app/AutoplayWalker.h"

#include <cmath>

#include "app/AutoplayHands.h"
#include "app/GameHost.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/CharacterController.h"
#include "platform/runtime/SceneObject.h"

using namespace eng;

namespace {
float Flat(const vec3& a, const vec3& b) {
    return glm::length(vec2(a.x - b.x, a.z - b.z));
}
} // namespace

AutoplayWalker::AutoplayWalker(GameHost& host, AutoplayHands& hands) : host_(host), hands_(hands) {}

vec3 AutoplayWalker::Feet() {
    SceneObject* body = hands_.Body();
    if (!body) return vec3(0);
    vec3 p = body->GetTransform().Position();
    float half = 1;
    if (auto* cc = body->GetComponent<CharacterController>()) half = cc->height * 0.5f;
    return p - vec3(0, half, 0);
}

void AutoplayWalker::Avoid(const vec3& point, float distance) {
    dangers_.push_back({point, distance});
}

void AutoplayWalker::Plan(const vec3& from, const vec3& goal) {
    path_.clear();
    next_ = 0;
    pathGoal_ = goal;
    plannedAt_ = host_.World().Time().unscaledTime;
    NavigationSystem* nav = NavigationSystem::Of(host_.World());
    if (nav && nav->Mesh().IsReady()) path_ = nav->Mesh().FindPath(from, goal);
    if (path_.empty()) path_ = {from, goal};
    // A path that ends short of the goal (a strip the mesh leaves out, such as a door's threshold)
    // goes on straight to it from its end, as a player walks on over the threshold.
    if (Flat(path_.back(), goal) > 0.3f) path_.push_back(goal);
    next_ = path_.size() > 1 ? 1 : 0;
}

bool AutoplayWalker::WalkInto(const char* path, float radius) {
    eng::SceneObject* o = host_.World().FindByPath(path);
    return o && WalkTo(o->GetTransform().Position(), radius);
}

bool AutoplayWalker::WalkTo(const vec3& goal, float radius, bool face) {
    vec3 feet = Feet();
    std::vector<Danger> dangers;
    dangers.swap(dangers_);
    double now = host_.World().Time().unscaledTime;
    if (Flat(feet, goal) <= radius) {
        hands_.Stop();
        bestAt_ = now;
        bestDistance_ = 1e9f;
        return true;
    }
    if (glm::length(goal - pathGoal_) > 0.3f || now - plannedAt_ > 0.5 || next_ >= path_.size()) {
        if (glm::length(goal - pathGoal_) > 0.3f) bestDistance_ = 1e9f;
        Plan(feet, goal);
    }
    while (next_ + 1 < path_.size() && Flat(feet, path_[next_]) < 0.25f)
        ++next_;
    vec3 to = path_[next_] - feet;
    to.y = 0;
    if (glm::length(to) < 1e-3f) to = goal - feet, to.y = 0;
    vec3 dir = glm::length(to) > 1e-4f ? glm::normalize(to) : vec3(0, 0, 1);

    // Creatures push the walk aside: the closer, the harder.
    vec3 push(0);
    for (const Danger& d : dangers) {
        vec3 away = feet - d.at;
        away.y = 0;
        float l = glm::length(away);
        if (l < d.distance && l > 1e-3f) push += away / l * (1 - l / d.distance) * 2.0f;
    }
    if (glm::length(push) > 0) {
        vec3 mixed = dir + push;
        if (glm::length(mixed) > 1e-3f) dir = glm::normalize(mixed);
    }

    // Not getting nearer for a while: step sideways a moment, in turn to either side. Counted in
    // game seconds, so a slow window frame rate does not keep the body against a wall for longer.
    float distance = Flat(feet, goal);
    if (distance < bestDistance_ - 0.05f) {
        bestDistance_ = distance;
        bestAt_ = now;
    }
    now_ = now;
    double still = now - bestAt_;
    bool aside = still > 1.0 && std::fmod(still, 1.5) < 0.5;
    if (aside) {
        if (!aside_) ++sidestep_;
        dir = RotateYaw(dir, sidestep_ % 2 ? 70.0f : -70.0f);
        path_.clear();
    }
    aside_ = aside;

    if (face) hands_.LookAt(AutoplayHands::YawOf(dir), 0, 3);
    hands_.Walk(dir);
    return false;
}
