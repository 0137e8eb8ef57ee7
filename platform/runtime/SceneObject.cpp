/*
 * Keeps an object's own state in step with the world that tracks it: a flag, component or parent
 * change is stored on the object, and the world then refreshes activity, creates components or
 * takes over removed ones. Parent links and child lookup live in the transform, which calls back
 * into OnParentChanged once it has relinked.
 */
#include "platform/runtime/SceneObject.h"

#include <algorithm>

#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace eng {

SceneObject::SceneObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::ErrorF("object ", Path(), ": layer ", layer, " is outside 0-31; left at ", layer_);
        return;
    }
    if (layer == layer_) return;
    layer_ = layer;
    // A layer change does not raise the transform's version, so its listener has to be told
    // directly.
    transform_.Notify();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_.RefreshActive(*this);
}

std::string SceneObject::Path() const {
    std::string p = name_;
    for (auto* t = transform_.Parent(); t; t = t->Parent())
        p = t->Object().Name() + "/" + p;
    return p;
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> c) {
    Component& ref = *c;
    // The back pointer and the list entry are in place before the world creates the component; ref
    // outlives the move because only the pointer changes hands.
    c->object_ = this;
    components_.push_back(std::move(c));
    if (activeInHierarchy_ && scene_ && scene_->IsLive()) world_.CreateAndActivate(ref);
    return ref;
}

void SceneObject::RemoveComponent(Component& c) {
    auto it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == &c; });
    if (it == components_.end()) return;
    world_.DestroyComponent(c);
    // The hooks may have touched the list; find it again before erasing.
    it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == &c; });
    if (it != components_.end()) {
        // Freed at the end of the frame: a frame loop may still hold it.
        world_.Bury(std::move(*it));
        components_.erase(it);
    }
}

SceneObject* SceneObject::Child(int index) const {
    Transform* t = transform_.Child(index);
    return t ? &t->Object() : nullptr;
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    Transform* t = transform_.Find(path);
    return t ? &t->Object() : nullptr;
}

void SceneObject::OnParentChanged(SceneObject* oldParent) {
    SceneObject* parent = Parent();
    // The transform is already relinked here. No old parent means this was a root, so it leaves
    // the root list while scene_ still names the old scene.
    if (!oldParent && scene_) world_.RemoveRoot(*scene_, *this);
    if (parent) {
        if (parent->scene_ != scene_) world_.SetSceneRecursive(*this, parent->scene_);
    } else if (scene_) {
        world_.AddRoot(*scene_, *this);
    }
    world_.RefreshActive(*this);
}

} // namespace eng
