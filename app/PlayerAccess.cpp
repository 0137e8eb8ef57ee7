#include "app/PlayerAccess.h"

#include <cmath>

#include "platform/physics/Camera.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"

using namespace eng;

namespace {
// Close enough for the shortest look ray a level uses, far enough not to stand inside the item; an
// item set back on a desk or shelf is reached from further off, up to the longest.
constexpr float kReaches[] = {1.2f, 1.6f, 2.0f, 2.4f};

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

// The body's capsule fits at `centre`: nothing solid (but the body itself) stands in its column or
// within its radius at its knees, waist and shoulders. Without this the controller would push the
// body out after placing it and the look would miss.
bool BodyFits(PhysicsWorld& physics, const vec3& centre, float radius, float height, SceneObject& body) {
    auto blocked = [&](const vec3& from, const vec3& dir, float length) {
        RaycastHit hit = physics.Raycast(from, dir, length);
        return hit && !SameThing(hit.object, body);
    };
    const float half = height * 0.5f;
    // The column from the head down to a step's height above the feet.
    if (blocked(centre + vec3(0, half, 0), vec3(0, -1, 0), height - 0.4f)) return false;
    for (float y : {-half + 0.45f, 0.0f, half - 0.3f})
        for (int k = 0; k < 8; ++k)
            if (blocked(centre + vec3(0, y, 0), RotateYaw(vec3(0, 0, 1), 45.0f * k), radius)) return false;
    return true;
}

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
    auto standAt = [&](float yaw, float reach) {
        vec3 stand = goal + RotateYaw(from, yaw) * reach;
        stand.y = bt.Position().y;
        bt.SetPosition(stand);
        ct.SetRotation(LookRotation(goal - (stand + eyeOffset)));
    };
    const auto* cc = body.GetComponent<CharacterController>();
    const float radius = cc ? cc->radius : 0.5f;
    const float height = cc ? cc->height : 2.0f;
    // From the side the player stands on, else the nearest turn round the item (in eighths) from
    // which nothing else takes the look ray and where the body fits, nearest reach first; with none
    // clear, the player's side.
    if (PhysicsWorld* physics = PhysicsWorld::Of(world)) {
        for (float reach : kReaches) {
            for (int k = 0; k < 8; ++k) {
                float yaw = 45.0f * float((k + 1) / 2) * (k % 2 ? 1.0f : -1.0f);
                standAt(yaw, reach);
                physics->SyncTransforms();
                if (ClearView(*physics, ct.Position(), goal, target, body) &&
                    BodyFits(*physics, bt.Position(), radius, height, body))
                    return;
            }
        }
    }
    standAt(0, kReaches[0]);
}
