#include "platform/physics/ShapeSpec.h"

#include <algorithm>
#include <btBulletCollisionCommon.h>

#include "platform/physics/PhysicsConvert.h"

namespace eng {
namespace {
// Below this a shape is so thin that the convex solvers lose precision; flat primitives (planes,
// quads) and zero sizes in content are held at it.
constexpr float kMinHalf = 0.0025f;
// Bullet's default margin, kept inside the box so its corners round by no more than this.
constexpr float kBoxMargin = 0.04f;
} // namespace

ShapeSpec ShapeSpec::Box(const vec3& size, const vec3& centre) {
    ShapeSpec s;
    s.kind = Kind::Box;
    s.halfExtents = glm::max(glm::abs(size) * 0.5f, vec3(kMinHalf));
    s.centre = centre;
    return s;
}

ShapeSpec ShapeSpec::Sphere(float radius, const vec3& centre) {
    ShapeSpec s;
    s.kind = Kind::Sphere;
    s.halfExtents = vec3(std::max(std::abs(radius), kMinHalf), 0, 0);
    s.centre = centre;
    return s;
}

ShapeSpec ShapeSpec::Capsule(float radius, float height, int axis, const vec3& centre) {
    ShapeSpec s;
    s.kind = Kind::Capsule;
    s.axis = std::clamp(axis, 0, 2);
    float r = std::max(std::abs(radius), kMinHalf);
    s.halfExtents = vec3(r, std::max(std::abs(height) * 0.5f - r, 0.0f), 0);
    s.centre = centre;
    return s;
}

ShapeSpec ShapeSpec::Cylinder(float radius, float height, int axis, const vec3& centre) {
    ShapeSpec s;
    s.kind = Kind::Cylinder;
    s.axis = std::clamp(axis, 0, 2);
    float r = std::max(std::abs(radius), kMinHalf);
    vec3 h(r);
    h[s.axis] = std::max(std::abs(height) * 0.5f, kMinHalf);
    s.halfExtents = h;
    s.centre = centre;
    return s;
}

std::unique_ptr<btCollisionShape> ShapeSpec::Build() const {
    switch (kind) {
    case Kind::Box: {
        auto box = std::make_unique<btBoxShape>(ToBt(halfExtents));
        float smallest = std::min({halfExtents.x, halfExtents.y, halfExtents.z});
        box->setMargin(std::min(kBoxMargin, smallest * 0.5f));
        return box;
    }
    case Kind::Sphere:
        return std::make_unique<btSphereShape>(halfExtents.x);
    case Kind::Capsule: {
        float r = halfExtents.x, straight = halfExtents.y * 2;
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
        return std::make_unique<btCapsuleShape>(r, straight);
    }
    case Kind::Cylinder: {
        float smallest = std::min({halfExtents.x, halfExtents.y, halfExtents.z});
        std::unique_ptr<btCylinderShape> c;
        if (axis == 0)
            c = std::make_unique<btCylinderShapeX>(ToBt(halfExtents));
        else if (axis == 2)
            c = std::make_unique<btCylinderShapeZ>(ToBt(halfExtents));
        else
            c = std::make_unique<btCylinderShape>(ToBt(halfExtents));
        c->setMargin(std::min(kBoxMargin, smallest * 0.5f));
        return c;
    }
    }
    return nullptr;
}

} // namespace eng
