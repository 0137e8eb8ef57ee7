/*
 * Exposes the area kind as the component's one declared field.
 */
#include "platform/navigation/NavMeshArea.h"

namespace eng {

FACILITY_REGISTER(NavMeshArea, Component) {
    d.Field("area", &NavMeshArea::area);
}

} // namespace eng
