#pragma once
// How a scene looks as a whole: the ambient light every surface gets, distance fog, and the colour
// behind everything. One per scene, on any object; the renderer uses the first active one (the
// current scene's before the kept scene's when both carry one) and built-in dark defaults without.
#include "platform/content/Declaration.h"

namespace eng {

class World;

enum class FogMode { Off, Linear, Exponential };

class RenderSettings : public Component {
    FACILITY_DECLARE(RenderSettings)
  public:
    vec4 ambientColor{0.06f, 0.06f, 0.08f, 1};
    vec4 backgroundColor{0, 0, 0, 1};
    FogMode fogMode = FogMode::Off;
    vec4 fogColor{0.02f, 0.02f, 0.03f, 1};
    float fogDensity = 0.05f; // exponential fog: 1 / metres
    float fogStart = 5;       // linear fog: metres from the camera where it begins
    float fogEnd = 40;        // ... and where it hides everything

    // The settings the renderer uses for `world`, or null when no active object carries any. Read from
    // the world's render list when it has one, else found by a walk of its scenes.
    static const RenderSettings* Find(World& world);

    void OnActivate() override;
    void OnDeactivate() override;
};

} // namespace eng

FACILITY_ENUM(eng::FogMode, "Off", "Linear", "Exponential")
