/*
 * Names the renderer's fields for content and lists it under Meshes between activation and
 * deactivation; both calls must name the same list.
 */
#include "platform/content/MeshRenderer.h"

#include "platform/content/RenderList.h"

namespace eng {

FACILITY_REGISTER(MeshRenderer, Component) {
    d.Field("mesh", &MeshRenderer::mesh);
    d.Field("material", &MeshRenderer::material);
    d.Field("enabled", &MeshRenderer::enabled);
}

void MeshRenderer::OnActivate() {
    RenderList::Join(*this, RenderList::Meshes);
}

void MeshRenderer::OnDeactivate() {
    RenderList::Leave(*this, RenderList::Meshes);
}

} // namespace eng
