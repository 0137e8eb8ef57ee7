#pragma once
// Draws a sprite on a flat quad in the scene: centred on the object, in its local x-y plane, facing
// its forward axis, `size` metres across before the transform's scale. The colour tints the sprite;
// its alpha fades it (0 hides it).
#include "platform/content/Declaration.h"
#include "platform/content/TexturePath.h"

namespace eng {

class SpriteRenderer : public Component {
    FACILITY_DECLARE(SpriteRenderer)
  public:
    TexturePath sprite; // "" draws a plain quad of `color`
    vec4 color{1};
    vec2 size{1, 1};
    bool enabled = true;

    // Joins and leaves the world's render list.
    void OnActivate() override;
    void OnDeactivate() override;
};

} // namespace eng
