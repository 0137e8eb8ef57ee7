#pragma once
// Internal to the physics folder: one collision object in the Bullet world. A collider that is not
// part of a rigid body is an actor of its own (static, trigger or character); a rigid body is one
// actor whose compound shape holds the solid colliders of its object; a group is one static actor
// whose compound holds the static solids of a moving object and of its children (a train car and
// its rails), so they move as one. Bullet objects carry a pointer to their actor.
#include <btBulletDynamicsCommon.h>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <memory>
#include <vector>

namespace eng {

class Rigidbody;
class SceneObject;
struct ColliderSlot;

enum class ActorKind : uint8_t { Static, Trigger, Character, Body };

struct PhysicsActor {
    ActorKind kind = ActorKind::Static;
    SceneObject* object = nullptr;
    std::unique_ptr<btCollisionObject> co; // a btRigidBody for a body
    std::vector<ColliderSlot*> slots;      // one, or a compound's colliders in child order
    int layer = 0;
    bool inWorld = false;
    glm::mat4 pose{0};             // the object's matrix when last taken into Bullet
    uint64_t poseVersion = 0;      // a group's: its object's transform version then
    uint64_t movedStep = 0;        // the physics step whose queries first see this actor where it is
    btDbvtNode* rayLeaf = nullptr; // its leaf in the physics world's ray tree, solids only
    int rayTouched = -1;           // its place in the ray tree's waiting list, -1 when not waiting
    // The actors it has a broad-phase pair with where one of the two is a trigger, kept as Bullet
    // makes and drops pairs: a moved actor's trigger pairs are found without walking them all.
    std::vector<PhysicsActor*> triggerPeers;
    // A group (static; `object` is the moving object, its members are on it and its children).
    bool group = false;
    // Bodies and groups.
    std::unique_ptr<btCompoundShape> compound;
    // Bodies only.
    Rigidbody* rigidbody = nullptr;
    bool dismantled = true; // out of the world with no compound, to be assembled at the next sync
    bool dynamic = false;
    bool onCharacter = false; // its object is a character's: it follows as kinematic
    bool poseChanged = true;  // its transform changed since the last sync
    bool warnedCharacter = false;
    float appliedMass = -1;

    btRigidBody* Body() const { return static_cast<btRigidBody*>(co.get()); }
    // The collider of a compound child (or the only one); null when out of range.
    ColliderSlot* SlotAt(int child) const {
        if (slots.empty()) return nullptr;
        if (child < 0 || child >= static_cast<int>(slots.size())) return slots.front();
        return slots[child];
    }
    bool Awake() const { return kind == ActorKind::Body && dynamic && inWorld && co->isActive(); }
};

} // namespace eng
