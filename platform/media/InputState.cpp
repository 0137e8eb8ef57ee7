#include "platform/media/InputState.h"

#include <algorithm>
#include <utility>

namespace eng {

namespace {
// One input state per world; tests run several worlds in one process.
std::vector<std::pair<const World*, InputState*>>& States() {
    static std::vector<std::pair<const World*, InputState*>> r;
    return r;
}
} // namespace

InputState::InputState(World& world) : world_(world) {
    States().emplace_back(&world, this);
    world.AddSystem(Phase::Input, this);
}

InputState::~InputState() {
    world_.RemoveSystem(this);
    auto& r = States();
    r.erase(std::remove_if(r.begin(), r.end(), [this](auto& e) { return e.second == this; }), r.end());
}

InputState* InputState::Of(const World& world) {
    // The newest one wins, like every other per-world service.
    auto& r = States();
    for (auto it = r.rbegin(); it != r.rend(); ++it)
        if (it->first == &world) return it->second;
    return nullptr;
}

void InputState::PressPointer(const vec2& position) {
    // A device can lose a release (focus change); never leave a press without its release.
    if (pendingHeld_) pending_.push_back({PointerEvent::Kind::Up, pendingPosition_});
    pending_.push_back({PointerEvent::Kind::Down, position});
    pendingHeld_ = true;
    pendingPosition_ = position;
}

void InputState::MovePointer(const vec2& position) {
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
    pending_.clear();
    downThisFrame_ = upThisFrame_ = false;
    delta_ = vec2(0);
    for (auto& e : frameEvents_) {
        // A new touch lands somewhere else without the finger having moved: no delta for the jump.
        if (e.kind == PointerEvent::Kind::Down)
            downThisFrame_ = true;
        else
            delta_ += e.position - position_;
        if (e.kind == PointerEvent::Kind::Up) upThisFrame_ = true;
        position_ = e.position;
    }
    held_ = pendingHeld_;
}

} // namespace eng
