#pragma once
// The physics of one World, on Bullet: it keeps every active collider and rigid body in a Bullet
// world, moves colliders with their transforms, steps the rigid bodies and writes them back, and
// after the step tells components which trigger volumes were entered and left and which solid
// contacts began. It answers ray queries and moves character controllers. Create one per world and
// destroy it before the world:
//   World world;
//   PhysicsWorld physics(world);   // steps at Phase::Physics from now on
// docs/physics.md has the semantics.
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/physics/LayerMask.h"
#include "platform/physics/PairTracker.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/ShapeSpec.h"
#include "platform/runtime/World.h"

class btBroadphaseInterface;
class btTransform;
class btVector3;
class btCollisionDispatcher;
class btCollisionShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btDynamicsWorld;
class btSequentialImpulseConstraintSolver;
struct btOverlapFilterCallback;
class btOverlappingPairCallback;

namespace eng {

class CharacterController;
class Collider;
class Rigidbody;
class RayTree;
struct ColliderSlot;
struct PhysicsActor;

class PhysicsWorld : public System {
  public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics world of `world`, or null when it has none.
    static PhysicsWorld* Of(const World& world);
    World& GetWorld() const { return world_; }

    // One physics step of the frame's game time: colliders follow their transforms, bodies move and
    // are written back, then trigger exits, trigger enters and collision enters are delivered.
    void Step(World& world) override;

    // Acceleration of rigid bodies that use gravity, m/s² (default 0, -9.81, 0). Character
    // controllers never use it: the game moves them with its own gravity.
    vec3 Gravity() const { return gravity_; }
    void SetGravity(const vec3& gravity);

    // Whether colliders on layers `a` and `b` meet at all: contacts, trigger overlaps and the
    // character controller's sweeps (rays use their own masks). All pairs meet by default.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // The first solid collider along a ray within `maxDistance` metres whose object's layer is in
    // `layerMask`. Triggers never answer, nor does a shape the ray starts inside.
    RaycastHit Raycast(const Ray& ray, float maxDistance, uint32_t layerMask = kDefaultRaycastLayers);
    RaycastHit Raycast(const vec3& origin, const vec3& direction, float maxDistance,
                       uint32_t layerMask = kDefaultRaycastLayers);
    // Takes every collider's transform and fields into Bullet now. Queries do this themselves once a
    // frame (and after any collider was added or removed); call it when a query must see a collider
    // moved earlier in the same frame.
    void SyncTransforms();

    // Counts, for tests and benchmarks.
    int ColliderCount() const { return static_cast<int>(slots_.size()); }
    int BodyCount() const { return static_cast<int>(bodies_.size()); }
    int SleepingBodyCount() const;
    // Collider pairs overlapping (trigger pairs) as of the last step.
    int TriggerOverlapCount() const { return triggers_.OverlapCount(); }

  private:
    friend class Collider;
    friend class Rigidbody;
    friend class CharacterController;

    // The colliders and body of one object, told when its transform changes (PhysicsWorld.cpp).
    struct Watch;
    struct Shove {
        Ref<Rigidbody> body;
        vec3 velocity;
    };

    Watch& WatchOf(SceneObject& o);
    // The object's body, or null when it goes; an object with nothing left is no longer watched.
    void WatchBody(SceneObject& o, PhysicsActor* body);
    void Unwatch(SceneObject& o);
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    bool IsSleeping(const Rigidbody& rb) const;
    uint8_t MoveCharacter(CharacterController& cc, const vec3& delta);

    void SyncForQuery();
    // `fields`: every collider's fields are read too, not only those whose transform changed.
    void Sync(bool fields);
    void RefreshSlot(ColliderSlot& s);
    void Build(ColliderSlot& s, int kind, const ShapeSpec& spec, int layer);
    // Puts a built slot into the Bullet world as an actor of its own, with the shape it has.
    void MakeOwn(ColliderSlot& s);
    void Detach(ColliderSlot& s);
    void SwitchOff(ColliderSlot& s);
    void RefreshPose(ColliderSlot& s);
    // Groups: a static collider's object `o` moved; the static solids of its children, with its own
    // on the same layer, become one compound for each layer, which moves with it.
    void FormGroup(SceneObject& o);
    void MakeGroup(SceneObject& o, std::vector<ColliderSlot*> members);
    // The group's members become actors of their own again, all but `except` (which is being taken
    // out or rebuilt by the caller).
    void DismantleGroup(PhysicsActor& g, ColliderSlot* except);
    void RefreshMember(ColliderSlot& s);
    // The group follows its object's transform.
    void FollowGroup(PhysicsActor& g);
    // A static or trigger actor placed at `pose`, or whose compound changed (null): the bookkeeping
    // of a moved shape (bodies to wake, remembered moves to forget, the broad phase, the ray tree).
    void Replace(PhysicsActor& a, const btTransform* pose);
    // `all`: its pose is looked at even when its transform did not say it changed.
    void RefreshBody(PhysicsActor& b, bool all);
    // Takes a body out of the Bullet world and empties its compound (a collider of it changed).
    void DismantleBody(PhysicsActor& b);
    // Builds a body's compound from its object's solid colliders, takes the Rigidbody's settings
    // and puts it into the Bullet world.
    void AssembleBody(PhysicsActor& b);
    void ApplyGravity(PhysicsActor& b);
    void RemoveActor(PhysicsActor& a);
    // `a` was placed, moved or built this step: trigger pairs with it are tested again, rays see it.
    void Moved(PhysicsActor& a);
    void WakeBodiesAround(const PhysicsActor& a);
    void WakeBodiesNear(btVector3 lo, btVector3 hi);
    // Solid shapes changed within a box (before or after a move, or as built or taken out): the
    // characters' remembered moves that could have met them are forgotten; `self` keeps its own.
    void ForgetMovesNear(const btVector3& lo, const btVector3& hi, const PhysicsActor* self = nullptr);
    void ForgetMovesAround(const PhysicsActor& a);
    void ApplyBodyCommands();
    bool WriteBack();
    // Whether a Bullet step would change anything: without one the broad phase alone is brought up
    // to date.
    bool NeedsSimulation() const;
    void CollectContacts();
    void EvaluateTriggers();
    // `witness`: the pair's hint for the closed-form tests (ShapeOverlap.h).
    bool Overlap(const ColliderSlot& a, const ColliderSlot& b, int8_t* witness = nullptr);
    // Overlap of a trigger pair, with what is kept for it from one step to the next; `together`:
    // both colliders moved this step.
    bool TriggerOverlap(const ColliderSlot& x, const ColliderSlot& y, bool together);
    void Deliver(std::vector<PairTracker::Change>& changes, void (Component::*hook)(Collider&));
    static void TickThunk(btDynamicsWorld* world, float timeStep);

    World& world_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btOverlappingPairCallback> peers_; // keeps PhysicsActor::triggerPeers
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> bt_;
    std::unique_ptr<btCollisionShape> emptyShape_;

    std::vector<std::unique_ptr<ColliderSlot>> slots_; // in registration order
    std::unordered_map<uint32_t, ColliderSlot*> slotById_;
    std::vector<std::unique_ptr<PhysicsActor>> bodies_;
    std::unordered_map<const SceneObject*, PhysicsActor*> bodyOf_;
    std::unordered_map<const SceneObject*, std::unique_ptr<Watch>> watches_;
    // By moving object and layer.
    std::map<std::pair<const SceneObject*, int>, std::unique_ptr<PhysicsActor>> groups_;
    // Goes up whenever a static solid is built or a group breaks up: a group that could not be
    // formed is tried again only after it changed.
    uint64_t changes_ = 0;
    std::vector<ColliderSlot*> queued_; // slots whose transform changed since the last sync

    std::unique_ptr<RayTree> rayTree_; // apart, so Bullet's tree stays out of this header
    PairTracker triggers_;
    PairTracker contacts_;
    // What character moves found since the last step, by collider ids: triggers passed, solids touched.
    std::vector<std::pair<uint32_t, uint32_t>> characterTriggers_;
    std::vector<std::pair<uint32_t, uint32_t>> characterContacts_;
    std::vector<Shove> shoves_;
    std::vector<PhysicsActor*> moved_;      // actors Moved() this step
    std::vector<ColliderSlot*> characters_; // the character capsules' slots, for their remembered moves
    std::vector<btVector3> bodyBounds_;     // the dynamic bodies' bounds before a simulated step
    // The dynamic bodies in the world, the only ones a moved shape may wake; rebuilt when stale.
    std::vector<PhysicsActor*> dynamicBodies_;
    bool dynamicBodiesStale_ = true;
    // What is kept for a trigger pair, by collider ids: the axis that last showed it apart, and how
    // the second collider stood in the first's frame when it was last worked out, by which builds.
    struct PairMemo {
        float relative[12]; // origin, then basis rows
        uint64_t builtA = 0, builtB = 0;
        bool overlapping = false;
        int8_t witness = -1;
    };
    std::unordered_map<uint64_t, PairMemo> pairMemo_;
    uint64_t builds_ = 0;

    uint32_t layerMask_[32]; // bit j of entry i: layers i and j meet
    vec3 gravity_{0, -9.81f, 0};
    uint32_t nextId_ = 1;
    uint64_t step_ = 1;
    uint64_t syncedFrame_ = UINT64_MAX;
    bool structureDirty_ = true;
    bool layersChanged_ = false;
};

} // namespace eng
