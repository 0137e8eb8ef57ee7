/*
 * Exposes the box's fields by name and multiplies both per axis by the scale, signs included.
 */
#include "platform/physics/BoxCollider.h"

namespace eng {

FACILITY_REGISTER(BoxCollider, Collider) {
    d.Field("size", &BoxCollider::size);
    d.Field("center", &BoxCollider::center);
}

ShapeSpec BoxCollider::Spec(const vec3& s) const {
    return ShapeSpec::Box(size * s, center * s);
}

} // namespace eng
