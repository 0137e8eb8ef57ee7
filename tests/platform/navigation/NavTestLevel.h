#pragma once
// The greybox level the navigation tests walk on:
// - a 20 x 20 m floor (top at y = 0) centred on the origin;
// - a 1 m thick, 3 m high, 12 m long wall along z through its middle (x -0.5..0.5, z -6..6);
// - an island floor out of reach, x 13..19, z -3..3;
// - a platform 1 m up, x -3..3, z 13..19, reached by a ramp from the floor's edge at z = 10.
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/navigation/NavGeometry.h"

namespace navtest {

constexpr float kWallHalfX = 0.5f;
constexpr float kWallHalfZ = 6.0f;

inline eng::NavGeometry TestLevel(float wallX = 0.0f) {
    eng::NavGeometry g;
    g.AddBox({0, -0.1f, 0}, {20, 0.2f, 20}, eng::NavSurface::Walkable);
    g.AddBox({wallX, 1.5f, 0}, {2 * kWallHalfX, 3, 2 * kWallHalfZ}, eng::NavSurface::Obstacle);
    g.AddBox({16, -0.1f, 0}, {6, 0.2f, 6}, eng::NavSurface::Walkable);
    g.AddBox({0, 0.5f, 16}, {6, 1, 6}, eng::NavSurface::Walkable);
    // The ramp's top runs from (z 10, y 0) to (z 13, y 1).
    const float rise = std::atan2(1.0f, 3.0f);
    glm::quat tilt = glm::angleAxis(-rise, glm::vec3(1, 0, 0));
    glm::vec3 up = tilt * glm::vec3(0, 1, 0);
    glm::vec3 topCentre(0, 0.5f, 11.5f);
    g.AddBox(topCentre - 0.1f * up, {4, 0.2f, std::sqrt(10.0f) + 0.3f}, eng::NavSurface::Walkable, tilt);
    return g;
}

// Horizontal distance from `p` to the wall's footprint (0 inside it).
inline float DistanceToWall(const glm::vec3& p, float wallX = 0.0f) {
    float dx = std::max(std::abs(p.x - wallX) - kWallHalfX, 0.0f);
    float dz = std::max(std::abs(p.z) - kWallHalfZ, 0.0f);
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace navtest
