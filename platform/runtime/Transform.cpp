/*
 * Derives world placement from local values on demand. Setters store a local value, mark this
 * transform and its descendants dirty and notify listeners; the next read goes through Refresh,
 * which brings the ancestors up to date first and then caches the matrix and rotation. World-space
 * setters convert into the parent's space and end in the local ones. Re-parenting uses the same
 * steps, then tells the owning object.
 */
#include "platform/runtime/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/runtime/SceneObject.h"

namespace eng {

void Transform::MarkDirty() {
    // A clean transform always has clean ancestors, so a dirty one already has dirty descendants.
    if (dirty_) return;
    dirty_ = true;
    ++version_;
    Notify();
    MarkChildrenDirty();
}

void Transform::MarkChildrenDirty() {
    for (auto* c : children_)
        c->MarkDirty();
}

void Transform::Refresh() const {
    if (!dirty_) return;
    // translate * rotate * scale and the parent's product, written out for affine matrices: the
    // terms left out are products with the zeros of the last row, so the result is the same.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    const vec3 c0 = r[0] * localScale_.x, c1 = r[1] * localScale_.y, c2 = r[2] * localScale_.z;
    if (parent_) {
        // This call refreshes the parent, and through it each ancestor up to the root. That keeps
        // a clean transform under clean ancestors, which MarkDirty relies on when it stops early.
        const glm::mat4& p = parent_->LocalToWorld();
        world_[0] = p[0] * c0.x + p[1] * c0.y + p[2] * c0.z;
        world_[1] = p[0] * c1.x + p[1] * c1.y + p[2] * c1.z;
        world_[2] = p[0] * c2.x + p[1] * c2.y + p[2] * c2.z;
        world_[3] = p[0] * localPosition_.x + p[1] * localPosition_.y + p[2] * localPosition_.z + p[3];
        worldRotation_ = glm::normalize(parent_->Rotation() * localRotation_);
    } else {
        world_ = glm::mat4(vec4(c0, 0), vec4(c1, 0), vec4(c2, 0), vec4(localPosition_, 1));
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
    // The inverse belongs to the old matrix now; it is rebuilt only when InverseTransformPoint
    // next needs it.
    inverseKnown_ = false;
}

const glm::mat4& Transform::LocalToWorld() const {
    Refresh();
    return world_;
}

vec3 Transform::Position() const {
    return vec3(LocalToWorld()[3]);
}

quat Transform::Rotation() const {
    Refresh();
    return worldRotation_;
}

vec3 Transform::LossyScale() const {
    vec3 s = localScale_;
    for (auto* p = parent_; p; p = p->parent_)
        s *= p->localScale_;
    return s;
}

void Transform::SetPosition(const vec3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const quat& q) {
    // World rotation is parent times local, so local is the parent's inverse times q: under a
    // parent yawed 90 degrees, a world yaw of 120 becomes a local yaw of 30.
    SetLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * q) : glm::normalize(q));
}

void Transform::SetLocalRotation(const quat& q) {
    localRotation_ = glm::normalize(q);
    MarkDirtyFromHere();
}

void Transform::SetLocalScale(const vec3& s) {
    localScale_ = s;
    MarkDirtyFromHere();
}

void Transform::SetLocalPose(const vec3& position, const quat& rotation) {
    localPosition_ = position;
    localRotation_ = glm::normalize(rotation);
    MarkDirtyFromHere();
}

void Transform::LookAt(const vec3& worldPoint) {
    SetRotation(LookRotation(worldPoint - Position()));
}

vec3 Transform::InverseTransformPoint(const vec3& world) const {
    // A parent that stays put is asked for this on every move of its child (SetPosition).
    Refresh();
    if (!inverseKnown_) {
        inverse_ = glm::inverse(world_);
        inverseKnown_ = true;
    }
    return vec3(inverse_ * vec4(world, 1));
}

Transform* Transform::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[index];
}

int Transform::SiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    auto it = std::find(sib.begin(), sib.end(), this);
    // Rotating instead of swapping keeps the order of the others: moving A in A, B, C gives B, C,
    // A.
    if (it != sib.end()) std::rotate(it, it + 1, sib.end());
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (auto* p = this; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        // The first child with a matching name wins and there is no backtracking: if two children
        // share a name, only the first one's subtree is searched. An empty path returns this
        // transform itself.
        for (auto* c : cur->children_)
            if (c->owner_.Name() == name) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

void Transform::DetachChild(Transform* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
    HierarchyChanged();
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    // IsChildOf counts the transform itself and its ancestors, so this refuses a parent from its
    // own subtree, which would close a loop and make the walks up the parents endless.
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(*this))) return;
    // The world placement has to be read before relinking, because afterwards it would be derived
    // from the new parent.
    vec3 wp = Position();
    quat wr = Rotation();
    vec3 ws = LossyScale();
    if (parent_) parent_->DetachChild(this);
    Transform* old = parent_;
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    HierarchyChanged();
    if (keepWorld) {
        vec3 ps = parent_ ? parent_->LossyScale() : vec3(1);
        // Divides by the parent's size, kept away from zero, then restores its sign: world scale 2
        // under a parent scale of -4 gives -0.5, and -0.5 times -4 is 2 again.
        localScale_ = ws / glm::max(glm::abs(ps), vec3(1e-6f)) * glm::sign(ps);
        localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * wr) : wr;
        localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
    }
    MarkDirtyFromHere();
    // Comes last, so that whatever the world runs in response sees the new links and a placement
    // already marked for refresh.
    owner_.OnParentChanged(old ? &old->owner_ : nullptr);
}

} // namespace eng
