#pragma once
// The shape of one collider as the physics world builds it: a primitive with its sizes already
// multiplied by the object's scale, and where its centre sits in the object's frame. Comparing two
// specs tells the physics world whether a collider's Bullet shape must be rebuilt.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/runtime/Math.h"

class btCollisionShape;

namespace eng {

struct ShapeSpec {
    enum class Kind : uint8_t { Box, Sphere, Capsule, Cylinder };
    Kind kind = Kind::Box;
    int axis = 1;           // capsule and cylinder: 0 X, 1 Y, 2 Z
    vec3 halfExtents{0.5f}; // box and cylinder: half sizes; sphere: x radius; capsule: x radius, y half of
                            // the straight part
    vec3 centre{0};         // offset of the shape's centre from the object's origin, in its axes, scaled

    bool operator==(const ShapeSpec& o) const = default;

    // Below this a shape is so thin that the convex solvers lose precision; flat primitives (planes,
    // quads) and zero sizes in content are held at it.
    static constexpr float kMinHalf = 0.0025f;

    static ShapeSpec Box(const vec3& size, const vec3& centre);
    static ShapeSpec Sphere(float radius, const vec3& centre);
    // `height` is the overall height, caps included; shorter than the diameter makes a sphere.
    static ShapeSpec Capsule(float radius, float height, int axis, const vec3& centre);
    static ShapeSpec Cylinder(float radius, float height, int axis, const vec3& centre);

    // The Bullet shape, centred on its own origin.
    std::unique_ptr<btCollisionShape> Build() const;
    // Where a ray first enters this shape placed at `position` with `rotation`: the distance along
    // the unit `direction` (at most `maxDistance`) and the outward normal there. A ray that starts
    // inside the shape does not hit it.
    bool RayHit(const vec3& position, const quat& rotation, const vec3& origin, const vec3& direction,
                float maxDistance, float& distance, vec3& normal) const;
    // The same with the rotation as a matrix whose columns are the shape's axes in world space.
    bool RayHit(const vec3& position, const glm::mat3& rotation, const vec3& origin, const vec3& direction,
                float maxDistance, float& distance, vec3& normal) const;
};

// Inline: the physics world asks every collider for its spec at each step.
inline ShapeSpec ShapeSpec::Box(const vec3& size, const vec3& centre) {
    ShapeSpec s;
    s.kind = Kind::Box;
    s.halfExtents = glm::max(glm::abs(size) * 0.5f, vec3(kMinHalf));
    s.centre = centre;
    return s;
}

inline ShapeSpec ShapeSpec::Sphere(float radius, const vec3& centre) {
    ShapeSpec s;
    s.kind = Kind::Sphere;
    s.halfExtents = vec3(std::max(std::abs(radius), kMinHalf), 0, 0);
    s.centre = centre;
    return s;
}

inline ShapeSpec ShapeSpec::Capsule(float radius, float height, int axis, const vec3& centre) {
    ShapeSpec s;
    s.kind = Kind::Capsule;
    s.axis = std::clamp(axis, 0, 2);
    float r = std::max(std::abs(radius), kMinHalf);
    s.halfExtents = vec3(r, std::max(std::abs(height) * 0.5f - r, 0.0f), 0);
    s.centre = centre;
    return s;
}

inline ShapeSpec ShapeSpec::Cylinder(float radius, float height, int axis, const vec3& centre) {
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

} // namespace eng
