#pragma once
// The debug overlay (F1), drawn with Dear ImGui over the game: the scene tree of the kept and the
// current scene, the selected object's transform and components with their declared fields (bools,
// numbers and vectors edited in place, the rest shown as JSON), the time scale, the profile, and
// the last log lines.
#include <string>

#include "platform/runtime/Ref.h"

struct SDL_Window;
union SDL_Event;

namespace eng {

class Component;
class Scene;
class SceneObject;
class World;

class Inspector {
  public:
    Inspector() = default;
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    // Sets Dear ImGui up on the window's GL context. Its font (Vietnamese included) is the content's
    // default font, read when the overlay is first shown, once the content folder is known.
    bool Open(SDL_Window* window, void* glContext);
    void Close();

    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    void Toggle() { visible_ = !visible_; }

    // Offers an event to the overlay; true when the overlay takes it (the game should not see it).
    bool Handle(const SDL_Event& e);
    // True while the overlay wants the keyboard (a text field has focus).
    bool WantsKeyboard() const;
    // Builds this frame's overlay for `world` and draws it into the bound framebuffer.
    void Draw(World& world, float frameMs);
    // Draws the overlay of the last Draw again, unchanged (screenshots of the frame shown).
    void Redraw();

  private:
    void SceneTree(World& world, Scene& scene, const char* label);
    void ObjectNode(SceneObject& object);
    void ObjectPanel(SceneObject& object);
    void ComponentPanel(Component& component, int index);
    void Profile(World& world);
    void LogLines();
    void LoadFont();

    bool open_ = false;
    bool visible_ = false;
    bool fontLoaded_ = false;
    Ref<SceneObject> selected_;
    std::string lastError_;
    float frameMs_ = 0;
};

} // namespace eng
