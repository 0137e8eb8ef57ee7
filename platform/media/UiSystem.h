#pragma once
// The UI of one world: lays out every canvas on the screen, finds what the pointer touches, and
// hands the pointer to buttons, sliders, drag areas and sticks at the input step of each frame.
//   InputState input(world);
//   UiSystem ui(world, input);        // destroy both before the world
// Draw order (and so hit order, topmost first): canvases by sort order, then within a canvas
// depth first, a parent below its children and later siblings above earlier ones. The pointer is
// caught by the topmost raycast target under it (an image or label marked so, or any control);
// the catch goes to the nearest control on that object or above it, and is swallowed when that
// control cannot take it. docs/ui.md has the whole model.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/media/InputState.h"
#include "platform/media/UiControl.h"
#include "platform/media/UiGroup.h"
#include "platform/media/UiRect.h"
#include "platform/runtime/World.h"

namespace eng {

class Button;
class Canvas;
class DragArea;

// One UI object on screen this frame, in draw order.
struct UiNode {
    SceneObject* object = nullptr;
    int parent = -1;          // node index of the parent; -1 for a canvas
    Canvas* canvas = nullptr; // the canvas the object belongs to
    ScreenRect rect;
    float unitScale = 1; // screen pixels per canvas unit at this object
    UiGroupState group;  // every group on this object and above it
    bool target = false; // catches the pointer
    UiControl* control = nullptr;
};

// What a point on the screen reaches.
struct UiHit {
    SceneObject* object = nullptr; // topmost raycast target under the point, or null
    UiControl* control = nullptr;  // the control that catches it, or null
    bool reachable = false;        // that control takes the pointer (interactable all the way up)
};

// A button as the state dump shows it.
struct UiButtonInfo {
    std::string path;
    std::string call;  // bound operation ("SettingControler.SettingLanguage(1)"), "" when none
    bool interactable; // its own flag and every group above it
    bool clickable;    // a tap at its centre would click it now
    float alpha;       // combined alpha of the groups above it
    ScreenRect rect;   // where it is on the screen, pixels from the top left
};

// A panel as the state dump shows it: a direct child of a canvas, or any object with a UiGroup.
struct UiPanelInfo {
    std::string path;
    float alpha;
    bool interactable;
};

class UiSystem : public System {
  public:
    UiSystem(World& world, InputState& input);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The UI system of `world`, or null when it has none.
    static UiSystem* Of(const World& world);
    InputState& Input() { return input_; }

    // Screen size in pixels (headless default 1280 x 720).
    void SetScreenSize(const vec2& pixels) { screen_ = pixels; }
    vec2 ScreenSize() const { return screen_; }

    // Hands this frame's pointer events to the controls (the world calls this at the input step).
    void Step(World& world) override;

    // Layout, laid out now: every active UI object in draw order.
    const std::vector<UiNode>& Nodes();
    // The node of an object, laid out now; null when it is not active under an active canvas.
    const UiNode* NodeOf(const SceneObject& object);
    // The object's screen rectangle, or none when it is not on a canvas now.
    std::optional<ScreenRect> RectOf(const SceneObject& object);
    // What a tap at `point` (screen pixels) would reach now; nothing outside the screen.
    UiHit HitTest(const vec2& point);
    // The same two in the layout the last of the calls above (or FindButton, FindDragArea) made,
    // not laid out again: for several questions about one moment.
    const UiNode* LaidOutNodeOf(const SceneObject& object) const;
    UiHit LaidOutHitTest(const vec2& point) const { return HitInNodes(point); }

    // For the scripted runner and the state dump.
    // The topmost active, interactable button bound to `call` (as OpBinding::Text() writes it).
    Button* FindButton(std::string_view call);
    // Taps the centre of the button through the input state, as a finger would; the click happens
    // at the next frame's input step. True when the tap will reach this button; otherwise
    // `caughtBy` (when given) names what catches it instead ("" for nothing).
    bool PressButton(Button& button, std::string* caughtBy = nullptr);
    // The topmost active, interactable drag area (the look area in play).
    DragArea* FindDragArea();
    // Drags from the area's centre by `delta` pixels in each of the next `events` frames, then
    // releases, through the input state. True when the press will reach the area.
    bool DragScripted(DragArea& area, const vec2& delta, int events);
    // Frames of a scripted drag still to be fed.
    int ScriptedDragLeft() const { return scripted_.left; }
    std::vector<UiButtonInfo> ListButtons();
    std::vector<UiPanelInfo> ListPanels();

    // Canvases list themselves while active (the system lists those active already when it is made).
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

  private:
    // A subtree drawn at a sort order of its own: a root canvas, or a nested canvas that overrides
    // its sorting (placed where its parent laid it out, drawn with the canvases of its order).
    struct Layer {
        SceneObject* object = nullptr;
        int parent = -1;
        UiFrame frame;
        UiGroupState group;
        Canvas* canvas = nullptr;
        float scale = 1;
        int order = 0;
        size_t seq = 0;
    };

    void Rebuild();
    void AddTree(SceneObject& object, int parent, const UiFrame& frame, const UiGroupState& group,
                 Canvas* canvas, float canvasScale);
    // The children of `object` laid out in `frame`; a child canvas that overrides sorting waits as
    // a layer of its own.
    void AddChildren(SceneObject& object, int self, const UiFrame& frame, const UiGroupState& group,
                     Canvas* canvas, float canvasScale);
    int AddNode(SceneObject& object, int parent, const ScreenRect& rect, float unitScale,
                const UiGroupState& group, Canvas* canvas);
    UiHit HitInNodes(const vec2& point) const;
    UiPointer PointerFor(const UiNode& node, const vec2& position, const vec2& delta) const;
    bool Reachable(UiControl& control);
    void Handle(const PointerEvent& e);
    void FlushDrag();
    void Cancel();
    void UpdateHover();
    void FeedScriptedDrag();

    World& world_;
    InputState& input_;
    vec2 screen_{1280, 720};
    std::vector<Canvas*> canvases_; // active, in the order they were listed
    std::vector<UiNode> nodes_;
    std::vector<Layer> pending_;
    size_t layerSeq_ = 0;
    std::unordered_map<const SceneObject*, int> index_;
    Ref<UiControl> captured_;
    Ref<UiControl> hovered_;
    vec2 pointer_{0};
    vec2 pendingDelta_{0};
    struct ScriptedDrag {
        int left = 0;
        vec2 position{0};
        vec2 delta{0};
    } scripted_;
};

} // namespace eng
