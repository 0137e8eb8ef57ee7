/*
 * Turns the held pointer's position into stick axes: press and drag share one calculation, release
 * and cancel both centre, and all of them end in Set.
 */
#include "platform/media/UiJoystick.h"

#include "platform/media/InputState.h"
#include "platform/media/UiRect.h"

namespace eng {

FACILITY_REGISTER(UiJoystick, UiControl) {
    d.Field("radius", &UiJoystick::radius);
    d.Field("handle", &UiJoystick::handle);
}

vec2 UiJoystick::Axes() const {
    if (InputState* input = InputState::Of(GetWorld())) return input->Joystick();
    return axes_;
}

void UiJoystick::Set(const vec2& axes) {
    axes_ = axes;
    if (InputState* input = InputState::Of(GetWorld())) input->SetJoystick(axes);
    if (handle) handle->anchoredPosition = axes * radius;
}

void UiJoystick::PointerDown(const UiPointer& p) {
    PointerDrag(p);
}

void UiJoystick::PointerDrag(const UiPointer& p) {
    float reach = radius * p.unitScale;
    // Guards the division below; the axes keep their last value.
    if (reach <= 0) return;
    vec2 offset = (p.position - p.rect.Center()) / reach;
    offset.y = -offset.y; // screen y grows downwards, the stick's up is forward
    // With a reach of 200 pixels, 100 to the right gives (0.5, 0); 300 gives 1.5, cut to (1, 0).
    float length = glm::length(offset);
    Set(length > 1 ? offset / length : offset);
}

void UiJoystick::PointerUp(const UiPointer&, bool) {
    Set(vec2(0));
}

void UiJoystick::PointerCancel() {
    Set(vec2(0));
}

} // namespace eng
