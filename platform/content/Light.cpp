/*
 * Names the light's fields for content and keeps the light in the Lights list from activation to
 * deactivation. Changing `enabled` does not touch that membership here.
 */
#include "platform/content/Light.h"

#include "platform/content/RenderList.h"

namespace eng {

FACILITY_REGISTER(Light, Component) {
    d.Field("type", &Light::type);
    d.Field("color", &Light::color);
    d.Field("intensity", &Light::intensity);
    d.Field("range", &Light::range);
    d.Field("spotAngle", &Light::spotAngle);
    d.Field("enabled", &Light::enabled);
}

void Light::OnActivate() {
    RenderList::Join(*this, RenderList::Lights);
}

void Light::OnDeactivate() {
    RenderList::Leave(*this, RenderList::Lights);
}

} // namespace eng
