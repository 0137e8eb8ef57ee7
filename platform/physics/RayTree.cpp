#include "platform/physics/RayTree.h"

#include "platform/physics/PhysicsActor.h"

namespace eng {
namespace {
// A moved leaf is grown by this much and a quarter of its largest half size, so a long car moving
// metres a second is put back into the tree every few frames.
constexpr float kLeafMargin = 0.1f;
constexpr float kLeafGrowth = 0.25f;
} // namespace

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
            // A leaf larger than its actor is left where it is while the actor stays inside.
            // Rays test the shapes anyway.
            const btVector3 half = (proxy->m_aabbMax - proxy->m_aabbMin) * 0.5f;
            tree_.update(a->rayLeaf, box, kLeafMargin + kLeafGrowth * half[half.maxAxis()]);
        }
    }
    touched_.clear();
    // A load's bulk of inserts gets a balanced tree; a few re-added actors (a carried item rescaled,
    // a collider switched back on) are left where insertion put them.
    if (added > 0 && added * 4 >= tree_.m_leaves) tree_.optimizeTopDown();
}

} // namespace eng
