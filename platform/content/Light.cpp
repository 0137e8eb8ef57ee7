#include "platform/content/Light.h"

namespace eng {

FACILITY_REGISTER(Light, Component) {
    d.Field("type", &Light::type);
    d.Field("color", &Light::color);
    d.Field("intensity", &Light::intensity);
    d.Field("range", &Light::range);
    d.Field("spotAngle", &Light::spotAngle);
    d.Field("enabled", &Light::enabled);
}

} // namespace eng
