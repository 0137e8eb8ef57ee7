#include "platform/physics/CapsuleMover.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/CharacterController.h"
#include "platform/physics/ColliderSlot.h"
#include "platform/physics/PhysicsConvert.h"
#include "platform/runtime/SceneObject.h"

namespace eng {
namespace {
// Each sweep stops this far short of its hit, so the next one starts clear of it.
constexpr float kBackoff = 0.002f;
// Ground within this distance below the capsule counts as stood on.
constexpr float kGroundProbe = 0.01f;
// Overlap deeper than this at the start of a move is pushed out first.
constexpr float kPenetrationSlop = 0.002f;
constexpr int kMaxSlides = 4;
constexpr int kMaxDepenetration = 4;
const vec3 kUp(0, 1, 0);

const PhysicsActor* ActorOf(const btCollisionObject* co) {
    return static_cast<const PhysicsActor*>(co->getUserPointer());
}

int ChildOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

btTransform At(const vec3& p) {
    return btTransform(btQuaternion::getIdentity(), ToBt(p));
}

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    const CapsuleMover& mover;
    ColliderSlot* slot = nullptr;
    SweepCallback(const CapsuleMover& m, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), mover(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return mover.Blocks(ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        ColliderSlot* s = ActorOf(r.m_hitCollisionObject)->SlotAt(ChildOf(r.m_localShapeInfo));
        if (!mover.Blocks(s)) return m_closestHitFraction;
        slot = s;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

struct GroundRay : btCollisionWorld::ClosestRayResultCallback {
    const CapsuleMover& mover;
    GroundRay(const CapsuleMover& m, const btVector3& from, const btVector3& to)
        : ClosestRayResultCallback(from, to), mover(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return mover.Blocks(ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (!mover.Blocks(ActorOf(r.m_collisionObject)->SlotAt(ChildOf(r.m_localShapeInfo))))
            return m_closestHitFraction;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    const CapsuleMover& mover;
    const btCollisionObject* probe;
    float deepest = 0;
    vec3 push{0};
    PenetrationCallback(const CapsuleMover& m, const btCollisionObject* p) : mover(m), probe(p) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return mover.Blocks(ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        if (!mover.Blocks(ActorOf(other)->SlotAt(probeFirst ? index1 : index0))) return 0;
        float d = cp.getDistance();
        if (d < deepest) {
            deepest = d;
            // The normal points from the second object towards the first.
            push = probeFirst ? ToGlm(cp.m_normalWorldOnB) : -ToGlm(cp.m_normalWorldOnB);
        }
        return 0;
    }
};

struct TriggerSweep : btCollisionWorld::ConvexResultCallback {
    const PhysicsActor& self;
    uint32_t layers;
    std::vector<ColliderSlot*>& out;
    TriggerSweep(const PhysicsActor& s, uint32_t l, std::vector<ColliderSlot*>& o)
        : self(s), layers(l), out(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysicsActor* a = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return a && a != &self && a->kind == ActorKind::Trigger && a->object != self.object &&
               (layers >> a->object->Layer() & 1u) && a->object->ActiveInHierarchy();
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        ColliderSlot* s = ActorOf(r.m_hitCollisionObject)->SlotAt(-1);
        if (s && s->collider->enabled && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
        // Keep the whole way open: every trigger along it counts, not only the first.
        return m_closestHitFraction;
    }
};
} // namespace

CapsuleMover::CapsuleMover(btCollisionWorld& world, const PhysicsActor& self, uint32_t layers,
                           const Settings& s, const btConvexShape& capsule)
    : world_(world), self_(self), layers_(layers), s_(s), capsule_(capsule),
      grown_(s.radius + s.skin, s.halfStraight * 2),
      cosLimit_(std::cos(glm::radians(std::clamp(s.slopeLimit, 0.0f, 90.0f)))) {}

bool CapsuleMover::Blocks(const PhysicsActor* a) const {
    if (!a || a == &self_ || a->kind == ActorKind::Trigger || !a->inWorld) return false;
    const SceneObject& o = *a->object;
    // What the character carries or has below it in the hierarchy never stops it.
    if (o.GetTransform().IsChildOf(self_.object->GetTransform())) return false;
    // A group's members answer each for their own object (below).
    return a->group || ((layers_ >> o.Layer() & 1u) && o.ActiveInHierarchy());
}

bool CapsuleMover::Blocks(const ColliderSlot* slot) const {
    if (!slot || !slot->collider->enabled) return false;
    if (!slot->actor || !slot->actor->group) return true;
    const SceneObject& o = *slot->object;
    return !o.GetTransform().IsChildOf(self_.object->GetTransform()) && (layers_ >> o.Layer() & 1u) &&
           o.ActiveInHierarchy();
}

CapsuleMover::SweepHit CapsuleMover::Sweep(const vec3& from, const vec3& to) const {
    SweepHit h;
    btVector3 a = ToBt(from), b = ToBt(to);
    SweepCallback cb(*this, a, b);
    world_.convexSweepTest(&grown_, At(from), At(to), cb);
    if (!cb.hasHit() || !cb.slot) return h;
    h.hit = true;
    h.fraction = cb.m_closestHitFraction;
    h.point = ToGlm(cb.m_hitPointWorld);
    h.normal = NormalizedOrZero(ToGlm(cb.m_hitNormalWorld));
    h.slot = cb.slot;
    return h;
}

bool CapsuleMover::Walkable(const SweepHit& h, const vec3& centre, const vec3& motion, float footY) const {
    if (h.normal.y >= cosLimit_ - 1e-4f) return true;
    if (h.normal.y < 0.05f) return false; // a wall or a ceiling
    // An edge caught higher than a step above where the move started is a ledge met by the side of
    // the capsule, not ground under it.
    if (h.point.y - footY > s_.stepOffset + 1e-3f) return false;
    // Resting on an edge or a corner, the contact normal leans; what counts is the face beside the
    // contact, looked at with short rays down on both sides of it and ahead of the motion.
    vec3 toAxis = NormalizedOrZero(vec3(centre.x - h.point.x, 0, centre.z - h.point.z));
    vec3 ahead = NormalizedOrZero(vec3(motion.x, 0, motion.z));
    for (const vec3& d : {toAxis, -toAxis, ahead}) {
        if (glm::dot(d, d) < 0.25f) continue;
        vec3 from = h.point + d * 0.02f + kUp * 0.05f;
        btVector3 a = ToBt(from), b = ToBt(from - kUp * 0.1f);
        GroundRay ray(*this, a, b);
        world_.rayTest(a, b, ray);
        if (!ray.hasHit()) continue;
        vec3 n = NormalizedOrZero(ToGlm(ray.m_hitNormalWorld));
        if (n.y >= cosLimit_ - 1e-4f && std::abs(ray.m_hitPointWorld.y() - h.point.y) < 0.03f) return true;
    }
    return false;
}

vec3 CapsuleMover::Depenetrate(vec3 c) {
    for (int i = 0; i < kMaxDepenetration; ++i) {
        btCollisionObject probe;
        probe.setCollisionShape(&grown_);
        probe.setWorldTransform(At(c));
        PenetrationCallback cb(*this, &probe);
        world_.contactTest(&probe, cb);
        if (cb.deepest >= -kPenetrationSlop) break;
        c += cb.push * (-cb.deepest + kBackoff * 0.5f);
    }
    return c;
}

void CapsuleMover::Slide(vec3& c, const vec3& motion, Leg leg, float footY, Result& r) {
    vec3 rem = motion;
    for (int i = 0; i < kMaxSlides; ++i) {
        float len = glm::length(rem);
        if (len < 1e-6f) return;
        SweepHit h = Sweep(c, c + rem);
        if (!h.hit) {
            c += rem;
            return;
        }
        vec3 dir = rem / len;
        c += dir * std::max(0.0f, h.fraction * len - kBackoff);
        r.contacts.push_back({h.slot, h.point, h.normal});
        vec3 left = rem * (1 - h.fraction);
        vec3 n = h.normal;
        switch (leg) {
        case Leg::Up:
            r.flags |= n.y < -0.1f ? kCollidedAbove : kCollidedSides;
            break;
        case Leg::Across:
            if (h.point.y - footY <= s_.stepOffset + 1e-3f && Walkable(h, c, dir, footY)) {
                // Ground low enough to walk onto: follow its plane up.
                r.flags |= kCollidedBelow;
            } else {
                r.flags |= n.y < -0.1f ? kCollidedAbove : kCollidedSides;
                // A wall, or ground too steep or too high: slide along it level, never up it.
                vec3 flat = vec3(n.x, 0, n.z);
                if (glm::dot(flat, flat) > 1e-8f) n = glm::normalize(flat);
            }
            break;
        case Leg::Down:
            if (Walkable(h, c, vec3(0), footY)) {
                r.grounded = true;
                r.flags |= kCollidedBelow;
                return;
            }
            // Too steep to stand on: slide down it.
            r.flags |= kCollidedSides;
            break;
        }
        rem = left - n * glm::dot(left, n);
        // Never turn back against the move (corners would otherwise make it jitter).
        if (glm::dot(rem, motion) <= 0) return;
    }
}

CapsuleMover::Result CapsuleMover::Attempt(vec3 c, const vec3& delta, bool wasGrounded, bool step) {
    Result r;
    float vert = delta.y;
    vec3 across(delta.x, 0, delta.z);
    // Where the ground is when standing: the bottom of the grown capsule.
    float footY = c.y - s_.halfStraight - s_.radius - s_.skin;
    float lift = step ? s_.stepOffset : 0;

    float rise = std::max(vert, 0.0f) + lift;
    float lifted = 0;
    if (rise > 0) {
        float before = c.y;
        Slide(c, kUp * rise, Leg::Up, footY, r);
        lifted = std::clamp(c.y - before - std::max(vert, 0.0f), 0.0f, lift);
    }
    if (glm::dot(across, across) > 0) Slide(c, across, Leg::Across, footY, r);
    float fall = lifted + std::max(-vert, 0.0f);
    if (fall > 0) Slide(c, -kUp * fall, Leg::Down, footY, r);
    if (!r.grounded && vert <= 0) {
        // Ground just below still counts; after walking on the ground, ground within a step
        // below is snapped onto (down stairs and slopes without leaving the ground).
        float reach = kGroundProbe + (wasGrounded ? s_.stepOffset : 0);
        SweepHit h = Sweep(c, c - kUp * reach);
        if (h.hit && Walkable(h, c, across, footY)) {
            c.y -= std::max(0.0f, h.fraction * reach - kBackoff);
            r.grounded = true;
            r.flags |= kCollidedBelow;
            r.contacts.push_back({h.slot, h.point, h.normal});
        }
    }
    r.centre = c;
    return r;
}

CapsuleMover::Result CapsuleMover::Move(const vec3& centre, const vec3& delta, bool wasGrounded) {
    vec3 c = Depenetrate(centre);
    bool step = wasGrounded && s_.stepOffset > 0 && (delta.x * delta.x + delta.z * delta.z) > 1e-12f;
    Result r = Attempt(c, delta, wasGrounded, step);
    // A step that ends up higher without ground under it went up something too steep: walk instead.
    if (step && !r.grounded && r.centre.y > c.y + 1e-3f) r = Attempt(c, delta, wasGrounded, false);
    return r;
}

void CapsuleMover::TriggersAlong(const vec3& from, const vec3& to, std::vector<ColliderSlot*>& out) const {
    TriggerSweep cb(self_, layers_, out);
    world_.convexSweepTest(&capsule_, At(from), At(to), cb);
}

} // namespace eng
