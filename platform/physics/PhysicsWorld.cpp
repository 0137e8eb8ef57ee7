#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderSlot.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsConvert.h"
#include "platform/physics/RayTree.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeOverlap.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/PerWorld.h"

namespace eng {
namespace {
// Longer frames are cut into steps no longer than this, so fast bodies stay stable.
constexpr float kMaxSubstep = 1.0f / 60.0f;
// Rays longer than this (an "infinite" reach) are cut to it; the levels are far smaller.
constexpr float kMaxRayLength = 10000.0f;
// Shapes must overlap by more than this to count: a volume resting on the floor does not enter it.
constexpr float kOverlapSlop = 1e-3f;
// A body slower than Bullet's thresholds (0.8 m/s, 1 rad/s) for this long falls asleep: shards and
// crates come to rest well within it, and until they sleep every step runs the solver on them.
constexpr float kSleepAfter = 1.0f;

PhysicsActor* ActorOf(const btCollisionObject* co) {
    return static_cast<PhysicsActor*>(co->getUserPointer());
}
PhysicsActor* ActorOf(const btBroadphaseProxy* p) {
    return ActorOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

bool Below(const SceneObject& o, const SceneObject& root) {
    return o.GetTransform().IsChildOf(root.GetTransform());
}

// Trigger pairs are never handed to Bullet's narrow phase: the physics world tests them itself
// after the step, so Bullet only computes contacts between solids.
class ContactDispatcher : public btCollisionDispatcher {
  public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE)
            return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

// Which pairs the broad phase keeps: a trigger with anything, or a dynamic body with any solid;
// never two shapes of one object (but a trigger meets the members of a group on its object's
// children), never layers that do not meet, never a character or a body with what hangs below it in
// the hierarchy.
class PairFilter : public btOverlapFilterCallback {
  public:
    explicit PairFilter(const uint32_t* layers) : layers_(layers) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const PhysicsActor* a = ActorOf(p0);
        const PhysicsActor* b = ActorOf(p1);
        if (!a || !b) return false;
        if (a->object == b->object && !(a->group && b->kind == ActorKind::Trigger) &&
            !(b->group && a->kind == ActorKind::Trigger))
            return false;
        if (!(layers_[a->layer & 31] >> (b->layer & 31) & 1u)) return false;
        if (a->kind == ActorKind::Trigger || b->kind == ActorKind::Trigger) return true;
        bool dynA = a->kind == ActorKind::Body && a->dynamic;
        bool dynB = b->kind == ActorKind::Body && b->dynamic;
        if (!dynA && !dynB) return false;
        // A character or a body never collides with colliders on its own child objects.
        if ((a->kind == ActorKind::Character || a->kind == ActorKind::Body) && Below(*b->object, *a->object))
            return false;
        if ((b->kind == ActorKind::Character || b->kind == ActorKind::Body) && Below(*a->object, *b->object))
            return false;
        return true;
    }

  private:
    const uint32_t* layers_;
};

void DropPeer(PhysicsActor& a, const PhysicsActor* b) {
    auto& list = a.triggerPeers;
    auto it = std::find(list.begin(), list.end(), b);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

// Told by the broad phase of every pair it makes and drops, after the filter above.
class TriggerPeers : public btOverlappingPairCallback {
  public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override {
        PhysicsActor* a = ActorOf(p0);
        PhysicsActor* b = ActorOf(p1);
        if (a && b && (a->kind == ActorKind::Trigger || b->kind == ActorKind::Trigger)) {
            a->triggerPeers.push_back(b);
            b->triggerPeers.push_back(a);
        }
        return nullptr;
    }
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) override {
        PhysicsActor* a = ActorOf(p0);
        PhysicsActor* b = ActorOf(p1);
        if (a && b) {
            DropPeer(*a, b);
            DropPeer(*b, a);
        }
        return nullptr;
    }
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* p, btDispatcher*) override {
        PhysicsActor* a = ActorOf(p);
        if (!a) return;
        for (PhysicsActor* b : a->triggerPeers)
            DropPeer(*b, a);
        a->triggerPeers.clear();
    }
};

// Collects whether two shapes overlap, without touching Bullet's contact caches.
struct OverlapResult : btManifoldResult {
    bool overlapping = false;
    OverlapResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
        : btManifoldResult(a, b) {
        m_closestPointDistanceThreshold = 0;
    }
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        if (depth < -kOverlapSlop) overlapping = true;
    }
};

// Meets a ray with the shapes of the solid actors the ray tree hands it (every collider is a box,
// sphere, capsule or cylinder), keeping the nearest.
struct RayQuery {
    vec3 origin, direction;
    uint32_t mask;
    float best;
    ColliderSlot* slot = nullptr;
    vec3 normal{0};
    RayQuery(const vec3& o, const vec3& d, float length, uint32_t m)
        : origin(o), direction(d), mask(m), best(length) {}
    void Visit(const PhysicsActor& a) {
        if (a.kind == ActorKind::Trigger || !a.inWorld) return;
        // Layer and activity are read now, so a change made this frame is already seen; a group's
        // members are on objects of their own.
        auto seen = [this](const SceneObject& o) {
            return (mask >> o.Layer() & 1u) && o.ActiveInHierarchy();
        };
        if (!a.group && !seen(*a.object)) return;
        for (ColliderSlot* s : a.slots) {
            if (!s->collider->enabled || (a.group && !seen(*s->object))) continue;
            btTransform pose = s->WorldTransform();
            const btMatrix3x3& basis = pose.getBasis();
            glm::mat3 rotation;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    rotation[c][r] = basis[r][c];
            float t;
            vec3 n;
            if (s->spec.RayHit(ToGlm(pose.getOrigin()), rotation, origin, direction, best, t, n) &&
                t < best) {
                best = t;
                slot = s;
                normal = n;
            }
        }
    }
};

PairTracker::Side SideOf(const ColliderSlot& s) {
    return {s.id, s.collider, s.object};
}

// Where a lone collider's Bullet object sits: the object's placement with the shape's centre
// offset; a character's capsule stays upright whatever the object's rotation.
ColliderSlot::Type TypeOf(const Collider& c) {
    using T = ColliderSlot::Type;
    // Exact classes only: a subclass may shape itself from fields of its own.
    const std::type_info& t = typeid(c);
    return t == typeid(BoxCollider)           ? T::Box
           : t == typeid(SphereCollider)      ? T::Sphere
           : t == typeid(CapsuleCollider)     ? T::Capsule
           : t == typeid(CharacterController) ? T::Character
           : t == typeid(MeshCollider)        ? T::Mesh
                                              : T::Other;
}

void Put(ColliderSlot::Fields& f, int at, const vec3& v) {
    std::memcpy(&f.bits[at], &v[0], sizeof(float) * 3);
}
void Put(ColliderSlot::Fields& f, int at, float v) {
    std::memcpy(&f.bits[at], &v, sizeof v);
}

// What the collider's spec is worked out from now, or false when its class is not known here.
bool ReadFields(const ColliderSlot& s, ColliderSlot::Fields& f) {
    using T = ColliderSlot::Type;
    const Collider* c = s.collider;
    switch (s.type) {
    case T::Box: {
        auto* b = static_cast<const BoxCollider*>(c);
        Put(f, 0, b->size);
        Put(f, 3, b->center);
        return true;
    }
    case T::Sphere: {
        auto* b = static_cast<const SphereCollider*>(c);
        Put(f, 0, b->center);
        Put(f, 3, b->radius);
        return true;
    }
    case T::Capsule: {
        auto* b = static_cast<const CapsuleCollider*>(c);
        Put(f, 0, b->center);
        Put(f, 3, b->radius);
        Put(f, 4, b->height);
        f.bits[5] = static_cast<uint32_t>(b->direction);
        return true;
    }
    case T::Character: {
        auto* b = static_cast<const CharacterController*>(c);
        Put(f, 0, b->center);
        Put(f, 3, b->radius);
        Put(f, 4, b->height);
        return true;
    }
    case T::Mesh:
        f.bits[0] = static_cast<uint32_t>(static_cast<const MeshCollider*>(c)->Primitive());
        return true;
    case T::Other:
        break;
    }
    return false;
}

template <class T> bool Same(const ColliderSlot::Fields& f, int at, const T& v) {
    return std::memcmp(&f.bits[at], &v, sizeof v) == 0;
}

// ReadFields(s) == s.fields, read in place: the sync asks it of every collider twice a frame.
inline bool SameFields(const ColliderSlot& s) {
    using T = ColliderSlot::Type;
    const Collider* c = s.collider;
    const ColliderSlot::Fields& f = s.fields;
    // Most of a level is boxes: they are told before the switch, both fields in one comparison
    // when they lie side by side (the test folds away).
    if (s.type == T::Box) {
        auto* b = static_cast<const BoxCollider*>(c);
        const auto* size = reinterpret_cast<const unsigned char*>(&b->size);
        if (reinterpret_cast<const unsigned char*>(&b->center) == size + sizeof(vec3))
            return std::memcmp(&f.bits[0], size, 2 * sizeof(vec3)) == 0;
        return Same(f, 0, b->size) && Same(f, 3, b->center);
    }
    switch (s.type) {
    case T::Box:
        break;
    case T::Sphere: {
        auto* b = static_cast<const SphereCollider*>(c);
        return Same(f, 0, b->center) && Same(f, 3, b->radius);
    }
    case T::Capsule: {
        auto* b = static_cast<const CapsuleCollider*>(c);
        return Same(f, 0, b->center) && Same(f, 3, b->radius) && Same(f, 4, b->height) &&
               f.bits[5] == static_cast<uint32_t>(b->direction);
    }
    case T::Character: {
        auto* b = static_cast<const CharacterController*>(c);
        return Same(f, 0, b->center) && Same(f, 3, b->radius) && Same(f, 4, b->height);
    }
    case T::Mesh:
        return f.bits[0] == static_cast<uint32_t>(static_cast<const MeshCollider*>(c)->Primitive());
    case T::Other:
        break;
    }
    return false;
}

// Whether a sync would leave the slot as it is, its transform unchanged: built, enabled, as trigger
// or not as before, and its shape's fields unchanged since the last refresh.
inline bool Resting(const ColliderSlot& s) {
    const Collider& c = *s.collider;
    return s.restKnown && s.actor && c.enabled && c.isTrigger == s.restTrigger && SameFields(s);
}

bool SamePose(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
           a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
}

btTransform ShapePose(const ColliderSlot& s, ActorKind kind) {
    const Transform& t = s.object->GetTransform();
    quat r = t.Rotation();
    vec3 centre = t.Position() + r * s.spec.centre;
    return ToBt(kind == ActorKind::Character ? IdentityQuat() : r, centre);
}
} // namespace

// ------------------------------------------------------------------------------------------- setup

struct PhysicsWorld::Watch final : TransformListener {
    PhysicsWorld* physics = nullptr;
    std::vector<ColliderSlot*> slots;
    PhysicsActor* body = nullptr;

    void TransformChanged(Transform&) override {
        for (ColliderSlot* s : slots)
            if (!s->queued) {
                s->queued = true;
                physics->queued_.push_back(s);
            }
        if (body) body->poseChanged = true;
    }
};

PhysicsWorld::Watch& PhysicsWorld::WatchOf(SceneObject& o) {
    auto& w = watches_[&o];
    if (!w) {
        w = std::make_unique<Watch>();
        w->physics = this;
        o.GetTransform().SetListener(w.get());
    }
    return *w;
}

void PhysicsWorld::WatchBody(SceneObject& o, PhysicsActor* body) {
    if (body) {
        WatchOf(o).body = body;
        return;
    }
    if (auto w = watches_.find(&o); w != watches_.end()) w->second->body = nullptr;
    Unwatch(o);
}

void PhysicsWorld::Unwatch(SceneObject& o) {
    auto it = watches_.find(&o);
    if (it == watches_.end() || !it->second->slots.empty() || it->second->body) return;
    if (o.GetTransform().Listener() == it->second.get()) o.GetTransform().SetListener(nullptr);
    watches_.erase(it);
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world), rayTree_(std::make_unique<RayTree>()) {
    std::fill(std::begin(layerMask_), std::end(layerMask_), kAllLayers);
    // Bullet's pools are filled in at once (4,096 of each by default, 4 MB); a level holds a few
    // hundred touching pairs, and a full pool only falls back to the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<ContactDispatcher>(config_.get());
    auto broadphase = std::make_unique<btDbvtBroadphase>();
    // A moving proxy's box is grown ahead of it by half its size, so a car or a walking creature
    // is put back into the tree every few frames instead of every frame.
    broadphase->m_prediction = 0.5f;
    broadphase_ = std::move(broadphase);
    filter_ = std::make_unique<PairFilter>(layerMask_);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    peers_ = std::make_unique<TriggerPeers>();
    broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(peers_.get());
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    bt_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                    config_.get());
    bt_->setGravity(ToBt(gravity_));
    gDeactivationTime = kSleepAfter; // Bullet's, for every world; the game has one setting
    // Static colliders sleep; the sync refreshes their bounds when they move.
    bt_->setForceUpdateAllAabbs(false);
    bt_->setInternalTickCallback(&PhysicsWorld::TickThunk, this);
    emptyShape_ = std::make_unique<btEmptyShape>();
    PerWorld<PhysicsWorld>::Add(world, this);
    world.AddSystem(Phase::Physics, this);
    // Colliders and bodies already active when the physics world arrives.
    world.ForEachObject([this](SceneObject& o) {
        if (!o.ActiveInHierarchy()) return;
        for (auto& c : o.Components()) {
            if (!c->IsActive()) continue;
            if (auto* col = dynamic_cast<Collider*>(c.get()))
                Register(*col);
            else if (auto* rb = dynamic_cast<Rigidbody*>(c.get()))
                Register(*rb);
        }
    });
}

PhysicsWorld::~PhysicsWorld() {
    world_.RemoveSystem(this);
    PerWorld<PhysicsWorld>::Remove(this);
    for (auto& [object, watch] : watches_) {
        Transform& t = const_cast<SceneObject*>(object)->GetTransform();
        if (t.Listener() == watch.get()) t.SetListener(nullptr);
    }
    for (auto& [object, g] : groups_)
        RemoveActor(*g);
    for (auto& s : slots_) {
        if (s->own) RemoveActor(*s->own);
        s->collider->slot_ = nullptr;
        s->collider->physics_ = nullptr;
    }
    for (auto& b : bodies_) {
        RemoveActor(*b);
        b->rigidbody->actor_ = nullptr;
        b->rigidbody->physics_ = nullptr;
    }
    slots_.clear();
    bodies_.clear();
    groups_.clear();
    dynamicBodies_.clear();
    broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
}

PhysicsWorld* PhysicsWorld::Of(const World& world) {
    return PerWorld<PhysicsWorld>::Of(world);
}

void PhysicsWorld::SetGravity(const vec3& gravity) {
    gravity_ = gravity;
    bt_->setGravity(ToBt(gravity));
    // Each body takes the new gravity at the next sync; sleeping ones must wake to feel it.
    for (auto& b : bodies_)
        if (b->inWorld) b->co->activate(true);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::ErrorF("IgnoreLayerCollision: layers ", a, " and ", b, " must both be 0-31; nothing changed");
        return;
    }
    if (ignore) {
        layerMask_[a] &= ~(1u << b);
        layerMask_[b] &= ~(1u << a);
    } else {
        layerMask_[a] |= 1u << b;
        layerMask_[b] |= 1u << a;
    }
    // Pairs already in the broad phase were let in under the old rule.
    layersChanged_ = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !(layerMask_[a] >> b & 1u);
}

// ------------------------------------------------------------------------------------ registration

void PhysicsWorld::Register(Collider& c) {
    if (c.slot_) return;
    auto s = std::make_unique<ColliderSlot>();
    s->collider = &c;
    s->object = &c.Object();
    s->id = nextId_++;
    s->character = dynamic_cast<CharacterController*>(&c) != nullptr;
    s->type = TypeOf(c);
    c.slot_ = s.get();
    c.physics_ = this;
    if (s->character) characters_.push_back(s.get());
    WatchOf(*s->object).slots.push_back(s.get());
    slotById_[s->id] = s.get();
    slots_.push_back(std::move(s));
    structureDirty_ = true;
}

void PhysicsWorld::Unregister(Collider& c) {
    ColliderSlot* s = c.slot_;
    if (!s) return;
    Detach(*s);
    triggers_.Forget(s->id);
    contacts_.Forget(s->id);
    slotById_.erase(s->id);
    if (s->character) characters_.erase(std::find(characters_.begin(), characters_.end(), s));
    if (s->queued) queued_.erase(std::find(queued_.begin(), queued_.end(), s));
    for (auto it = pairMemo_.begin(); it != pairMemo_.end();)
        it = (it->first >> 32 == s->id || (it->first & 0xffffffffu) == s->id) ? pairMemo_.erase(it)
                                                                              : std::next(it);
    if (auto w = watches_.find(s->object); w != watches_.end()) {
        auto& list = w->second->slots;
        list.erase(std::remove(list.begin(), list.end(), s), list.end());
        Unwatch(*s->object);
    }
    c.slot_ = nullptr;
    c.physics_ = nullptr;
    auto it = std::find_if(slots_.begin(), slots_.end(), [s](auto& p) { return p.get() == s; });
    if (it != slots_.end()) slots_.erase(it);
    structureDirty_ = true;
}

// -------------------------------------------------------------------------------------------- sync

void PhysicsWorld::SyncTransforms() {
    Sync(true);
}

void PhysicsWorld::SyncForQuery() {
    if (structureDirty_ || layersChanged_ || syncedFrame_ != world_.Time().frame) Sync(false);
}

void PhysicsWorld::Sync(bool fields) {
    if (layersChanged_) {
        for (auto& s : slots_) {
            s->layer = -1; // forces a rebuild under the new rule
            s->restKnown = false;
        }
        for (auto& b : bodies_)
            b->dismantled = true;
        layersChanged_ = false;
    }
    // After a change to bodies or layers every slot is looked at again.
    const bool all = structureDirty_ || layersChanged_;
    if (structureDirty_) {
        for (auto& b : bodies_)
            b->onCharacter = false;
        for (auto& s : slots_) {
            auto it = bodyOf_.find(s->object);
            s->body = it == bodyOf_.end() ? nullptr : it->second;
            if (s->body && s->character) s->body->onCharacter = true;
        }
        structureDirty_ = false;
    }
    // Groups follow their objects first: their members on children are then passed over.
    for (auto& [key, g] : groups_)
        FollowGroup(*g);
    // A collider's transform is looked at when it said it changed; its fields at the step.
    if (all || fields) {
        for (auto& s : slots_)
            if (all || s->queued || !Resting(*s)) RefreshSlot(*s);
    } else {
        for (ColliderSlot* s : queued_)
            RefreshSlot(*s);
    }
    for (ColliderSlot* s : queued_)
        s->queued = false;
    queued_.clear();
    // A body's settings are taken at the step too; before a query only a moved one is looked at.
    for (auto& b : bodies_)
        if (all || fields || b->poseChanged) RefreshBody(*b, all);
    syncedFrame_ = world_.Time().frame;
}

void PhysicsWorld::RefreshSlot(ColliderSlot& s) {
    Collider& c = *s.collider;
    const Transform& t = s.object->GetTransform();
    // A group member on a child that only moved with its parent: its group has followed. Its
    // transform is not read, so it tells of its own changes only, not of its parent's moves.
    if (s.actor && s.actor->group && !s.body && s.object != s.actor->object && Resting(s) &&
        s.layer == s.object->Layer()) {
        const Transform& parent = s.actor->object->GetTransform();
        if (t.Parent() == &parent &&
            ColliderSlot::Placement{t.LocalPosition(), t.LocalScale(), parent.LossyScale(),
                                    t.LocalRotation()} == s.placed)
            return;
    }
    // Read first, whatever follows: a transform whose placement was read tells of its next change.
    const uint64_t version = t.Version();
    if (!c.enabled) {
        SwitchOff(s);
        return;
    }
    ActorKind kind = s.character   ? ActorKind::Character
                     : c.isTrigger ? ActorKind::Trigger
                     : s.body      ? ActorKind::Body
                                   : ActorKind::Static;
    const int layer = s.object->Layer();
    // The same fields at the same scale keep the spec built: a collider that only moved is not
    // asked for its shape again.
    ColliderSlot::Fields fields;
    const bool known = ReadFields(s, fields);
    const bool sameFields = known && s.actor && fields == s.fields;
    bool sameSpec = sameFields && version == s.specVersion;
    if (!sameSpec) {
        // An unchanged transform version means an unchanged scale, so the lossy scale is not walked again.
        if (version != s.scaleVersion) {
            s.scale = t.LossyScale();
            s.scaleVersion = version;
        }
        sameSpec = sameFields && s.scale == s.specScale;
    }
    const ShapeSpec spec = sameSpec ? s.spec : c.Spec(s.scale);
    if (known) {
        s.fields = fields;
        s.specVersion = version;
        s.specScale = s.scale;
    }
    // A group member whose object left the group's object is taken out of it.
    const bool strayed = s.actor && s.actor->group && s.object != s.actor->object &&
                         t.Parent() != &s.actor->object->GetTransform();
    if (!s.actor || kind != s.kind || !(spec == s.spec) ||
        (kind == ActorKind::Body ? s.actor != s.body : s.layer != layer) || strayed)
        Build(s, static_cast<int>(kind), spec, layer);
    else if (kind != ActorKind::Body && version != s.poseVersion)
        RefreshPose(s);
    // Built and placed as its fields and transform say: at rest until one of them changes.
    s.restKnown = known && s.layer == layer;
    s.restTrigger = c.isTrigger;
}

void PhysicsWorld::Build(ColliderSlot& s, int kindValue, const ShapeSpec& spec, int layer) {
    auto kind = static_cast<ActorKind>(kindValue);
    Detach(s);
    s.kind = kind;
    s.spec = spec;
    s.layer = layer;
    s.shape = spec.Build();
    s.built = ++builds_;
    // Only a static solid can join a group.
    if (kind == ActorKind::Static) ++changes_;
    if (kind == ActorKind::Body) {
        // Joins the body's compound when the body is assembled, later in this sync.
        DismantleBody(*s.body);
        s.actor = s.body;
        return;
    }
    MakeOwn(s);
}

void PhysicsWorld::MakeOwn(ColliderSlot& s) {
    const ActorKind kind = s.kind;
    auto a = std::make_unique<PhysicsActor>();
    a->kind = kind;
    a->object = s.object;
    a->layer = s.layer;
    a->slots = {&s};
    auto co = std::make_unique<btCollisionObject>();
    co->setCollisionShape(s.shape.get());
    co->setUserPointer(a.get());
    int flags = kind == ActorKind::Character ? btCollisionObject::CF_KINEMATIC_OBJECT
                : kind == ActorKind::Trigger
                    ? btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE
                    : btCollisionObject::CF_STATIC_OBJECT;
    co->setCollisionFlags(flags);
    co->setFriction(kFriction);
    co->setRestitution(0);
    co->setWorldTransform(ShapePose(s, kind));
    a->pose = s.object->GetTransform().LocalToWorld();
    s.poseVersion = s.object->GetTransform().Version();
    a->co = std::move(co);
    bt_->addCollisionObject(a->co.get());
    // A character is always awake, so it wakes the bodies it touches; the rest sleep.
    if (kind == ActorKind::Character)
        a->co->forceActivationState(DISABLE_DEACTIVATION);
    else
        a->co->forceActivationState(ISLAND_SLEEPING);
    a->inWorld = true;
    Moved(*a);
    s.own = std::move(a);
    s.actor = s.own.get();
    if (kind == ActorKind::Static) WakeBodiesAround(*s.actor);
}

void PhysicsWorld::Detach(ColliderSlot& s) {
    if (!s.actor) return;
    if (s.own) {
        RemoveActor(*s.own);
        s.own.reset();
    } else if (s.actor->kind == ActorKind::Body) {
        DismantleBody(*s.actor);
    } else if (s.actor->group) {
        DismantleGroup(*s.actor, &s);
    }
    s.actor = nullptr;
    s.child = -1;
}

void PhysicsWorld::SwitchOff(ColliderSlot& s) {
    if (!s.actor) return;
    Detach(s);
    triggers_.Forget(s.id);
    contacts_.Forget(s.id);
}

void PhysicsWorld::RefreshPose(ColliderSlot& s) {
    if (!s.own) {
        RefreshMember(s);
        return;
    }
    PhysicsActor& a = *s.own;
    const Transform& t = s.object->GetTransform();
    const uint64_t version = t.Version();
    if (version == s.poseVersion) return;
    s.poseVersion = version;
    const glm::mat4& m = t.LocalToWorld();
    if (SameMatrix(m, a.pose)) return;
    a.pose = m;
    // A character turning, or an object moved back where it was, leaves the shape where it is.
    const btTransform pose = ShapePose(s, a.kind);
    if (SamePose(pose, a.co->getWorldTransform())) return;
    Replace(a, &pose);
    // A static shape that moves may carry others on its children: they move as one from now on.
    // Tried before, and nothing changed since: the same answer.
    if (a.kind == ActorKind::Static &&
        (s.triedHierarchy != Transform::HierarchyVersion() || s.triedChanges != changes_)) {
        s.triedHierarchy = Transform::HierarchyVersion();
        s.triedChanges = changes_;
        FormGroup(*s.object);
    }
}

void PhysicsWorld::Replace(PhysicsActor& a, const btTransform* pose) {
    // Bodies resting on it where it was, and those it lands on, must wake to notice; characters'
    // remembered moves near either place are forgotten. The broad phase has both boxes.
    const bool wakes = a.kind == ActorKind::Static;
    if (const btBroadphaseProxy* p = a.co->getBroadphaseHandle()) {
        if (wakes) WakeBodiesNear(p->m_aabbMin, p->m_aabbMax);
        if (a.kind != ActorKind::Trigger) ForgetMovesNear(p->m_aabbMin, p->m_aabbMax, &a);
    }
    if (pose) a.co->setWorldTransform(*pose);
    bt_->updateSingleAabb(a.co.get());
    Moved(a);
    if (wakes) WakeBodiesAround(a);
}

// ------------------------------------------------------------------------------------------ groups

void PhysicsWorld::FormGroup(SceneObject& o) {
    auto w = watches_.find(&o);
    if (w == watches_.end()) return;
    Watch& watch = *w->second;
    // Static solids of its own and of its children, by layer (a group is one actor, on one layer).
    std::vector<ColliderSlot*> found;
    auto take = [&found](const std::vector<ColliderSlot*>& slots) {
        for (ColliderSlot* s : slots)
            if (s->own && s->kind == ActorKind::Static) found.push_back(s);
    };
    take(watch.slots);
    const size_t ownCount = found.size();
    for (const Transform* c : o.GetTransform().Children()) {
        auto cw = watches_.find(&c->Object());
        // A child with a body, or a character, moves by itself.
        if (cw == watches_.end() || cw->second->body) continue;
        const auto& slots = cw->second->slots;
        if (std::none_of(slots.begin(), slots.end(), [](const ColliderSlot* s) { return s->character; }))
            take(slots);
    }
    if (found.size() == ownCount) return;
    std::stable_sort(found.begin(), found.end(),
                     [](const ColliderSlot* a, const ColliderSlot* b) { return a->layer < b->layer; });
    for (size_t from = 0; from < found.size();) {
        size_t to = from;
        bool children = false;
        for (; to < found.size() && found[to]->layer == found[from]->layer; ++to)
            children = children || found[to]->object != &o;
        if (to - from >= 2 && children && !groups_.count({&o, found[from]->layer}))
            MakeGroup(o, std::vector<ColliderSlot*>(found.begin() + from, found.begin() + to));
        from = to;
    }
}

void PhysicsWorld::MakeGroup(SceneObject& o, std::vector<ColliderSlot*> members) {
    auto g = std::make_unique<PhysicsActor>();
    g->kind = ActorKind::Static;
    g->group = true;
    g->object = &o;
    g->layer = members.front()->layer;
    g->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(members.size()));
    const Transform& t = o.GetTransform();
    const btTransform pose = ToBt(t.Rotation(), t.Position());
    g->pose = t.LocalToWorld();
    g->poseVersion = t.Version();
    for (size_t i = 0; i < members.size(); ++i) {
        ColliderSlot& s = *members[i];
        btTransform place(btQuaternion::getIdentity(), ToBt(s.spec.centre));
        if (s.object != &o) {
            place = pose.inverseTimes(ShapePose(s, ActorKind::Static));
            const Transform& ct = s.object->GetTransform();
            s.placed = {ct.LocalPosition(), ct.LocalScale(), t.LossyScale(), ct.LocalRotation()};
            // It moved with its parent since the last sync: what rested on it where it was wakes.
            WakeBodiesAround(*s.own);
        }
        g->compound->addChildShape(place, s.shape.get());
        RemoveActor(*s.own);
        s.own.reset();
        s.actor = g.get();
        s.child = static_cast<int>(i);
    }
    g->slots = std::move(members);
    auto co = std::make_unique<btCollisionObject>();
    co->setCollisionShape(g->compound.get());
    co->setUserPointer(g.get());
    co->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    co->setFriction(kFriction);
    co->setRestitution(0);
    co->setWorldTransform(pose);
    g->co = std::move(co);
    bt_->addCollisionObject(g->co.get());
    g->co->forceActivationState(ISLAND_SLEEPING);
    g->inWorld = true;
    Moved(*g);
    WakeBodiesAround(*g);
    const int layer = g->layer;
    groups_[{&o, layer}] = std::move(g);
}

void PhysicsWorld::DismantleGroup(PhysicsActor& g, ColliderSlot* except) {
    auto it = groups_.find({g.object, g.layer});
    if (it == groups_.end() || it->second.get() != &g) return;
    std::unique_ptr<PhysicsActor> keep = std::move(it->second);
    groups_.erase(it);
    RemoveActor(g);
    ++changes_;
    for (ColliderSlot* s : g.slots) {
        s->actor = nullptr;
        s->child = -1;
        if (s != except) MakeOwn(*s);
    }
}

void PhysicsWorld::FollowGroup(PhysicsActor& g) {
    const Transform& t = g.object->GetTransform();
    if (t.Version() == g.poseVersion) return;
    g.poseVersion = t.Version();
    const glm::mat4& m = t.LocalToWorld();
    if (SameMatrix(m, g.pose)) return;
    g.pose = m;
    const btTransform pose = ToBt(t.Rotation(), t.Position());
    if (SamePose(pose, g.co->getWorldTransform())) return;
    Replace(g, &pose);
}

void PhysicsWorld::RefreshMember(ColliderSlot& s) {
    PhysicsActor& g = *s.actor;
    const Transform& t = s.object->GetTransform();
    const uint64_t version = t.Version();
    if (version == s.poseVersion) return;
    s.poseVersion = version;
    FollowGroup(g);
    if (s.object == g.object) return;
    // A child keeps its place in the compound while its own placement and its parent's scale stay.
    const Transform& parent = g.object->GetTransform();
    const ColliderSlot::Placement now{t.LocalPosition(), t.LocalScale(), parent.LossyScale(),
                                      t.LocalRotation()};
    if (now == s.placed) return;
    s.placed = now;
    g.compound->updateChildTransform(s.child,
                                     g.co->getWorldTransform().inverseTimes(ShapePose(s, ActorKind::Static)));
    Replace(g, nullptr);
}

void PhysicsWorld::Moved(PhysicsActor& a) {
    ForgetMovesAround(a);
    if (a.movedStep != step_) moved_.push_back(&a);
    a.movedStep = step_;
    rayTree_->Touch(a);
}

void PhysicsWorld::RemoveActor(PhysicsActor& a) {
    if (a.inWorld) ForgetMovesAround(a);
    rayTree_->Remove(a);
    if (a.movedStep == step_) {
        moved_.erase(std::remove(moved_.begin(), moved_.end(), &a), moved_.end());
        a.movedStep = 0;
    }
    if (!a.inWorld) return;
    if (a.kind == ActorKind::Body) dynamicBodiesStale_ = true;
    if (a.kind == ActorKind::Body)
        bt_->removeRigidBody(a.Body());
    else
        bt_->removeCollisionObject(a.co.get());
    a.inWorld = false;
}

void PhysicsWorld::WakeBodiesAround(const PhysicsActor& a) {
    if (bodies_.empty()) return;
    if (const btBroadphaseProxy* p = a.inWorld ? a.co->getBroadphaseHandle() : nullptr) {
        WakeBodiesNear(p->m_aabbMin, p->m_aabbMax);
        return;
    }
    btVector3 lo, hi;
    a.co->getCollisionShape()->getAabb(a.co->getWorldTransform(), lo, hi);
    WakeBodiesNear(lo, hi);
}

void PhysicsWorld::WakeBodiesNear(btVector3 lo, btVector3 hi) {
    if (dynamicBodiesStale_) {
        dynamicBodies_.clear();
        for (auto& b : bodies_)
            if (b->dynamic && b->inWorld) dynamicBodies_.push_back(b.get());
        dynamicBodiesStale_ = false;
    }
    if (dynamicBodies_.empty()) return;
    const btVector3 margin(0.05f, 0.05f, 0.05f);
    lo -= margin;
    hi += margin;
    // The bodies are few and the static shapes many: their own bounds are looked at, not the tree.
    for (PhysicsActor* b : dynamicBodies_) {
        const btBroadphaseProxy* p = b->co->getBroadphaseHandle();
        if (p && TestAabbAgainstAabb2(lo, hi, p->m_aabbMin, p->m_aabbMax)) b->co->activate(true);
    }
}

void PhysicsWorld::ForgetMovesNear(const btVector3& lo, const btVector3& hi, const PhysicsActor* self) {
    for (ColliderSlot* c : characters_) {
        if (c->moves.empty() || c->actor == self) continue;
        auto& m = c->moves;
        m.erase(std::remove_if(m.begin(), m.end(),
                               [&](const auto& r) { return TestAabbAgainstAabb2(lo, hi, r.lo, r.hi); }),
                m.end());
    }
}

void PhysicsWorld::ForgetMovesAround(const PhysicsActor& a) {
    if (a.kind == ActorKind::Trigger || !a.co) return;
    bool any = false;
    for (const ColliderSlot* c : characters_)
        any = any || (!c->moves.empty() && c->actor != &a);
    if (!any) return;
    // In the broad phase its box is already worked out.
    if (const btBroadphaseProxy* p = a.inWorld ? a.co->getBroadphaseHandle() : nullptr) {
        ForgetMovesNear(p->m_aabbMin, p->m_aabbMax, &a);
        return;
    }
    btVector3 lo, hi;
    a.co->getCollisionShape()->getAabb(a.co->getWorldTransform(), lo, hi);
    ForgetMovesNear(lo, hi, &a);
}

// -------------------------------------------------------------------------------------------- step

void PhysicsWorld::TickThunk(btDynamicsWorld* world, float) {
    static_cast<PhysicsWorld*>(world->getWorldUserInfo())->CollectContacts();
}

void PhysicsWorld::CollectContacts() {
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        PhysicsActor* a = ActorOf(m->getBody0());
        PhysicsActor* b = ActorOf(m->getBody1());
        if (!a || !b) continue;
        const btManifoldPoint& p = m->getContactPoint(0);
        ColliderSlot* sa = a->SlotAt(a->compound ? p.m_index0 : -1);
        ColliderSlot* sb = b->SlotAt(b->compound ? p.m_index1 : -1);
        if (sa && sb) contacts_.Report(SideOf(*sa), SideOf(*sb), true);
    }
}

bool PhysicsWorld::Overlap(const ColliderSlot& a, const ColliderSlot& b, int8_t* witness) {
    btTransform ta = a.WorldTransform(), tb = b.WorldTransform();
    switch (QuickOverlap({a.spec, ta, a.shape->getMargin()}, {b.spec, tb, b.shape->getMargin()}, kOverlapSlop,
                         witness)) {
    case OverlapAnswer::Yes:
        return true;
    case OverlapAnswer::No:
        return false;
    case OverlapAnswer::Unknown:
        break;
    }
    btCollisionObjectWrapper wa(nullptr, a.shape.get(), a.actor->co.get(), ta, -1, a.child);
    btCollisionObjectWrapper wb(nullptr, b.shape.get(), b.actor->co.get(), tb, -1, b.child);
    btCollisionAlgorithm* algorithm =
        dispatcher_->findAlgorithm(&wa, &wb, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!algorithm) return false;
    OverlapResult result(&wa, &wb);
    algorithm->processCollision(&wa, &wb, bt_->getDispatchInfo(), &result);
    algorithm->~btCollisionAlgorithm();
    dispatcher_->freeCollisionAlgorithm(algorithm);
    return result.overlapping;
}

bool PhysicsWorld::TriggerOverlap(const ColliderSlot& x, const ColliderSlot& y, bool together) {
    // In the order of their ids, so the pair's memo means the same whichever side Bullet put first.
    const ColliderSlot& a = x.id < y.id ? x : y;
    const ColliderSlot& b = x.id < y.id ? y : x;
    PairMemo& m = pairMemo_[(uint64_t(a.id) << 32) | b.id];
    if (!together) {
        m.builtA = 0; // the relative placement below is stale now
        return Overlap(a, b, &m.witness);
    }
    // Two colliders that moved together (a car and its rails) overlap as they did when they last
    // stood to each other this way: within a hundredth of a millimetre, the rounding of placements
    // moved together, far below the millimetre an overlap must have.
    const btTransform relative = a.WorldTransform().inverseTimes(b.WorldTransform());
    float now[12];
    for (int i = 0; i < 3; ++i) {
        now[i] = relative.getOrigin()[i];
        for (int j = 0; j < 3; ++j)
            now[3 + 3 * i + j] = relative.getBasis()[i][j];
    }
    if (m.builtA == a.built && m.builtB == b.built) {
        constexpr float kSame = 1e-5f;
        bool same = true;
        for (int i = 0; same && i < 12; ++i)
            same = std::fabs(now[i] - m.relative[i]) < kSame;
        if (same) return m.overlapping;
    }
    std::memcpy(m.relative, now, sizeof now);
    m.builtA = a.built;
    m.builtB = b.built;
    m.overlapping = Overlap(a, b, &m.witness);
    return m.overlapping;
}

void PhysicsWorld::EvaluateTriggers() {
    triggers_.Begin();
    // Only pairs with something that moved this step are looked at again; resting ones keep what
    // they had. A pair leaves the broad phase only when one side moves or goes.
    for (PhysicsActor* a : moved_)
        for (ColliderSlot* s : a->slots)
            triggers_.Moved(s->id);
    for (PhysicsActor* a : moved_)
        for (PhysicsActor* b : a->triggerPeers) {
            // A pair of two moved actors is looked at once, from the first of them.
            if (b->movedStep == step_ && b < a) continue;
            if (!a->inWorld || !b->inWorld) continue;
            // The broad phase keeps pairs whose boxes come near; apart boxes cannot overlap.
            const btBroadphaseProxy* pa = a->co->getBroadphaseHandle();
            const btBroadphaseProxy* pb = b->co->getBroadphaseHandle();
            const bool apart =
                pa && pb && !TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax);
            const bool together = a->movedStep == step_ && b->movedStep == step_;
            for (ColliderSlot* sa : a->slots)
                for (ColliderSlot* sb : b->slots) {
                    // A trigger on a group's object and the group's own members are one object.
                    if (sa->object == sb->object) continue;
                    // A group's box holds all its members: one far from the other side is apart
                    // (two that moved together answer from what is kept for them anyway).
                    bool far = apart;
                    if (!far && !together && (a->group || b->group)) {
                        const ColliderSlot& m = a->group ? *sa : *sb;
                        const btBroadphaseProxy* other = a->group ? pb : pa;
                        btVector3 lo, hi;
                        m.shape->getAabb(m.WorldTransform(), lo, hi);
                        far = other && !TestAabbAgainstAabb2(lo, hi, other->m_aabbMin, other->m_aabbMax);
                    }
                    triggers_.Report(SideOf(*sa), SideOf(*sb), !far && TriggerOverlap(*sa, *sb, together));
                }
        }
    for (auto [ccId, triggerId] : characterTriggers_) {
        auto ca = slotById_.find(ccId), tr = slotById_.find(triggerId);
        if (ca == slotById_.end() || tr == slotById_.end() || !ca->second->actor || !tr->second->actor)
            continue;
        triggers_.Report(SideOf(*ca->second), SideOf(*tr->second), true, true);
    }
    characterTriggers_.clear();
}

bool PhysicsWorld::NeedsSimulation() const {
    // An awake body, a kinematic body or a character that moved (either may push or wake a body),
    // or a contact that Bullet would refresh because one side is awake.
    for (auto& b : bodies_)
        if (b->inWorld && (b->dynamic ? b->co->isActive() : b->movedStep == step_)) return true;
    for (const PhysicsActor* a : moved_)
        if (a->kind == ActorKind::Character) return true;
    for (int i = 0, n = dispatcher_->getNumManifolds(); i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        if (m->getNumContacts() > 0 && (m->getBody0()->isActive() || m->getBody1()->isActive())) return true;
    }
    return false;
}

void PhysicsWorld::Step(World& world) {
    const float dt = world.Time().deltaTime;
    Sync(true);
    ApplyBodyCommands();
    bool simulated = dt > 0;
    if (simulated) {
        contacts_.Begin();
        if (NeedsSimulation()) {
            // Where the bodies were, for the characters' remembered moves near them.
            bodyBounds_.clear();
            for (auto& b : bodies_) {
                const btBroadphaseProxy* p = b->inWorld ? b->co->getBroadphaseHandle() : nullptr;
                bodyBounds_.push_back(p ? p->m_aabbMin : btVector3(0, 0, 0));
                bodyBounds_.push_back(p ? p->m_aabbMax : btVector3(0, 0, 0));
            }
            int n = std::max(1, static_cast<int>(std::ceil(dt / kMaxSubstep - 1e-3f)));
            for (int i = 0; i < n; ++i)
                bt_->stepSimulation(dt / n, 0);
            // Colliders carried by the bodies that moved (a trigger on a thrown car) follow them now.
            const bool wrote = WriteBack();
            bodyBounds_.clear();
            // The write-back told which transforms changed: those of the bodies and what hangs below.
            if (wrote) {
                for (auto& [key, g] : groups_)
                    FollowGroup(*g);
                for (ColliderSlot* s : queued_)
                    if (s->own || (s->actor && s->actor->group)) RefreshPose(*s);
            }
            // Bounds of the bodies where they came to rest, for the overlap tests below.
            bt_->updateAabbs();
        } else {
            // Nothing the solver would move: the broad phase takes in what moved (triggers, shapes
            // far from any body) and the resting contacts stand as they are.
            if (!moved_.empty()) broadphase_->calculateOverlappingPairs(dispatcher_.get());
            WriteBack();
            CollectContacts();
        }
        for (auto [ccId, otherId] : characterContacts_) {
            auto ca = slotById_.find(ccId), ob = slotById_.find(otherId);
            if (ca == slotById_.end() || ob == slotById_.end() || !ca->second->actor || !ob->second->actor)
                continue;
            contacts_.Report(SideOf(*ca->second), SideOf(*ob->second), true);
        }
    }
    characterContacts_.clear();
    EvaluateTriggers();

    std::vector<PairTracker::Change> entered, exited, touched, parted;
    triggers_.End(entered, exited, false);
    if (simulated) contacts_.End(touched, parted, true);
    ++step_;
    moved_.clear();
    Deliver(exited, &Component::OnTriggerExit);
    Deliver(entered, &Component::OnTriggerEnter);
    Deliver(touched, &Component::OnCollisionEnter);
}

void PhysicsWorld::Deliver(std::vector<PairTracker::Change>& changes, void (Component::*hook)(Collider&)) {
    if (changes.empty()) return;
    // Handlers may switch objects off or remove components: hold everything by Ref.
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> pairs;
    pairs.reserve(changes.size());
    for (auto& c : changes)
        pairs.emplace_back(c.a, c.b);
    std::vector<Ref<Component>> targets;
    auto deliverTo = [&](const Ref<Collider>& self, const Ref<Collider>& other) {
        Collider* s = self.Get();
        if (!s || !other) return;
        targets.clear();
        for (auto& c : s->Object().Components())
            targets.emplace_back(c.get());
        for (auto& t : targets) {
            Component* c = t.Get();
            Collider* o = other.Get();
            if (!o) return;
            if (c && c->IsActive()) (c->*hook)(*o);
        }
    };
    for (auto& [a, b] : pairs) {
        deliverTo(a, b);
        deliverTo(b, a);
    }
}

// ----------------------------------------------------------------------------------------- queries

RaycastHit PhysicsWorld::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask) {
    RaycastHit hit;
    vec3 dir = NormalizedOrZero(ray.direction);
    hit.ray = Ray{ray.origin, dir};
    if (dir == vec3(0) || !(maxDistance > 0)) return hit;
    SyncForQuery();
    float length = std::min(maxDistance, kMaxRayLength);
    RayQuery q(ray.origin, dir, length, layerMask);
    rayTree_->Refresh();
    rayTree_->Walk(ray.origin, dir, q.best, [&q](const PhysicsActor& a) { q.Visit(a); });
    if (!q.slot) return hit;
    hit.collider = q.slot->collider;
    hit.object = q.slot->object;
    hit.distance = q.best;
    hit.point = ray.origin + dir * q.best;
    hit.normal = q.normal;
    return hit;
}

RaycastHit PhysicsWorld::Raycast(const vec3& origin, const vec3& direction, float maxDistance,
                                 uint32_t layerMask) {
    return Raycast(Ray{origin, direction}, maxDistance, layerMask);
}

uint8_t PhysicsWorld::MoveCharacter(CharacterController& cc, const vec3& delta) {
    SyncForQuery();
    Transform& t = cc.GetTransform();
    ColliderSlot* slot = cc.slot_;
    if (!slot || !slot->actor) {
        t.SetPosition(t.Position() + delta);
        cc.grounded_ = false;
        return kCollidedNone;
    }
    PhysicsActor& self = *slot->actor;
    quat rot = t.Rotation();
    vec3 offset = rot * slot->spec.centre;
    vec3 centre = t.Position() + offset;

    CapsuleMover::Settings settings;
    settings.radius = slot->spec.halfExtents.x;
    settings.halfStraight = slot->spec.halfExtents.y;
    settings.skin = std::max(cc.skinWidth, 0.0f);
    settings.stepOffset = std::max(cc.stepOffset, 0.0f);
    settings.slopeLimit = cc.slopeLimit;
    const uint32_t layers = layerMask_[slot->object->Layer()];
    CapsuleMover mover(*bt_, self, layers, settings, *static_cast<const btConvexShape*>(slot->shape.get()));
    // The same move from the same place through a world whose solids have not changed since ends
    // the same way: a character standing still (or pressing into a wall) is not swept again.
    const CharacterMove key{centre,
                            delta,
                            settings.radius,
                            settings.halfStraight,
                            settings.skin,
                            settings.stepOffset,
                            settings.slopeLimit,
                            layers,
                            cc.grounded_};
    CapsuleMover::Result r;
    auto memo = std::find_if(slot->moves.begin(), slot->moves.end(), [&](auto& m) { return m.key == key; });
    if (memo != slot->moves.end()) {
        r = memo->result;
    } else {
        r = mover.Move(centre, delta, cc.grounded_);
        // Everything the move could have touched: both ends, the capsule, the step and the probe for
        // ground, the length of the move and room for pushing out of a shape.
        const float reach = glm::length(delta) + settings.stepOffset + settings.skin + 0.25f;
        const vec3 half(settings.radius + reach, settings.halfStraight + settings.radius + reach,
                        settings.radius + reach);
        // Two remembered: the game moves across, then down, each frame.
        if (slot->moves.size() >= 2) slot->moves.erase(slot->moves.begin());
        slot->moves.push_back(
            {key, r, ToBt(glm::min(centre, r.centre) - half), ToBt(glm::max(centre, r.centre) + half)});
    }

    if (glm::dot(r.centre - centre, r.centre - centre) > 1e-12f) {
        std::vector<ColliderSlot*> passed;
        mover.TriggersAlong(centre, r.centre, passed);
        for (ColliderSlot* s : passed)
            characterTriggers_.emplace_back(slot->id, s->id);
    }
    float dt = world_.Time().deltaTime;
    vec3 across(delta.x, 0, delta.z);
    for (auto& c : r.contacts) {
        characterContacts_.emplace_back(slot->id, c.slot->id);
        PhysicsActor* a = c.slot->actor;
        // A dynamic body the walk pressed into (whichever leg of the move met it) is shoved along.
        bool pressed = glm::dot(vec3(c.normal.x, 0, c.normal.z), across) < 0;
        if (pressed && dt > 0 && a && a->kind == ActorKind::Body && a->dynamic)
            shoves_.push_back({Ref<Rigidbody>(a->rigidbody), across / dt});
    }
    t.SetPosition(r.centre - offset);
    self.pose = t.LocalToWorld();
    slot->poseVersion = t.Version();
    // Standing still moves nothing: the capsule's pairs and bounds stay as they are.
    const btVector3 now = ToBt(r.centre);
    if (now != self.co->getWorldTransform().getOrigin()) {
        ForgetMovesAround(self);
        self.co->setWorldTransform(btTransform(btQuaternion::getIdentity(), now));
        bt_->updateSingleAabb(self.co.get());
        Moved(self);
    }
    cc.grounded_ = r.grounded;
    return r.flags;
}

} // namespace eng
