#include "platform/content/SpriteRenderer.h"

namespace eng {

FACILITY_REGISTER(SpriteRenderer, Component) {
    d.Field("sprite", &SpriteRenderer::sprite);
    d.Field("color", &SpriteRenderer::color);
    d.Field("size", &SpriteRenderer::size);
    d.Field("enabled", &SpriteRenderer::enabled);
}

} // namespace eng
