#pragma once
// What a world draws: its active mesh renderers, lights, sprites, 3D labels and render settings, each
// joining when it is activated and leaving when it is deactivated (or destroyed), as colliders join
// the physics world. The renderer reads these lists instead of walking the scene every frame. The device
// makes a world's list when it first draws that world and fills it with one walk; headless worlds have none,
// and joining one that does not exist does nothing.
#include <vector>

namespace eng {

class Component;
class World;

class RenderList {
  public:
    enum Kind { Meshes, Lights, Sprites, Labels, Settings, Count };

    explicit RenderList(const World& world);
    ~RenderList();
    RenderList(const RenderList&) = delete;
    RenderList& operator=(const RenderList&) = delete;

    // The list of `world`, or null when nothing draws it.
    static RenderList* Of(const World& world);
    // `c` joins its world's list of `kind` (once however often it is called), or leaves it.
    static void Join(Component& c, Kind kind);
    static void Leave(Component& c, Kind kind);

    void Add(Component& c, Kind kind);
    void Remove(Component& c, Kind kind);
    // In the order they joined.
    const std::vector<Component*>& Items(Kind kind) const { return lists_[kind]; }

  private:
    std::vector<Component*> lists_[Count];
};

} // namespace eng
