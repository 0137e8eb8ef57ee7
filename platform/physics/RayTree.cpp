#include "platform/physics/RayTree.h"

#include "platform/physics/PhysicsActor.h"

namespace eng {

void RayTree::Touch(PhysicsActor& a) {
    if (a.rayTouched) return;
    a.rayTouched = true;
    touched_.push_back(&a);
}

void RayTree::Remove(PhysicsActor& a) {
    if (a.rayLeaf) {
        tree_.remove(a.rayLeaf);
        a.rayLeaf = nullptr;
    }
    if (a.rayTouched) {
        a.rayTouched = false;
        for (auto& t : touched_)
            if (t == &a) t = nullptr;
    }
}

void RayTree::Refresh() {
    if (touched_.empty()) return;
    bool added = false;
    for (PhysicsActor* a : touched_) {
        if (!a) continue;
        a->rayTouched = false;
        btBroadphaseProxy* proxy = a->co->getBroadphaseHandle();
        if (!a->inWorld || a->kind == ActorKind::Trigger || !proxy) {
            if (a->rayLeaf) tree_.remove(a->rayLeaf);
            a->rayLeaf = nullptr;
            continue;
        }
        btDbvtVolume box = btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
        if (!a->rayLeaf) {
            a->rayLeaf = tree_.insert(box, a);
            added = true;
        } else
            tree_.update(a->rayLeaf, box);
    }
    touched_.clear();
    if (added) tree_.optimizeTopDown();
}

} // namespace eng
