/*
 * Registers the collider's content fields and turns them into a scaled ShapeSpec.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>

namespace eng {

FACILITY_REGISTER(SphereCollider, Collider) {
    d.Field("radius", &SphereCollider::radius);
    d.Field("center", &SphereCollider::center);
}

ShapeSpec SphereCollider::Spec(const vec3& s) const {
    vec3 a = glm::abs(s);
    // Scale (1, -3, 2) triples the radius, while the centre's y is multiplied by -3, sign kept.
    return ShapeSpec::Sphere(radius * std::max({a.x, a.y, a.z}), center * s);
}

} // namespace eng
