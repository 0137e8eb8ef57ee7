#pragma once
// A sprite drawn over its rectangle, tinted by a colour whose alpha is the image's own alpha. A
// partial fill amount draws only part of it (a loading bar, a timer ring). As a raycast target it
// catches the pointer over its rectangle, even when fully transparent.
#include <string>

#include "platform/content/Declaration.h"
#include "platform/runtime/Math.h"

namespace eng {

enum class FillMethod { Horizontal, Vertical, Radial };

class Image : public Component {
    FACILITY_DECLARE(Image)
  public:
    // Content-relative texture path; "" draws a plain rectangle of `color`.
    std::string sprite;
    vec4 color{1};
    // 0-1: how much of the image is drawn along `fillMethod`.
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    // Radial fills sweep clockwise from their origin, or anticlockwise.
    bool clockwise = true;
    bool raycastTarget = true;

    float Alpha() const { return color.a; }
    void SetAlpha(float alpha) { color.a = alpha; }
    // The fill amount clamped to 0-1, as drawn.
    float Fill() const;
    // Sets the fill amount, clamped to 0-1.
    void SetFill(float amount);
    // The fill origin as drawn: 0 when the field names no origin of the fill method.
    int Origin() const;

    void OnCreate() override;
};

} // namespace eng

FACILITY_ENUM(eng::FillMethod, "Horizontal", "Vertical", "Radial")
