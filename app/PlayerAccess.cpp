#include "app/PlayerAccess.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Camera.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/PlayerManager.h"

using namespace eng;

namespace {
// Close enough for the shortest look ray a level uses, far enough not to stand inside the item; an
// item set back on a desk or shelf is reached from further off, up to the longest.
constexpr float kReaches[] = {1.2f, 1.6f, 2.0f, 2.4f};
// The game's look ray when the scene has no player manager.
constexpr float kDefaultRayLength = 3;

bool SameThing(SceneObject* hit, SceneObject& thing) {
    return hit && (hit->GetTransform().IsChildOf(thing.GetTransform()) ||
                   thing.GetTransform().IsChildOf(hit->GetTransform()));
}

// Nothing solid stands between the target and the eye (a ray ignores a shape it starts inside, so a
// spot inside a wall would otherwise pass).
bool EyeInTheOpen(PhysicsWorld& physics, const vec3& eye, const vec3& goal, SceneObject& target,
                  SceneObject& body) {
    vec3 to = goal - eye;
    float distance = glm::length(to);
    if (distance < 1e-4f) return false;
    RaycastHit back = physics.Raycast(goal, -to / distance, distance);
    return !back || SameThing(back.object, body) || SameThing(back.object, target);
}

// From `eye` the look ray meets the target before anything else.
bool ClearView(PhysicsWorld& physics, const vec3& eye, const vec3& goal, SceneObject& target,
               SceneObject& body) {
    vec3 to = goal - eye;
    float distance = glm::length(to);
    if (distance < 1e-4f) return false;
    RaycastHit look = physics.Raycast(eye, to / distance, distance + 1);
    return SameThing(look.object, target) && EyeInTheOpen(physics, eye, goal, target, body);
}

// Where the look ray may rest on the target: its object's origin, then the centres of its colliders.
std::vector<vec3> AimPoints(SceneObject& target) {
    std::vector<vec3> points{target.GetTransform().Position()};
    std::vector<BoxCollider*> boxes;
    target.GetComponentsInChildren<BoxCollider>(boxes, false);
    for (BoxCollider* b : boxes) {
        vec3 c = b->GetTransform().TransformPoint(b->center);
        if (glm::length(c - points.front()) > 0.02f) points.push_back(c);
    }
    return points;
}

// The body's capsule at `at` touches nothing solid but the target: rays out from its axis and back in
// from just outside it, at its feet, middle and head (a ray ignores a shape it starts inside).
bool BodyFits(PhysicsWorld& physics, const vec3& at, SceneObject& body, SceneObject& target) {
    float radius = 0.5f, half = 1;
    if (auto* cc = body.GetComponent<CharacterController>()) {
        radius = cc->radius, half = cc->height * 0.5f;
        // The controller's own answer: standing still there, does it get pushed out of something?
        Transform& t = body.GetTransform();
        vec3 before = t.Position();
        t.SetPosition(at);
        cc->Move(vec3(0));
        // Up out of the floor is only the body finding its feet; sideways it stood in something.
        vec3 moved = t.Position() - at;
        bool pushed = glm::length(vec2(moved.x, moved.z)) > 0.01f;
        t.SetPosition(before);
        if (pushed) return false;
    }
    const float reach = radius + 0.03f;
    for (float h : {-half + radius * 0.6f, 0.0f, half - radius * 0.6f})
        for (int a = 0; a < 8; ++a) {
            vec3 dir = RotateYaw(vec3(0, 0, 1), 45.0f * float(a));
            vec3 centre = at + vec3(0, h, 0);
            for (RaycastHit hit :
                 {physics.Raycast(centre, dir, reach), physics.Raycast(centre + dir * reach, -dir, reach)})
                if (hit && !SameThing(hit.object, body) && !SameThing(hit.object, target)) return false;
        }
    return true;
}

bool HasCollider(SceneObject& target) {
    std::vector<Collider*> colliders;
    target.GetComponentsInChildren<Collider>(colliders, false);
    return !colliders.empty();
}
} // namespace

void PlacePlayer(World& world, SceneObject& body, const vec3& position) {
    body.GetTransform().SetPosition(position);
}

std::string AimAt(World& world, SceneObject& body, Camera& camera, SceneObject& target) {
    Transform& bt = body.GetTransform();
    Transform& ct = camera.GetTransform();
    const vec3 startBody = bt.Position();
    const quat startView = ct.Rotation();
    const vec3 eyeOffset = ct.Position() - bt.Position();
    const float rayLength = PlayerManager::ins ? PlayerManager::ins->rayLength : kDefaultRayLength;
    PhysicsWorld* physics = PhysicsWorld::Of(world);
    std::vector<vec3> aims = AimPoints(target);
    const vec3 goal = aims.front();

    // The game's own test: the ray from the camera's centre, as long as the game casts it.
    auto looksAtIt = [&] {
        physics->SyncTransforms();
        RaycastHit hit = physics->Raycast(camera.ViewportPointToRay(vec2(0.5f)), rayLength);
        return hit && SameThing(hit.object, target);
    };
    auto standAt = [&](const vec3& bodyAt, const vec3& aim) {
        bt.SetPosition(bodyAt);
        ct.SetRotation(LookRotation(aim - (bodyAt + eyeOffset)));
    };
    if (!physics) {
        // No physics, no look ray to check: stand in reach on the player's side.
        vec3 from = startBody - goal;
        from.y = 0;
        from = glm::length(from) < 1e-4f ? vec3(0, 0, -1) : glm::normalize(from);
        standAt(vec3(goal.x, startBody.y, goal.z) + from * kReaches[0], goal);
        return "";
    }
    if (!HasCollider(target)) {
        standAt(startBody, goal);
        bt.SetPosition(startBody);
        ct.SetRotation(startView);
        return target.Path() + " has no collider, so the look ray can never rest on it";
    }

    vec3 from = startBody - goal;
    from.y = 0;
    if (glm::length(from) < 1e-4f) from = vec3(0, 0, -1);
    from = glm::normalize(from);
    // From the side the player stands on, else the nearest turn round the item (in eighths) from
    // which nothing else takes the look ray and where the body fits, nearest reach first.
    for (float reach : kReaches)
        for (int k = 0; k < 8; ++k) {
            float yaw = 45.0f * float((k + 1) / 2) * (k % 2 ? 1.0f : -1.0f);
            vec3 stand = goal + RotateYaw(from, yaw) * reach;
            stand.y = startBody.y;
            standAt(stand, goal);
            physics->SyncTransforms();
            if (ClearView(*physics, ct.Position(), goal, target, body) &&
                BodyFits(*physics, stand, body, target) && looksAtIt())
                return "";
        }

    // Searching further: every floor spot within reach on the navigation mesh (or, without one, at
    // the player's height), nearest the player first, each aim point of the item.
    const NavigationSystem* nav = NavigationSystem::Of(world);
    const NavMesh* mesh = nav && nav->Mesh().IsReady() ? &nav->Mesh() : nullptr;
    // The body's height over the floor it stands on.
    float feetBelow = 1;
    if (auto* cc = body.GetComponent<CharacterController>())
        feetBelow = cc->height * 0.5f + cc->skinWidth - cc->center.y;
    else if (mesh)
        if (auto floor = mesh->ClosestPoint(startBody, vec3(0.5f, 3, 0.5f)))
            feetBelow = startBody.y - floor->y;
    struct Spot {
        vec3 body;
        float cost;
    };
    std::vector<Spot> spots;
    for (float r : {0.5f, 0.8f, 1.1f, 1.5f, 1.9f, 2.3f, 2.7f})
        for (int a = 0; a < 24; ++a) {
            vec3 flat = goal + RotateYaw(vec3(0, 0, r), 15.0f * float(a));
            std::vector<vec3> bodies;
            if (mesh) {
                // Floors above and below the item: any height the player can stand at.
                for (float dy : {0.0f, -1.5f, 1.5f, -3.0f})
                    if (auto p =
                            mesh->ClosestPoint(vec3(flat.x, goal.y + dy, flat.z), vec3(0.2f, 1.0f, 0.2f)))
                        bodies.push_back(*p + vec3(0, feetBelow, 0));
            } else {
                bodies.push_back(vec3(flat.x, startBody.y, flat.z));
            }
            for (vec3& b : bodies) {
                bool dup = false;
                for (auto& s : spots)
                    dup = dup || glm::length(s.body - b) < 0.05f;
                if (!dup) spots.push_back({b, glm::length(b - startBody)});
            }
        }
    std::stable_sort(spots.begin(), spots.end(),
                     [](const Spot& a, const Spot& b) { return a.cost < b.cost; });
    std::string blocked;
    for (const Spot& s : spots)
        for (const vec3& aim : aims) {
            vec3 eye = s.body + eyeOffset;
            if (glm::length(aim - eye) > rayLength - 0.05f) continue;
            standAt(s.body, aim);
            physics->SyncTransforms();
            if (!EyeInTheOpen(*physics, ct.Position(), aim, target, body) ||
                !BodyFits(*physics, s.body, body, target))
                continue;
            if (looksAtIt()) return "";
            if (blocked.empty()) {
                RaycastHit hit = physics->Raycast(camera.ViewportPointToRay(vec2(0.5f)), rayLength);
                if (hit && hit.object) blocked = hit.object->Path();
            }
        }
    bt.SetPosition(startBody);
    ct.SetRotation(startView);
    physics->SyncTransforms();
    std::string why = "no spot the player can stand at within reach (" +
                      std::to_string(rayLength).substr(0, 4) + " m) gives a look ray that rests on " +
                      target.Path();
    if (!blocked.empty()) why += "; the nearest was taken by " + blocked;
    return why;
}
