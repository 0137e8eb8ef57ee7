/*
 * Exposes the capsule's fields by name and turns them into a scaled ShapeSpec.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

namespace eng {

FACILITY_REGISTER(CapsuleCollider, Collider) {
    d.Field("radius", &CapsuleCollider::radius);
    d.Field("height", &CapsuleCollider::height);
    d.Field("direction", &CapsuleCollider::direction);
    d.Field("center", &CapsuleCollider::center);
}

ShapeSpec CapsuleCollider::Spec(const vec3& s) const {
    // The enum's order serves as the vector index. Along Y, scale (2, 3, -4) multiplies height by
    // 3 and radius by 4.
    int axis = static_cast<int>(direction);
    vec3 a = glm::abs(s);
    float across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
    return ShapeSpec::Capsule(radius * across, height * a[axis], axis, center * s);
}

} // namespace eng
