#include "platform/navigation/NavGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979f;

// Appends a convex solid's triangles, each wound so its upper side faces away from `centre`.
void AddConvex(NavGeometry& g, const glm::vec3& centre, const std::vector<glm::vec3>& corners,
               const std::vector<uint32_t>& triangles, NavSurface surface) {
    auto base = static_cast<uint32_t>(g.vertices.size());
    g.vertices.insert(g.vertices.end(), corners.begin(), corners.end());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        const glm::vec3 n = glm::cross(corners[b] - corners[a], corners[c] - corners[a]);
        if (glm::dot(n, corners[a] + corners[b] + corners[c] - 3.0f * centre) < 0) std::swap(b, c);
        g.indices.insert(g.indices.end(), {base + a, base + b, base + c});
        g.surfaces.push_back(surface);
    }
}

// Joins the ring of `sides` corners starting at `r0` to the one starting at `r1` with a band of quads.
void Band(std::vector<uint32_t>& tris, uint32_t r0, uint32_t r1, int sides) {
    for (int i = 0; i < sides; ++i) {
        uint32_t j = uint32_t((i + 1) % sides);
        tris.insert(tris.end(),
                    {r0 + uint32_t(i), r0 + j, r1 + j, r0 + uint32_t(i), r1 + j, r1 + uint32_t(i)});
    }
}

// Joins corner `tip` to every corner of a ring.
void Fan(std::vector<uint32_t>& tris, uint32_t tip, uint32_t ring, int sides) {
    for (int i = 0; i < sides; ++i)
        tris.insert(tris.end(), {tip, ring + uint32_t(i), ring + uint32_t((i + 1) % sides)});
}
} // namespace

void NavGeometry::AddTriangles(const std::vector<glm::vec3>& triVertices,
                               const std::vector<uint32_t>& triIndices, NavSurface surface) {
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), triVertices.begin(), triVertices.end());
    for (uint32_t i : triIndices)
        indices.push_back(base + i);
    surfaces.insert(surfaces.end(), triIndices.size() / 3, surface);
}

void NavGeometry::AddBox(const glm::vec3& centre, const glm::vec3& size, NavSurface surface,
                         const glm::quat& rotation) {
    glm::vec3 half = size * 0.5f;
    auto base = static_cast<uint32_t>(vertices.size());
    // Corner i has +x when bit 0 is set, +y for bit 1, +z for bit 2.
    for (int i = 0; i < 8; ++i) {
        glm::vec3 local((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
        vertices.push_back(centre + rotation * local);
    }
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            // The four corners on this face, in order around it.
            int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
            int fixed = side << axis;
            uint32_t quad[4] = {
                static_cast<uint32_t>(fixed),
                static_cast<uint32_t>(fixed | (1 << a1)),
                static_cast<uint32_t>(fixed | (1 << a1) | (1 << a2)),
                static_cast<uint32_t>(fixed | (1 << a2)),
            };
            glm::vec3 outward(0);
            outward[axis] = side ? 1.0f : -1.0f;
            outward = rotation * outward;
            const uint32_t tris[2][3] = {{quad[0], quad[1], quad[2]}, {quad[0], quad[2], quad[3]}};
            for (const auto& t : tris) {
                uint32_t a = base + t[0], b = base + t[1], c = base + t[2];
                // Recast reads the upper side from the winding, so wind every face to face outwards.
                glm::vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
                if (glm::dot(n, outward) < 0) std::swap(b, c);
                indices.insert(indices.end(), {a, b, c});
                surfaces.push_back(surface);
            }
        }
    }
}

void NavGeometry::AddCylinder(const glm::vec3& centre, float radius, float height, NavSurface surface,
                              const glm::quat& rotation, int sides) {
    sides = std::max(sides, 3);
    // The polygon's edges touch the circle, so the solid covers the whole cylinder.
    const float r = radius / std::cos(kPi / float(sides));
    const float half = 0.5f * height;
    std::vector<glm::vec3> corners;
    for (float y : {half, -half})
        for (int i = 0; i < sides; ++i) {
            float a = 2 * kPi * float(i) / float(sides);
            corners.push_back(centre + rotation * glm::vec3(r * std::cos(a), y, r * std::sin(a)));
        }
    const auto top = uint32_t(corners.size());
    corners.push_back(centre + rotation * glm::vec3(0, half, 0));
    corners.push_back(centre + rotation * glm::vec3(0, -half, 0));
    std::vector<uint32_t> tris;
    Band(tris, 0, uint32_t(sides), sides);
    Fan(tris, top, 0, sides);
    Fan(tris, top + 1, uint32_t(sides), sides);
    AddConvex(*this, centre, corners, tris, surface);
}

void NavGeometry::AddCapsule(const glm::vec3& centre, float radius, float straight, NavSurface surface,
                             const glm::quat& rotation, int sides) {
    sides = std::max(sides, 3);
    const int rings = std::max(2, sides / 4) * 2; // latitude steps from pole to pole, even for the equator
    const float r = radius / std::cos(kPi / float(sides));
    const float half = std::max(0.5f * straight, 0.0f);
    std::vector<glm::vec3> corners;
    std::vector<uint32_t> ringStart;
    auto ring = [&](float polar, float shift) {
        ringStart.push_back(uint32_t(corners.size()));
        for (int i = 0; i < sides; ++i) {
            float a = 2 * kPi * float(i) / float(sides);
            glm::vec3 p(r * std::sin(polar) * std::cos(a), r * std::cos(polar) + shift,
                        r * std::sin(polar) * std::sin(a));
            corners.push_back(centre + rotation * p);
        }
    };
    for (int k = 1; k < rings; ++k) {
        const float polar = kPi * float(k) / float(rings);
        if (2 * k < rings)
            ring(polar, half);
        else if (2 * k > rings)
            ring(polar, -half);
        else {
            // The equator bounds both halves of the straight part; a sphere has it once.
            ring(polar, half);
            if (half > 0) ring(polar, -half);
        }
    }
    const auto poles = uint32_t(corners.size());
    corners.push_back(centre + rotation * glm::vec3(0, r + half, 0));
    corners.push_back(centre + rotation * glm::vec3(0, -r - half, 0));
    std::vector<uint32_t> tris;
    for (size_t k = 0; k + 1 < ringStart.size(); ++k)
        Band(tris, ringStart[k], ringStart[k + 1], sides);
    Fan(tris, poles, ringStart.front(), sides);
    Fan(tris, poles + 1, ringStart.back(), sides);
    AddConvex(*this, centre, corners, tris, surface);
}

void NavGeometry::Clear() {
    vertices.clear();
    indices.clear();
    surfaces.clear();
}

} // namespace eng
