#pragma once
// A scene object: a name, an active flag, a tag, a layer (0-31), a transform with ordered children,
// and the components that give it behaviour. Objects are owned by the world and destroyed at the end
// of the frame; hold them across frames with Ref<SceneObject>.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Transform.h"

namespace eng {

class Scene;
class World;

class SceneObject : public Referenceable {
  public:
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) {
        name_ = std::move(name);
        Transform::HierarchyChanged();
    }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    // Layers are 0-31; anything else is logged and ignored.
    void SetLayer(int layer);

    // The object's own flag.
    bool ActiveSelf() const { return activeSelf_; }
    // True when this object and every ancestor are active.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Changes the flag; hooks fire only when active-in-hierarchy changes. Same value: nothing happens.
    void SetActive(bool active);

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    World& GetWorld() const { return world_; }
    Scene* GetScene() const { return scene_; }
    // Slash-separated names from the root ("HUD/PanelGamePlay/BtnPick").
    std::string Path() const;
    bool IsDestroyed() const { return destroyPending_; }

    // Adds a component; on an object active in a live scene it is created and activated at once.
    template <class T, class... A> T& AddComponent(A&&... args) {
        return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<A>(args)...)));
    }
    Component& AddComponent(std::unique_ptr<Component> c);
    // Removes and destroys a component now (its deactivation and destroy hooks run when it was created).
    void RemoveComponent(Component& c);
    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Searches this object, then its descendants depth first.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* c : transform_.Children())
            if (auto* t = c->Object().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto* c : transform_.Children())
            c->Object().GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T> T* GetComponentInParent() {
        for (Transform* t = &transform_; t; t = t->Parent())
            if (auto* c = t->Object().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Child object by index, or null when out of range.
    SceneObject* Child(int index) const;
    int ChildCount() const { return transform_.ChildCount(); }
    SceneObject* Parent() const { return transform_.Parent() ? &transform_.Parent()->Object() : nullptr; }
    void SetParent(SceneObject* parent, bool keepWorld = true) {
        transform_.SetParent(parent ? &parent->transform_ : nullptr, keepWorld);
    }
    // A descendant by slash-separated names, or null.
    SceneObject* FindChild(std::string_view path) const;

  private:
    friend class Transform;
    friend class World;
    void OnParentChanged(SceneObject* oldParent);

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    Scene* scene_ = nullptr;
    size_t worldIndex_ = 0; // slot in the world's owner list
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace eng
