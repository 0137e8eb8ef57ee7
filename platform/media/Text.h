#pragma once
// A text label over its rectangle: UTF-8 text in a font at a size in canvas units, aligned inside
// the rectangle and wrapped at its width. Labels do not catch the pointer unless asked to, so a
// caption over a button or the look area never swallows a touch.
#include <string>

#include "platform/content/Declaration.h"
#include "platform/runtime/Math.h"

namespace eng {

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// The font every label uses unless content names another; it covers Vietnamese.
inline constexpr const char* kDefaultFont = "fonts/DejaVuSans.ttf";

class Text : public Component {
    FACILITY_DECLARE(Text)
  public:
    std::string text;
    // Content-relative TrueType file.
    std::string font = kDefaultFont;
    // Em size in canvas units.
    float fontSize = 36;
    vec4 color{1};
    TextAlign alignment = TextAlign::UpperLeft;
    // Breaks lines at the rectangle's width; off, lines run past it.
    bool wrap = true;
    bool raycastTarget = false;

    void SetText(std::string value) { text = std::move(value); }
    float Alpha() const { return color.a; }
    void SetAlpha(float alpha) { color.a = alpha; }

    void OnCreate() override;
};

} // namespace eng

FACILITY_ENUM(eng::TextAlign, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
              "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
