/*
 * Queues pointer changes as they are fed and turns them into one frame's state in Step(). The
 * pending fields describe the pointer after everything fed so far, and the rest describes the last
 * latched frame. Readers must therefore run after this system's step.
 */
#include "platform/media/InputState.h"
#include "platform/runtime/PerWorld.h"

#include <algorithm>
#include <utility>

namespace eng {

InputState::InputState(World& world) : world_(world) {
    PerWorld<InputState>::Add(world, this);
    world.AddSystem(Phase::Input, this);
}

InputState::~InputState() {
    world_.RemoveSystem(this);
    PerWorld<InputState>::Remove(this);
}

InputState* InputState::Of(const World& world) {
    return PerWorld<InputState>::Of(world);
}

void InputState::PressPointer(const vec2& position) {
    // A device can lose a release (focus change); never leave a press without its release.
    if (pendingHeld_) pending_.push_back({PointerEvent::Kind::Up, pendingPosition_});
    pending_.push_back({PointerEvent::Kind::Down, position});
    pendingHeld_ = true;
    pendingPosition_ = position;
}

void InputState::MovePointer(const vec2& position) {
    // Repeated positions queue nothing, so FrameEvents() holds no empty moves.
    if (position == pendingPosition_) return;
    pending_.push_back({PointerEvent::Kind::Move, position});
    pendingPosition_ = position;
}

void InputState::ReleasePointer(const vec2& position) {
    if (!pendingHeld_) return;
    pending_.push_back({PointerEvent::Kind::Up, position});
    pendingHeld_ = false;
    pendingPosition_ = position;
}

void InputState::TapPointer(const vec2& position) {
    PressPointer(position);
    ReleasePointer(position);
}

void InputState::SetJoystick(const vec2& axes) {
    joystick_ = glm::clamp(axes, vec2(-1), vec2(1));
}

void InputState::Step(World&) {
    frameEvents_ = std::move(pending_);
    // A moved-from vector has unspecified contents, so it is emptied explicitly before new input
    // is queued.
    pending_.clear();
    downThisFrame_ = upThisFrame_ = false;
    delta_ = vec2(0);
    // From (10,10), a move to (13,10) and a release at (15,10) add up to a delta of (5,0).
    for (auto& e : frameEvents_) {
        // A new touch lands somewhere else without the finger having moved: no delta for the jump.
        if (e.kind == PointerEvent::Kind::Down)
            downThisFrame_ = true;
        else
            delta_ += e.position - position_;
        if (e.kind == PointerEvent::Kind::Up) upThisFrame_ = true;
        position_ = e.position;
    }
    // The queue is now drained, so both states agree. After a tap this is false although the down
    // and up flags are both true.
    held_ = pendingHeld_;
}

} // namespace eng
