#pragma once
// The input a navigation mesh is built from: a world-space triangle soup in which every triangle is
// either a surface agents may walk on or an obstacle that carves the walkable area around it.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

enum class NavSurface : uint8_t {
    // Walked on where it is flat enough (its slope within the build's max slope).
    Walkable,
    // Never walked on, whatever its slope or height; blocks the walkable area under and around it.
    Obstacle,
};

class NavGeometry {
  public:
    // World-space corners (metres).
    std::vector<glm::vec3> vertices;
    // Three per triangle, into `vertices`. A triangle's upper side is the one that
    // cross(b - a, c - a) points to: seen from above, its corners run clockwise.
    std::vector<uint32_t> indices;
    // One per triangle.
    std::vector<NavSurface> surfaces;

    // Appends triangles given by `triVertices` and `triIndices` (three per triangle, into `triVertices`).
    void AddTriangles(const std::vector<glm::vec3>& triVertices, const std::vector<uint32_t>& triIndices,
                      NavSurface surface);
    // Appends a box of `size` metres centred on `centre`, turned by `rotation`, faces wound outwards.
    // A walkable box is walked on along its top (and any face the rotation tilts up far enough).
    void AddBox(const glm::vec3& centre, const glm::vec3& size, NavSurface surface,
                const glm::quat& rotation = glm::quat(1, 0, 0, 0));
    // Appends a cylinder `height` metres long along the rotated +Y axis and `radius` round, centred on
    // `centre`, as a prism of `sides` faces drawn just outside the circle, faces wound outwards.
    void AddCylinder(const glm::vec3& centre, float radius, float height, NavSurface surface,
                     const glm::quat& rotation = glm::quat(1, 0, 0, 0), int sides = 12);
    // Appends a capsule: a straight part `straight` metres long along the rotated +Y axis with half
    // spheres of `radius` on its ends (0 straight: a sphere), drawn just outside the true surface, faces
    // wound outwards.
    void AddCapsule(const glm::vec3& centre, float radius, float straight, NavSurface surface,
                    const glm::quat& rotation = glm::quat(1, 0, 0, 0), int sides = 12);
    // Number of triangles held.
    size_t TriangleCount() const { return indices.size() / 3; }
    void Clear();
};

} // namespace eng
