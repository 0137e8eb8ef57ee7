#pragma once
// A text label standing in the world at its object's transform (a countdown above a machine),
// facing along the object's forward axis. Not part of any canvas; it never takes the pointer.
#include <string>

#include "platform/content/Declaration.h"
#include "platform/media/Text.h"
#include "platform/runtime/Math.h"

namespace eng {

class Text3D : public Component {
    FACILITY_DECLARE(Text3D)
  public:
    std::string text;
    std::string font = kDefaultFont;
    // Em size in metres.
    float fontSize = 0.25f;
    vec4 color{1};
    TextAlign alignment = TextAlign::MiddleCenter;

    void SetText(std::string value) { text = std::move(value); }

    void OnCreate() override;

    // Joins and leaves the world's render list.
    void OnActivate() override;
    void OnDeactivate() override;
};

} // namespace eng
