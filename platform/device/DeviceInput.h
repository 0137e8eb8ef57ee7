#pragma once
// Keyboard, mouse and game controller for one window, turned into what the UI model understands:
// the mouse's left button is the primary pointer (so the touch-style controls work with it), WASD or
// the arrows and the controller's left stick set the joystick axes, and the action keys press the
// visible button bound to their operation (KeyBindings). While playing (a look area is reachable,
// no panel covers it) the mouse is captured and its motion, like the right stick, drags the look
// area; in menus and popups it is released.
#include <vector>

#include "platform/device/KeyBindings.h"
#include "platform/media/InputState.h"
#include "platform/runtime/Math.h"

union SDL_Event;
struct _SDL_GameController;

namespace eng {

class DragArea;
class UiSystem;
class Window;
class World;

class DeviceInput {
  public:
    DeviceInput();
    ~DeviceInput();
    DeviceInput(const DeviceInput&) = delete;
    DeviceInput& operator=(const DeviceInput&) = delete;

    // Look speed of the right stick at full deflection, in screen heights per second.
    static constexpr float kStickLook = 0.9f;

    // Takes one event for the game. `pixelsPerPoint` turns window coordinates into framebuffer pixels.
    void Handle(const SDL_Event& e, float pixelsPerPoint);
    // Feeds the world for its next frame: queued pointer events, axes, look drags, bound buttons; and
    // captures or releases the mouse. `keyboard`: the keyboard belongs to the game (not the inspector).
    void Apply(World& world, Window& window, float dt, bool keyboard, bool mayCapture);
    // The table the action keys, controller buttons and the captured mouse press buttons by.
    void SetBindings(KeyBindings bindings) {
        actions_.clear(); // they point into the old table
        bindings_ = std::move(bindings);
    }
    const KeyBindings& Bindings() const { return bindings_; }

    // Lets go of everything held (the window lost focus, the world changed).
    void Release(World* world, Window& window);

    bool MouseCaptured() const { return captured_; }
    // The player asked for a free cursor while playing (Tab), to use the on-screen controls.
    bool CursorFreed() const { return freed_; }
    // The axes the keyboard and controller ask for this frame (-1..1 each).
    vec2 DeviceAxes() const { return axes_; }

    // Combines keyboard and controller axes: summed, each clamped to -1..1.
    static vec2 CombineAxes(const vec2& keys, const vec2& pad);
    // Where the look area takes a press now, or false when a panel covers all of it. `laidOut`: in
    // the UI's layout as the last call that laid it out left it (nothing changed since).
    static bool LookPoint(UiSystem& ui, DragArea& area, vec2& point, bool laidOut = false);

  private:
    void OpenController(int index);
    void CloseController(int instance);
    void QueueAction(const ButtonAction* action);
    void ReleaseLook(InputState& input);

    KeyBindings bindings_;
    std::vector<PointerEvent> pointer_;
    std::vector<const ButtonAction*> actions_;
    std::vector<_SDL_GameController*> pads_;
    vec2 mouseLook_{0};
    vec2 axes_{0};
    vec2 sentAxes_{0};
    bool captured_ = false;
    bool freed_ = false;
    bool lookHeld_ = false; // the look area holds the virtual pointer of the captured mouse
    vec2 lookStart_{0};
    vec2 lookAt_{0};
};

} // namespace eng
