#include "app/PlayerAccess.h"

#include <cmath>

#include "platform/physics/Camera.h"
#include "platform/physics/PhysicsWorld.h"

using namespace eng;

namespace {
// Close enough for the shortest look ray a level uses, far enough not to stand inside the item.
constexpr float kReach = 1.2f;

bool SameThing(SceneObject* hit, SceneObject& thing) {
    return hit && (hit->GetTransform().IsChildOf(thing.GetTransform()) ||
                   thing.GetTransform().IsChildOf(hit->GetTransform()));
}

// From `eye` the look ray meets the target before anything else, and nothing solid stands between
// the target and the eye (a ray ignores a shape it starts inside, so a spot inside a wall would
// otherwise pass).
bool ClearView(PhysicsWorld& physics, const vec3& eye, const vec3& goal, SceneObject& target,
               SceneObject& body) {
    vec3 to = goal - eye;
    float distance = glm::length(to);
    if (distance < 1e-4f) return false;
    RaycastHit look = physics.Raycast(eye, to / distance, distance + 1);
    if (!SameThing(look.object, target)) return false;
    RaycastHit back = physics.Raycast(goal, -to / distance, distance);
    return !back || SameThing(back.object, body) || SameThing(back.object, target);
}
} // namespace

void PlacePlayer(World& world, SceneObject& body, const vec3& position) {
    body.GetTransform().SetPosition(position);
}

void AimAt(World& world, SceneObject& body, Camera& camera, SceneObject& target) {
    Transform& bt = body.GetTransform();
    Transform& ct = camera.GetTransform();
    vec3 goal = target.GetTransform().Position();
    vec3 eyeOffset = ct.Position() - bt.Position();
    vec3 from = bt.Position() - goal;
    from.y = 0;
    if (glm::length(from) < 1e-4f) from = vec3(0, 0, -1);
    from = glm::normalize(from);
    auto standAt = [&](float yaw) {
        vec3 stand = goal + RotateYaw(from, yaw) * kReach;
        stand.y = bt.Position().y;
        bt.SetPosition(stand);
        ct.SetRotation(LookRotation(goal - (stand + eyeOffset)));
    };
    // From the side the player stands on, else the nearest turn round the item (in eighths) from
    // which nothing else takes the look ray; with none clear, the player's side.
    if (PhysicsWorld* physics = PhysicsWorld::Of(world)) {
        for (int k = 0; k < 8; ++k) {
            float yaw = 45.0f * float((k + 1) / 2) * (k % 2 ? 1.0f : -1.0f);
            standAt(yaw);
            physics->SyncTransforms();
            if (ClearView(*physics, ct.Position(), goal, target, body)) return;
        }
    }
    standAt(0);
}
