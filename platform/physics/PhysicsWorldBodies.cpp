/*
 * Register creates an actor with an empty Bullet body, and nothing is simulated until AssembleBody
 * fills it from the collider slots that point at it. RefreshBody compares the component and
 * transform with what was last applied, then rebuilds the body or adjusts it in place.
 * ApplyBodyCommands passes on velocities, wake-ups and shoves, and WriteBack returns a step's
 * results. `bodies_` owns the actors; slots, `bodyOf_` and components hold plain pointers to them.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <btBulletDynamicsCommon.h>

#include "platform/physics/ColliderSlot.h"
#include "platform/physics/PhysicsConvert.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Log.h"

// The rigid bodies of the physics world: registering them, building each one's compound from its
// object's solid colliders, taking the game's settings and commands in, and writing the simulation
// back to the transforms.
namespace eng {

int PhysicsWorld::SleepingBodyCount() const {
    int n = 0;
    for (auto& b : bodies_)
        if (b->inWorld && b->dynamic && b->co->getActivationState() == ISLAND_SLEEPING) ++n;
    return n;
}

void PhysicsWorld::Register(Rigidbody& rb) {
    if (rb.actor_) return;
    SceneObject& o = rb.Object();
    if (bodyOf_.count(&o)) {
        Log::WarningF("object ", o.Path(), " has a second Rigidbody; only the first one is simulated");
        return;
    }
    auto a = std::make_unique<PhysicsActor>();
    a->kind = ActorKind::Body;
    a->object = &o;
    a->rigidbody = &rb;
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, emptyShape_.get());
    a->co = std::make_unique<btRigidBody>(info);
    a->co->setUserPointer(a.get());
    rb.actor_ = a.get();
    rb.physics_ = this;
    WatchBody(o, a.get());
    bodyOf_[&o] = a.get();
    bodies_.push_back(std::move(a));
    structureDirty_ = true;
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
    PhysicsActor* a = rb.actor_;
    if (!a) return;
    DismantleBody(*a);
    // Its colliders stay behind and are rebuilt as static ones at the next sync.
    for (auto& s : slots_) {
        if (s->actor == a) {
            s->actor = nullptr;
            s->child = -1;
        }
        if (s->body == a) s->body = nullptr;
    }
    bodyOf_.erase(a->object);
    WatchBody(*a->object, nullptr);
    rb.actor_ = nullptr;
    rb.physics_ = nullptr;
    auto it = std::find_if(bodies_.begin(), bodies_.end(), [a](auto& p) { return p.get() == a; });
    // Frees the actor, so this comes after the slots, the map, the watch and the component have
    // let go of it.
    if (it != bodies_.end()) bodies_.erase(it);
    dynamicBodiesStale_ = true;
    structureDirty_ = true;
}

bool PhysicsWorld::IsSleeping(const Rigidbody& rb) const {
    const PhysicsActor* a = rb.actor_;
    return a && a->inWorld && a->dynamic && a->co->getActivationState() == ISLAND_SLEEPING;
}

// The order matters: the body leaves the world and is given the empty shape before its compound is
// freed, or Bullet would hold a dangling shape. The slots keep their `actor` link, from which
// AssembleBody gathers them again.
void PhysicsWorld::DismantleBody(PhysicsActor& b) {
    RemoveActor(b);
    b.Body()->setCollisionShape(emptyShape_.get());
    b.compound.reset();
    b.slots.clear();
    b.dismantled = true;
}

void PhysicsWorld::AssembleBody(PhysicsActor& b) {
    DismantleBody(b);
    Rigidbody& rb = *b.rigidbody;
    btRigidBody* body = b.Body();
    for (auto& s : slots_)
        if (s->actor == &b) b.slots.push_back(s.get());
    if (!b.slots.empty()) {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.slots.size()));
        for (size_t i = 0; i < b.slots.size(); ++i) {
            ColliderSlot& s = *b.slots[i];
            s.child = static_cast<int>(i);
            b.compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(s.spec.centre)),
                                      s.shape.get());
        }
        body->setCollisionShape(b.compound.get());
    }
    const Transform& t = b.object->GetTransform();
    btTransform pose = ToBt(t.Rotation(), t.Position());
    body->setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the gap between these two transforms; equal,
    // they stop a placement from counting as motion.
    body->setInterpolationWorldTransform(pose);
    b.pose = t.LocalToWorld();
    b.layer = b.object->Layer();
    bool wasDynamic = b.dynamic;
    int flags = body->getCollisionFlags();
    if (b.onCharacter && !rb.isKinematic && !b.warnedCharacter) {
        Log::WarningF(
            "Rigidbody on ", b.object->Path(),
            ": the object is moved by its CharacterController, so the body follows it as kinematic");
        b.warnedCharacter = true;
    }
    if (rb.isKinematic || b.onCharacter) {
        body->setMassProps(0, btVector3(0, 0, 0));
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        b.dynamic = false;
    } else {
        float mass = rb.mass;
        if (!(mass > 0)) {
            if (rb.mass != b.appliedMass)
                Log::ErrorF("Rigidbody on ", b.object->Path(), ": mass ", rb.mass,
                            " is not positive; simulated as 1");
            mass = 1;
        }
        // Stands in when there are no colliders: mass 10 gives 1 on each axis. Bullet takes a zero
        // component as no turning about that axis.
        btVector3 inertia(mass * 0.1f, mass * 0.1f, mass * 0.1f);
        if (b.compound) b.compound->calculateLocalInertia(mass, inertia);
        // `flags` may still hold the static bit that Bullet sets for mass 0. setMassProps clears
        // it for a positive mass, so it has to come after this line.
        body->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setMassProps(mass, inertia);
        body->updateInertiaTensor();
        // A body that was held starts from rest, unless the game threw it this frame.
        if (!wasDynamic && !rb.velocitySet_) rb.velocity_ = vec3(0);
        if (!wasDynamic && !rb.angularSet_) rb.angularVelocity_ = vec3(0);
        body->setLinearVelocity(ToBt(rb.velocity_));
        body->setAngularVelocity(ToBt(rb.angularVelocity_));
        // Continuous collision for fast bodies (shards and crashed cars are thrown hard).
        btVector3 lo, hi;
        body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 ext = hi - lo;
        // The floor keeps the threshold above 0, which would switch continuous collision off. A
        // smallest side of 0.2 m gives a threshold of 0.1 m per step and a swept sphere of radius
        // 0.05 m.
        float smallest = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
        body->setCcdMotionThreshold(smallest * 0.5f);
        body->setCcdSweptSphereRadius(smallest * 0.25f);
        b.dynamic = true;
        rb.velocitySet_ = rb.angularSet_ = false;
    }
    // The raw value, not the substituted 1: RefreshBody compares it with rb.mass, and a mass of 0
    // stored as 1 would rebuild the body on every call.
    b.appliedMass = rb.mass;
    body->setFriction(kFriction);
    body->setRestitution(0);
    // Bullet picks the collision group from the flags here, so they must be final. It may also set
    // gravity and put the body to sleep, which is why the activation state and ApplyGravity
    // follow.
    bt_->addRigidBody(body);
    if (b.dynamic) {
        // Forced, because setActivationState has no effect on a body still marked
        // DISABLE_DEACTIVATION from its kinematic time.
        body->forceActivationState(ACTIVE_TAG);
        body->setDeactivationTime(0);
    } else {
        body->forceActivationState(DISABLE_DEACTIVATION);
    }
    ApplyGravity(b);
    b.inWorld = true;
    dynamicBodiesStale_ = true;
    b.dismantled = false;
    Moved(b);
}

void PhysicsWorld::ApplyGravity(PhysicsActor& b) {
    btRigidBody* body = b.Body();
    const Rigidbody& rb = *b.rigidbody;
    if (rb.useGravity && b.dynamic) {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(ToBt(gravity_));
    } else {
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    body->setDamping(std::clamp(rb.linearDamping, 0.0f, 1.0f), std::clamp(rb.angularDamping, 0.0f, 1.0f));
}

void PhysicsWorld::RefreshBody(PhysicsActor& b, bool all) {
    Rigidbody& rb = *b.rigidbody;
    bool kinematic = rb.isKinematic || b.onCharacter;
    // `kinematic == b.dynamic` is true when the two disagree: a body now wanted kinematic that is
    // still simulated as dynamic, or the reverse.
    if (b.dismantled || kinematic == b.dynamic || rb.mass != b.appliedMass || b.layer != b.object->Layer()) {
        b.poseChanged = false;
        AssembleBody(b);
        return;
    }
    btRigidBody* body = b.Body();
    bool gravityOn = !(body->getFlags() & BT_DISABLE_WORLD_GRAVITY);
    // Compared before ApplyGravity overwrites the flag; without the wake-up a sleeping body would
    // stay hanging after gravity is switched on.
    if (gravityOn != (rb.useGravity && b.dynamic)) body->activate(true);
    ApplyGravity(b);
    if (!b.poseChanged && !all) return;
    b.poseChanged = false;
    const Transform& t = b.object->GetTransform();
    const glm::mat4& m = t.LocalToWorld();
    // WriteBack stores the matrix it produced in `b.pose`, so the simulation's own moves end here
    // and only the game's go on.
    if (SameMatrix(m, b.pose)) return;
    // Moved by the game: a kinematic body follows (Bullet derives its velocity from the move); a
    // dynamic one is put there and keeps its velocity.
    b.pose = m;
    btTransform pose = ToBt(t.Rotation(), t.Position());
    ForgetMovesAround(b);
    body->setWorldTransform(pose);
    if (b.dynamic) {
        body->setInterpolationWorldTransform(pose);
        body->activate(true);
    }
    bt_->updateSingleAabb(body);
    Moved(b);
}

void PhysicsWorld::ApplyBodyCommands() {
    for (auto& b : bodies_) {
        Rigidbody& rb = *b->rigidbody;
        btRigidBody* body = b->Body();
        if (b->dynamic && b->inWorld) {
            if (rb.velocitySet_) {
                body->setLinearVelocity(ToBt(rb.velocity_));
                body->activate(true);
            }
            if (rb.angularSet_) {
                body->setAngularVelocity(ToBt(rb.angularVelocity_));
                body->activate(true);
            }
            if (rb.wake_) body->activate(true);
        }
        // Cleared for held bodies too, so a velocity set while kinematic isn't applied on a later
        // release.
        rb.velocitySet_ = rb.angularSet_ = rb.wake_ = false;
    }
    for (auto& shove : shoves_) {
        Rigidbody* rb = shove.body.Get();
        if (!rb || !rb->actor_ || !rb->actor_->dynamic || !rb->actor_->inWorld) continue;
        btRigidBody* body = rb->actor_->Body();
        float speed = glm::length(shove.velocity);
        if (speed <= 0) continue;
        vec3 dir = shove.velocity / speed;
        vec3 v = ToGlm(body->getLinearVelocity());
        float along = glm::dot(v, dir);
        // Tops up the speed along the shove and leaves the sideways part: a shove of (3, 0, 0)
        // turns (1, 0, 2) into (3, 0, 2), while a body already doing 5 that way is unchanged.
        // Repeated shoves therefore don't pile up.
        if (along < speed) v += dir * (speed - along);
        body->setLinearVelocity(ToBt(v));
        body->activate(true);
        rb->velocity_ = v;
    }
    shoves_.clear();
}

bool PhysicsWorld::WriteBack() {
    bool wrote = false;
    // Two corners per body, in the order of `bodies_`; when the counts differ the old boxes can't
    // be matched to bodies.
    const bool bounds = bodyBounds_.size() == 2 * bodies_.size();
    for (size_t i = 0; i < bodies_.size(); ++i) {
        auto& b = bodies_[i];
        if (!b->inWorld) continue;
        Rigidbody& rb = *b->rigidbody;
        btRigidBody* body = b->Body();
        rb.velocity_ = ToGlm(body->getLinearVelocity());
        rb.angularVelocity_ = ToGlm(body->getAngularVelocity());
        // A held body's transform belongs to the game and a sleeping one hasn't moved, so only
        // their velocities are copied.
        if (!b->dynamic || body->getActivationState() == ISLAND_SLEEPING) continue;
        Transform& t = b->object->GetTransform();
        const btTransform& pose = body->getWorldTransform();
        t.SetPosition(ToGlm(pose.getOrigin()));
        t.SetRotation(ToGlm(pose.getRotation()));
        b->pose = t.LocalToWorld();
        // Where it was before the step and where it is now (the broad phase has not caught up yet).
        if (bounds) ForgetMovesNear(bodyBounds_[2 * i], bodyBounds_[2 * i + 1], b.get());
        btVector3 lo, hi;
        body->getCollisionShape()->getAabb(pose, lo, hi);
        ForgetMovesNear(lo, hi, b.get());
        Moved(*b);
        wrote = true;
    }
    return wrote;
}

} // namespace eng
