#pragma once
// Internal to the physics folder: what the physics world keeps for one registered collider.
#include <btBulletDynamicsCommon.h>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/CapsuleMover.h"

#include "platform/physics/PhysicsActor.h"
#include "platform/physics/ShapeSpec.h"

namespace eng {

class Collider;

// What a character's move started from; equal keys give equal moves.
struct CharacterMove {
    vec3 centre, delta;
    float radius, halfStraight, skin, stepOffset, slopeLimit;
    uint32_t layers;
    bool grounded;
    bool operator==(const CharacterMove&) const = default;
};

struct ColliderSlot {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    uint32_t id = 0;                    // unique for the world's life, never reused: pair keys use it
    bool character = false;             // the capsule of a CharacterController
    PhysicsActor* actor = nullptr;      // where it is in Bullet; null while off or not built yet
    PhysicsActor* body = nullptr;       // the active rigid body of its object, if any
    int child = -1;                     // index in the body's or group's compound
    ActorKind kind = ActorKind::Static; // as built
    ShapeSpec spec;                     // as built
    int layer = -1;                     // its object's layer as built
    std::unique_ptr<btCollisionShape> shape;
    uint64_t built = 0;                // which build of the physics world made `shape`: never the same twice
    std::unique_ptr<PhysicsActor> own; // the actor of a collider that is not part of a body
    uint64_t poseVersion = 0;          // its transform's Version() when its own actor last took it
    uint64_t scaleVersion = 0;         // and when `scale` was taken
    vec3 scale{1};                     // its object's lossy scale then
    // The fields a collider's spec is worked out from, bit for bit, when it was last worked out,
    // and its transform's version then: the same again means the same spec without asking.
    struct Fields {
        uint32_t bits[6] = {};
        bool operator==(const Fields&) const = default;
    };
    enum class Type : uint8_t { Box, Sphere, Capsule, Character, Mesh, Other };
    Type type = Type::Other; // which collider class it is; Other always asks for its spec
    Fields fields;
    uint64_t specVersion = 0;
    vec3 specScale{0}; // the lossy scale then
    // Whether a sync last left it as built, and its isTrigger then: with the same fields and no
    // word from its transform (moved, or its layer changed), the next sync has nothing to do for it.
    bool restKnown = false;
    bool restTrigger = false;
    bool queued = false; // its transform changed since the last sync: in the physics world's list
    // A character's last moves and where they ended, with the box that holds every shape they could
    // have met: a solid changed inside it makes the physics world forget the move.
    struct Remembered {
        CharacterMove key;
        CapsuleMover::Result result;
        btVector3 lo, hi;
    };
    std::vector<Remembered> moves;
    // A group member on a child object: the child's own placement and its parent's scale when its
    // place in the compound was worked out. While they stay, it moves with the group for nothing.
    struct Placement {
        vec3 position, scale, parentScale;
        quat rotation;
        bool operator==(const Placement&) const = default;
    };
    Placement placed{};
    // When a group of its object was last tried as it moved (the hierarchy's and the physics
    // world's change counts then).
    uint64_t triedHierarchy = 0, triedChanges = 0;

    // The shape's world transform in Bullet now.
    btTransform WorldTransform() const {
        if (!actor) return btTransform::getIdentity();
        if (actor->compound && child >= 0 && child < actor->compound->getNumChildShapes())
            return actor->co->getWorldTransform() * actor->compound->getChildTransform(child);
        return actor->co->getWorldTransform();
    }
};

} // namespace eng
