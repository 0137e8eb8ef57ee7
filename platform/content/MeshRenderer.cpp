#include "platform/content/MeshRenderer.h"

namespace eng {

FACILITY_REGISTER(MeshRenderer, Component) {
    d.Field("mesh", &MeshRenderer::mesh);
    d.Field("material", &MeshRenderer::material);
    d.Field("enabled", &MeshRenderer::enabled);
}

} // namespace eng
