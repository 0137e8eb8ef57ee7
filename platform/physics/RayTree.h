#pragma once
// Internal to the physics folder: the solid actors of a physics world (never triggers) in a tree of
// their broad-phase boxes, for ray queries. Rays never see triggers, so leaving them out spares each
// ray the walk through every volume's box; the tree is walked nearest box first and stops at the
// nearest hit so far, so a ray that meets a wall looks no further than the wall.
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <utility>
#include <vector>

#include "platform/runtime/Math.h"

namespace eng {

struct PhysicsActor;

class RayTree {
  public:
    RayTree() = default;
    RayTree(const RayTree&) = delete;
    RayTree& operator=(const RayTree&) = delete;

    // Marks `a` as moved, added or changed; Refresh takes it in before the next walk.
    void Touch(PhysicsActor& a);
    // Takes out `a`, which is leaving the Bullet world (call before it is freed).
    void Remove(PhysicsActor& a);
    // Brings every touched actor's leaf to its broad-phase box: solid actors in the world get one,
    // the rest lose theirs.
    void Refresh();

    // Calls `visit(actor)` for every leaf whose box the ray from `origin` along the unit `direction`
    // enters within `best` metres, nearest box first. `visit` lowers `best` when it finds a hit.
    template <class Visit> void Walk(const vec3& origin, const vec3& direction, float& best, Visit&& visit);

  private:
    // Where the current ray enters `node`'s box, if it does within `limit` metres.
    bool Enters(const btDbvtNode* node, float limit, float& enter) const {
        const btVector3& lo = node->volume.Mins();
        const btVector3& hi = node->volume.Maxs();
        float t0 = 0, t1 = limit;
        for (int i = 0; i < 3; ++i) {
            float a = (lo[i] - origin_[i]) * inverse_[i], b = (hi[i] - origin_[i]) * inverse_[i];
            if (a > b) std::swap(a, b);
            t0 = a > t0 ? a : t0;
            t1 = b < t1 ? b : t1;
        }
        enter = t0;
        return t0 <= t1;
    }

    btDbvt tree_;
    std::vector<PhysicsActor*> touched_;
    std::vector<std::pair<const btDbvtNode*, float>> stack_;
    vec3 origin_{0}, inverse_{0};
};

template <class Visit>
void RayTree::Walk(const vec3& origin, const vec3& direction, float& best, Visit&& visit) {
    origin_ = origin;
    for (int i = 0; i < 3; ++i)
        inverse_[i] = direction[i] == 0 ? 1e30f : 1 / direction[i];
    float enter;
    const btDbvtNode* root = tree_.m_root;
    if (!root || !Enters(root, best, enter)) return;
    stack_.clear();
    stack_.emplace_back(root, enter);
    while (!stack_.empty()) {
        auto [node, at] = stack_.back();
        stack_.pop_back();
        // A hit found since this box was pushed may lie before it.
        if (at > best) continue;
        if (node->isleaf()) {
            visit(*static_cast<PhysicsActor*>(node->data));
            continue;
        }
        float t0, t1;
        const btDbvtNode* c0 = node->childs[0];
        const btDbvtNode* c1 = node->childs[1];
        bool in0 = Enters(c0, best, t0), in1 = Enters(c1, best, t1);
        // The nearer child goes on top, so it is looked at first.
        if (in0 && in1 && t0 < t1) {
            stack_.emplace_back(c1, t1);
            stack_.emplace_back(c0, t0);
        } else {
            if (in0) stack_.emplace_back(c0, t0);
            if (in1) stack_.emplace_back(c1, t1);
        }
    }
}

} // namespace eng
