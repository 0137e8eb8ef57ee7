// Light baked into a still mesh's corners: the formula the lit program uses, a grid fine enough that
// what GL spreads between the corners stays within a few 8-bit steps of the light at each
// point, coarse where the light is even, and triangles wound as the primitives are.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/string_cast.hpp>

#include "platform/device/LightBake.h"

using namespace eng;

namespace {
ShaderLight Point(const vec3& at, const vec3& colour, float range) {
    return {vec4(at, 1), vec4(colour, 1 / (range * range)), vec4(0, 0, 1, -2)};
}

ShaderLight Spot(const vec3& at, const vec3& axis, const vec3& colour, float range, float angleDegrees) {
    return {vec4(at, 1), vec4(colour, 1 / (range * range)),
            vec4(glm::normalize(axis), std::cos(glm::radians(angleDegrees) / 2))};
}

TEST(LightBake, LightAtFollowsTheLitProgram) {
    vec3 up(0, 1, 0);
    struct Case {
        const char* what;
        ShaderLight light;
        vec3 p;
        float want; // red channel
    } cases[] = {
        {"right under a lamp, close: nearly all of it", Point({0, 0.5f, 0}, vec3(1), 10), vec3(0), 0.9780f},
        {"at its range: nothing", Point({0, 2, 0}, vec3(1), 2), vec3(0), 0},
        {"past its range: nothing", Point({0, 3, 0}, vec3(1), 2), vec3(0), 0},
        {"behind the surface: nothing", Point({0, -1, 0}, vec3(1), 10), vec3(0), 0},
        {"a sun overhead", {vec4(0, 1, 0, 0), vec4(0.5f, 0.5f, 0.5f, 0), vec4(0, -1, 0, -2)}, vec3(7), 0.5f},
        {"a sun at 60 degrees",
         {vec4(0, 0.5f, std::sqrt(0.75f), 0), vec4(1, 1, 1, 0), vec4(0, 0, 1, -2)},
         vec3(0),
         0.5f},
        {"inside a spot's cone", Spot({0, 1, 0}, {0, -1, 0}, vec3(1), 10, 60), vec3(0), 0.9172f},
        {"outside a spot's cone", Spot({0, 1, 0}, {0, -1, 0}, vec3(1), 10, 60), vec3(3, 0, 0), 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LightAt(c.light, c.p, up).r, c.want, 1e-3f) << c.what;
}

// The light GL spreads over the baked triangles at `p` on the face of normal `n`, or none when no
// triangle of that face covers it.
std::optional<vec3> Spread(const BakedMesh& m, const vec3& p, const vec3& n) {
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const BakedVertex& a = m.vertices[m.indices[i]];
        const BakedVertex& b = m.vertices[m.indices[i + 1]];
        const BakedVertex& c = m.vertices[m.indices[i + 2]];
        if (glm::dot(a.normal, n) < 0.999f) continue;
        vec3 e1 = b.position - a.position, e2 = c.position - a.position, q = p - a.position;
        vec3 normal = glm::cross(e1, e2);
        float area = glm::dot(normal, normal);
        float v = glm::dot(glm::cross(q, e2), normal) / area;
        float w = glm::dot(glm::cross(e1, q), normal) / area;
        if (v < -1e-4f || w < -1e-4f || v + w > 1 + 1e-4f) continue;
        return a.light * (1 - v - w) + b.light * v + c.light * w;
    }
    return std::nullopt;
}

float Levels(const vec3& base, const vec3& light) {
    return std::sqrt(std::min(1.0f, base.g * light.g)) * 255;
}

TEST(LightBake, SpreadLightStaysWithinAFewStepsOfTheTrueLight) {
    // A 12 x 14 m floor slab under a lamp hung 0.45 m above it near one end, and a dim one far off.
    glm::mat4 floor = glm::scale(glm::translate(glm::mat4(1), {0, -0.1f, 0}), {12, 0.2f, 14});
    vec3 ambient(0.002f), base(0.2f);
    std::vector<ShaderLight> lights{Point({2, 0.45f, -4}, {1, 0.85f, 0.6f}, 9),
                                    Point({-5, 2.8f, 6}, vec3(0.4f), 6)};
    BakedMesh m = Bake(MeshPrimitive::Box, floor, ambient, lights, base);
    float worst = 0;
    vec3 worstAt(0);
    for (float x = -5.95f; x < 6; x += 0.173f)
        for (float z = -6.95f; z < 7; z += 0.191f) {
            vec3 p(x, 0, z);
            std::optional<vec3> spread = Spread(m, p, {0, 1, 0});
            ASSERT_TRUE(spread) << "no triangle covers the top at " << x << ", " << z;
            vec3 truth = ambient;
            for (const ShaderLight& l : lights)
                truth += LightAt(l, p, {0, 1, 0});
            float e = std::abs(Levels(base, *spread) - Levels(base, truth));
            if (e > worst) worst = e, worstAt = p;
        }
    EXPECT_LE(worst, 3.5f) << "at " << worstAt.x << ", " << worstAt.z;
    // Fine under the lamp only: far fewer corners than a grid as fine as that everywhere.
    EXPECT_LT(m.vertices.size(), 6000u);
}

TEST(LightBake, CellsOfDifferentSizesMeetWithoutCracks) {
    // Fine cells under a lamp beside coarse ones: GL leaves pixel gaps where a corner sits on another
    // triangle's edge, so every edge inside a face must be the side of exactly two triangles.
    glm::mat4 floor = glm::scale(glm::translate(glm::mat4(1), {0, -0.1f, 0}), {12, 0.2f, 14});
    std::vector<ShaderLight> lights{Point({2, 0.45f, -4}, vec3(1), 9), Point({-5, 1.5f, 5}, vec3(0.7f), 5)};
    BakedMesh m = Bake(MeshPrimitive::Box, floor, vec3(0.002f), lights, vec3(0.2f));
    glm::mat4 toLocal = glm::inverse(floor);
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    size_t top = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        if (m.vertices[m.indices[i]].normal.y < 0.999f) continue;
        ++top;
        for (int k = 0; k < 3; ++k) {
            uint32_t a = m.indices[i + size_t(k)], b = m.indices[i + size_t(k + 1) % 3];
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    ASSERT_GT(top, 100u) << "the lamps cut the top finer than its coarse cells";
    auto onOutline = [&](uint32_t a, uint32_t b) {
        vec3 p = vec3(toLocal * vec4(m.vertices[a].position, 1)),
             q = vec3(toLocal * vec4(m.vertices[b].position, 1));
        for (int axis : {0, 2})
            for (float side : {-0.5f, 0.5f})
                if (std::abs(p[axis] - side) < 1e-4f && std::abs(q[axis] - side) < 1e-4f) return true;
        return false;
    };
    for (const auto& [edge, count] : edges)
        EXPECT_EQ(count, onOutline(edge.first, edge.second) ? 1 : 2)
            << "edge " << glm::to_string(m.vertices[edge.first].position) << " - "
            << glm::to_string(m.vertices[edge.second].position);
}

TEST(LightBake, EvenLightKeepsTheGridCoarse) {
    // In the dark, a 10 m wall gets cells of at most 2 m and nothing finer.
    glm::mat4 wall = glm::scale(glm::mat4(1), {10, 3, 0.2f});
    BakedMesh m = Bake(MeshPrimitive::Box, wall, vec3(0.003f), {}, vec3(0.2f));
    // 6 x 3 corners on the big faces, 6 x 2 on top and bottom, 3 x 2 at the ends.
    EXPECT_EQ(m.vertices.size(), size_t(2 * 18 + 2 * 12 + 2 * 6));
    for (const BakedVertex& v : m.vertices)
        EXPECT_EQ(v.light, vec3(0.003f));
}

TEST(LightBake, TrianglesFaceTheirNormals) {
    // Every baked triangle winds counter-clockwise about the normal its corners carry, for the
    // greybox shapes turned and stretched, and a plane has both of its sides.
    glm::mat4 placed =
        glm::rotate(glm::translate(glm::mat4(1), {1, 2, 3}), 0.6f, glm::normalize(vec3(1, 2, 0)));
    placed = glm::scale(placed, {3, 0.5f, 2});
    std::vector<ShaderLight> lights{Point({1, 4, 3}, vec3(1), 8)};
    for (MeshPrimitive p : {MeshPrimitive::Box, MeshPrimitive::Plane, MeshPrimitive::Sphere,
                            MeshPrimitive::Cylinder, MeshPrimitive::Capsule}) {
        BakedMesh m = Bake(p, placed, vec3(0), lights, vec3(0.5f));
        ASSERT_FALSE(m.indices.empty());
        int up = 0, down = 0;
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            const BakedVertex& a = m.vertices[m.indices[i]];
            const BakedVertex& b = m.vertices[m.indices[i + 1]];
            const BakedVertex& c = m.vertices[m.indices[i + 2]];
            vec3 n = glm::cross(b.position - a.position, c.position - a.position);
            if (glm::length(n) < 1e-6f) continue; // a pole's sliver
            EXPECT_GT(glm::dot(n, a.normal + b.normal + c.normal), 0)
                << "primitive " << int(p) << ", triangle " << i / 3;
            (glm::dot(a.normal, vec3(placed * vec4(0, 1, 0, 0))) > 0 ? up : down)++;
        }
        if (p == MeshPrimitive::Plane) {
            EXPECT_GT(up, 0);
            EXPECT_GT(down, 0) << "both sides of a plane";
        }
    }
}

TEST(LightBake, AFaceNoLightReachesIsCutOnlyAsTheFogNeeds) {
    // A ceiling slab 10 x 10 m under a lamp: its underside follows the lamp's pool in a fine grid,
    // its top (facing away from the lamp) carries the ambient alone in cells of the largest size.
    glm::mat4 slab = glm::scale(glm::translate(glm::mat4(1), {0, 3, 0}), {10, 0.2f, 10});
    std::vector<ShaderLight> lights{Point({0, 2.5f, 0}, vec3(1), 6)};
    BakedMesh m = Bake(MeshPrimitive::Box, slab, vec3(0.003f), lights, vec3(0.5f));
    int top = 0, under = 0;
    for (const BakedVertex& v : m.vertices) {
        if (v.normal.y > 0.5f) {
            ++top;
            EXPECT_EQ(v.light, vec3(0.003f));
        } else if (v.normal.y < -0.5f) {
            ++under;
        }
    }
    BakeOptions o;
    int even = int(std::ceil(10 / o.largest)) + 1;
    EXPECT_EQ(top, even * even);
    EXPECT_GT(under, 2 * top) << "the lit side keeps its fine grid";
}
} // namespace
