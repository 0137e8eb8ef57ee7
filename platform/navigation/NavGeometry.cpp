#include "platform/navigation/NavGeometry.h"

namespace eng {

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

void NavGeometry::Clear() {
    vertices.clear();
    indices.clear();
    surfaces.clear();
}

} // namespace eng
