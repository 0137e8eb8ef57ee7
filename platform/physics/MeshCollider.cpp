/*
 * Turns the mesh primitive in use and the object's scale into a collision shape. The renderer is
 * cached with the component count it was looked up at, so the search repeats only when that count
 * changes.
 */
#include "platform/physics/MeshCollider.h"

#include <algorithm>

namespace eng {

FACILITY_REGISTER(MeshCollider, Collider) {
    d.Field("mesh", &MeshCollider::mesh);
    d.Field("convex", &MeshCollider::convex);
}

void MeshCollider::FindRenderer() const {
    renderer_ = Object().GetComponent<MeshRenderer>();
    componentsSeen_ = Object().Components().size();
}

ShapeSpec MeshCollider::Spec(const vec3& s) const {
    vec3 a = glm::abs(s);
    switch (Primitive()) {
    case MeshPrimitive::Box:
        return ShapeSpec::Box(s, vec3(0));
    case MeshPrimitive::Plane:
        return ShapeSpec::Box(vec3(a.x, 0, a.z), vec3(0));
    case MeshPrimitive::Sphere:
        return ShapeSpec::Sphere(0.5f * std::max({a.x, a.y, a.z}), vec3(0));
    case MeshPrimitive::Capsule:
        // The unscaled mesh is 2 tall, so a y scale of 1.5 gives height 3; the wider of x and z
        // sets the radius.
        return ShapeSpec::Capsule(0.5f * std::max(a.x, a.z), 2 * a.y, 1, vec3(0));
    case MeshPrimitive::Cylinder:
        return ShapeSpec::Cylinder(0.5f * std::max(a.x, a.z), 2 * a.y, 1, vec3(0));
    }
    return ShapeSpec::Box(s, vec3(0));
}

} // namespace eng
