#pragma once
// The player's input for one world: the primary pointer (first touch or left mouse button) and the
// joystick axes. Devices and the scripted runner feed it between frames; each frame's input step
// latches what was fed, so every reader in a frame sees the same pointer state.
//   InputState input(world);      // before the UI system, which reads it in the same phase
#include <vector>

#include "platform/runtime/Math.h"
#include "platform/runtime/World.h"

namespace eng {

// One change of the primary pointer, in screen pixels (origin top-left, y down).
struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Move;
    vec2 position{0};
};

class InputState : public System {
  public:
    // Registers itself with `world` at the input phase; destroy it before the world.
    explicit InputState(World& world);
    ~InputState() override;
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;

    // The input state of `world`, or null when it has none.
    static InputState* Of(const World& world);

    // Feeding, from the device layer or the script; seen from the next frame's input step on.
    // A press while already down is taken as a release then a press; a release while up is ignored.
    void PressPointer(const vec2& position);
    void MovePointer(const vec2& position);
    void ReleasePointer(const vec2& position);
    // A press and release at one point, both latched by the same frame.
    void TapPointer(const vec2& position);
    // Joystick axes, each clamped to -1..1; they stay until set again. Seen at once.
    void SetJoystick(const vec2& axes);

    // Latches what was fed since the previous frame (the world calls this at the input step).
    void Step(World& world) override;

    // This frame (after the input step).
    // The pointer went down during this frame: true for exactly one frame per press.
    bool PointerDownThisFrame() const { return downThisFrame_; }
    // The pointer went up during this frame.
    bool PointerUpThisFrame() const { return upThisFrame_; }
    // The pointer is down at the end of what this frame latched.
    bool PointerHeld() const { return held_; }
    // Pixels, screen space.
    vec2 PointerPosition() const { return position_; }
    // Pixels moved during this frame (zero in a frame the pointer did not move).
    vec2 PointerDelta() const { return delta_; }
    // Every pointer change of this frame, in the order fed.
    const std::vector<PointerEvent>& FrameEvents() const { return frameEvents_; }

    vec2 Joystick() const { return joystick_; }
    float Horizontal() const { return joystick_.x; }
    float Vertical() const { return joystick_.y; }

  private:
    World& world_;
    std::vector<PointerEvent> pending_;
    std::vector<PointerEvent> frameEvents_;
    bool pendingHeld_ = false; // the pointer state after everything fed so far
    bool held_ = false;
    bool downThisFrame_ = false;
    bool upThisFrame_ = false;
    vec2 position_{0};
    vec2 pendingPosition_{0};
    vec2 delta_{0};
    vec2 joystick_{0};
};

} // namespace eng
