#pragma once
// A loaded scene: its name and its root objects. The world holds the kept scene (objects that
// survive every load) and the current scene; a scene being loaded is not live until activated.
#include <string>
#include <vector>

namespace eng {

class SceneObject;

class Scene {
  public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    const std::vector<SceneObject*>& Roots() const { return roots_; }
    // Hooks run only for objects of a live scene.
    bool IsLive() const { return live_; }

  private:
    friend class World;
    friend class SceneObject;
    std::string name_;
    std::vector<SceneObject*> roots_;
    bool live_ = false;
};

} // namespace eng
