/*
 * Registers the sprite's four fields by name and keeps the component in the sprite render list
 * from OnActivate until OnDeactivate; no drawing is done here.
 */
#include "platform/content/SpriteRenderer.h"

#include "platform/content/RenderList.h"

namespace eng {

FACILITY_REGISTER(SpriteRenderer, Component) {
    d.Field("sprite", &SpriteRenderer::sprite);
    d.Field("color", &SpriteRenderer::color);
    d.Field("size", &SpriteRenderer::size);
    d.Field("enabled", &SpriteRenderer::enabled);
}

void SpriteRenderer::OnActivate() {
    RenderList::Join(*this, RenderList::Sprites);
}

void SpriteRenderer::OnDeactivate() {
    RenderList::Leave(*this, RenderList::Sprites);
}

} // namespace eng
