#include "app/PlayerAccess.h"

#include <cmath>

#include "platform/physics/Camera.h"

using namespace eng;

namespace {
// Close enough for the shortest look ray a level uses, far enough not to stand inside the item.
constexpr float kReach = 1.2f;
}  // namespace

void PlacePlayer(World& world, SceneObject& body, const vec3& position) { body.GetTransform().SetPosition(position); }

void AimAt(World& world, SceneObject& body, Camera& camera, SceneObject& target) {
    Transform& bt = body.GetTransform();
    Transform& ct = camera.GetTransform();
    vec3 goal = target.GetTransform().Position();
    vec3 eyeOffset = ct.Position() - bt.Position();
    vec3 from = bt.Position() - goal;
    from.y = 0;
    if (glm::length(from) < 1e-4f) from = vec3(0, 0, -1);
    vec3 stand = goal + glm::normalize(from) * kReach;
    stand.y = bt.Position().y;
    bt.SetPosition(stand);
    vec3 eye = stand + eyeOffset;
    ct.SetRotation(LookRotation(goal - eye));
}
