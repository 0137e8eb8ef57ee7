#pragma once
// A light source at its object: a point light shines all round up to `range`; a spot light shines
// along the object's forward axis (+Z) in a cone of `spotAngle`; a directional light lights the
// whole scene from the object's forward direction (its position does not matter).
#include "platform/content/Declaration.h"

namespace eng {

enum class LightType { Point, Spot, Directional };

class Light : public Component {
    FACILITY_DECLARE(Light)
  public:
    LightType type = LightType::Point;
    vec4 color{1};
    float intensity = 1;  // multiplier of the colour
    float range = 10;     // metres; point and spot lights reach no further
    float spotAngle = 45; // degrees, full width of a spot light's cone
    bool enabled = true;  // false: gives no light; the object stays active

    // Joins and leaves the world's render list.
    void OnActivate() override;
    void OnDeactivate() override;
};

} // namespace eng

FACILITY_ENUM(eng::LightType, "Point", "Spot", "Directional")
