#pragma once
// Placement of a scene object: local position, rotation and scale relative to its parent, with the
// world placement derived on demand and cached until something above it moves.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/runtime/Math.h"

namespace eng {

class SceneObject;
class Transform;

// Hears of a transform whose world placement (or whose object's layer) may have changed since it
// was last read, so a cache of placements can look at those alone instead of polling every one.
class TransformListener {
  public:
    virtual void TransformChanged(Transform& t) = 0;

  protected:
    ~TransformListener() = default;
};

class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Object() const { return owner_; }

    // World placement.
    vec3 Position() const;
    void SetPosition(const vec3& p);
    quat Rotation() const;
    void SetRotation(const quat& q);
    // World Euler degrees, each in [0, 360).
    vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
    void SetEulerAngles(const vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
    // Product of the scales down to this transform (approximate under rotated non-uniform parents).
    vec3 LossyScale() const;

    // Placement relative to the parent.
    const vec3& LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const vec3& p) {
        localPosition_ = p;
        MarkDirtyFromHere();
    }
    const quat& LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const quat& q);
    // Local Euler degrees, each in [0, 360).
    vec3 LocalEulerAngles() const { return QuatToEuler(localRotation_); }
    void SetLocalEulerAngles(const vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }
    const vec3& LocalScale() const { return localScale_; }
    void SetLocalScale(const vec3& s);
    void SetLocalPose(const vec3& position, const quat& rotation);

    // Unit axes of the world rotation.
    vec3 Forward() const { return Rotation() * vec3(0, 0, 1); }
    vec3 Right() const { return Rotation() * vec3(1, 0, 0); }
    vec3 Up() const { return Rotation() * vec3(0, 1, 0); }
    // Turns the forward axis towards a world point, up kept as world up.
    void LookAt(const vec3& worldPoint);

    const glm::mat4& LocalToWorld() const;
    // Goes up whenever the world placement or scale may have changed (this transform's or one above
    // it): an unchanged number means an unchanged placement, so caches keyed on it can skip work.
    uint64_t Version() const {
        // Taking the placement in keeps the rule that a clean transform hears of every later move.
        if (dirty_) Refresh();
        return version_;
    }
    vec3 TransformPoint(const vec3& local) const { return vec3(LocalToWorld() * vec4(local, 1)); }
    vec3 InverseTransformPoint(const vec3& world) const;

    // Hierarchy. Re-parenting keeps the world placement unless keepWorld is false.
    Transform* Parent() const { return parent_; }
    void SetParent(Transform* parent, bool keepWorld = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    // The child at `index`, or null when out of range.
    Transform* Child(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    int SiblingIndex() const;
    // Moves this to the end of its parent's children: drawn above its siblings.
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;
    // A descendant by slash-separated names ("Arms/Hold"), or null.
    Transform* Find(std::string_view path) const;
    // Goes up whenever any object's parent, children or name changes: while it stays the same, a
    // path found earlier still names the same object.
    static uint64_t HierarchyVersion() { return hierarchyVersion_; }
    Transform& Root();

    // One listener a transform, told of every change after which Version() may differ, and at least
    // once after each read of the placement (null: none).
    void SetListener(TransformListener* listener) { listener_ = listener; }
    TransformListener* Listener() const { return listener_; }
    // Tells the listener the object changed in a way its placement does not show (its layer).
    void Notify() {
        if (listener_) listener_->TransformChanged(*this);
    }

  private:
    friend class SceneObject;
    friend class World;
    static void HierarchyChanged() { ++hierarchyVersion_; }
    void MarkDirty();
    void MarkDirtyFromHere() {
        dirty_ = true;
        ++version_;
        Notify();
        if (!children_.empty()) MarkChildrenDirty();
    }
    void MarkChildrenDirty();
    void Refresh() const;
    void DetachChild(Transform* child);

    SceneObject& owner_;
    TransformListener* listener_ = nullptr;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    vec3 localPosition_{0};
    quat localRotation_{1, 0, 0, 0};
    vec3 localScale_{1};

    mutable bool dirty_ = true;
    uint64_t version_ = 1;
    mutable bool inverseKnown_ = false; // inverse_ is of the current world_
    mutable glm::mat4 world_{1};
    mutable glm::mat4 inverse_{1};
    mutable quat worldRotation_{1, 0, 0, 0};
    static inline uint64_t hierarchyVersion_ = 1;
};

} // namespace eng
