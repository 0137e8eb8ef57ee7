/*
 * Maps pointer positions to a value and reports changes made by the player. Presses and drags both
 * go through SetFromPointer() to SetValueByPlayer(), and Constrain() is the one place where range
 * and snapping are applied.
 */
#include "platform/media/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Log.h"

namespace eng {

FACILITY_REGISTER(Slider, UiControl) {
    d.Field("minValue", &Slider::minValue);
    d.Field("maxValue", &Slider::maxValue);
    d.Field("value", &Slider::value);
    d.Field("wholeNumbers", &Slider::wholeNumbers);
    d.Field("direction", &Slider::direction);
    d.Field("onValueChanged", &Slider::onValueChanged);
}

float Slider::Constrain(float v) const {
    // std::clamp needs ordered bounds, and content may give a reversed range such as 10 to 0.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::NormalizedValue() const {
    // Avoids dividing by zero. A reversed range still works: 4 in 10 to 0 gives -6 / -10 = 0.6.
    if (maxValue == minValue) return 0;
    return std::clamp((Value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValueByPlayer(float v) {
    float next = Constrain(v);
    if (next == Value()) {
        // The raw field may lie outside the range: 12 in 0-10 already reads as 10, so setting 10
        // stores it silently.
        value = next;
        return;
    }
    value = next;
    // The bound operation may destroy this slider, so the reference is tested before another
    // member is used.
    Ref<Slider> self(this);
    onValueChanged.Invoke();
    if (self) valueChanged.Invoke();
}

void Slider::SetFromPointer(const UiPointer& p) {
    vec2 size = p.rect.Size();
    float t = 0;
    switch (direction) {
    case SliderDirection::LeftToRight:
        t = size.x > 0 ? (p.position.x - p.rect.min.x) / size.x : 0;
        break;
    case SliderDirection::RightToLeft:
        t = size.x > 0 ? (p.rect.max.x - p.position.x) / size.x : 0;
        break;
    // Screen y grows downwards.
    case SliderDirection::BottomToTop:
        t = size.y > 0 ? (p.rect.max.y - p.position.y) / size.y : 0;
        break;
    case SliderDirection::TopToBottom:
        t = size.y > 0 ? (p.position.y - p.rect.min.y) / size.y : 0;
        break;
    }
    // A drag can leave the rectangle. At a quarter of a 0-10 range the value is 2.5, or 3 with
    // whole numbers.
    t = std::clamp(t, 0.0f, 1.0f);
    SetValueByPlayer(minValue + (maxValue - minValue) * t);
}

void Slider::PointerDown(const UiPointer& p) {
    SetFromPointer(p);
}

void Slider::PointerDrag(const UiPointer& p) {
    SetFromPointer(p);
}

void Slider::OnCreate() {
    if (minValue == maxValue)
        Log::WarningF("Slider ", Object().Path(), ": minValue and maxValue are both ", minValue,
                      "; the slider cannot move");
    if (value != Constrain(value))
        Log::WarningF("Slider ", Object().Path(), ": value ", value, " is outside ", minValue, "-", maxValue,
                      " and becomes ", Constrain(value));
    value = Constrain(value);
}

} // namespace eng
