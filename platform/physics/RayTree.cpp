#include "platform/physics/RayTree.h"

#include "platform/physics/PhysicsActor.h"

namespace eng {
namespace {
constexpr float kLeafMargin = 0.1f;
}

void RayTree::Touch(PhysicsActor& a) {
    if (a.rayTouched >= 0) return;
    a.rayTouched = static_cast<int>(touched_.size());
    touched_.push_back(&a);
}

void RayTree::Remove(PhysicsActor& a) {
    if (a.rayLeaf) {
        tree_.remove(a.rayLeaf);
        a.rayLeaf = nullptr;
    }
    if (a.rayTouched >= 0) {
        touched_[a.rayTouched] = nullptr;
        a.rayTouched = -1;
    }
}

void RayTree::Refresh() {
    if (touched_.empty()) return;
    int added = 0;
    for (PhysicsActor* a : touched_) {
        if (!a) continue;
        a->rayTouched = -1;
        btBroadphaseProxy* proxy = a->co->getBroadphaseHandle();
        if (!a->inWorld || a->kind == ActorKind::Trigger || !proxy) {
            if (a->rayLeaf) tree_.remove(a->rayLeaf);
            a->rayLeaf = nullptr;
            continue;
        }
        btDbvtVolume box = btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
        if (!a->rayLeaf) {
            a->rayLeaf = tree_.insert(box, a);
            ++added;
        } else {
            // A leaf a little larger than its actor is left where it is while the actor stays
            // inside: a train's cars move a few centimetres a frame. Rays test the shapes anyway.
            tree_.update(a->rayLeaf, box, kLeafMargin);
        }
    }
    touched_.clear();
    // A load's bulk of inserts gets a balanced tree; a few re-added actors (a carried item rescaled,
    // a collider switched back on) are left where insertion put them.
    if (added > 0 && added * 4 >= tree_.m_leaves) tree_.optimizeTopDown();
}

} // namespace eng
