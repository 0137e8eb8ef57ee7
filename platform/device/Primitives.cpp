/*
 * Builds the greybox shapes as indexed triangle lists, appending to one MeshData. MakePrimitive
 * makes boxes and planes from Quad and round shapes from Lathe, which turns a profile about Y;
 * HalfSphere supplies the curved profiles and Cap closes a cylinder's ends. Quad, Lathe and Cap
 * note the vertex count before adding their own and offset their indices by it, so parts can
 * follow one another in one mesh.
 */
#include "platform/device/Primitives.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// `u` and `v` are half edges and must be neither zero nor parallel, or the normal divides by zero.
// Their order picks the side that faces out: z then x gives +Y, x then z gives -Y.
void Quad(MeshData& m, const vec3& centre, const vec3& u, const vec3& v) {
    // Corners centre ± u ± v; the normal is u x v.
    vec3 n = glm::normalize(glm::cross(u, v));
    uint32_t base = uint32_t(m.vertices.size());
    m.vertices.push_back({centre - u - v, n, {0, 0}});
    m.vertices.push_back({centre + u - v, n, {1, 0}});
    m.vertices.push_back({centre + u + v, n, {1, 1}});
    m.vertices.push_back({centre - u + v, n, {0, 1}});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        m.indices.push_back(base + i);
}

// A surface of revolution about Y from a profile of (radius, height, normal radial part, normal y).
void Lathe(MeshData& m, const std::vector<vec4>& profile, float vFrom, float vTo, int segments) {
    uint32_t base = uint32_t(m.vertices.size());
    size_t rows = profile.size();
    for (size_t r = 0; r < rows; ++r) {
        const vec4& p = profile[r];
        // Needs at least two rows, since rows - 1 divides here. v goes by row number, not by
        // height.
        float v = vFrom + (vTo - vFrom) * float(r) / float(rows - 1);
        // One column more than there are segments: the last lies on the first but has u = 1, so
        // the texture does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            float a = float(s) / segments * 2 * kPi;
            vec3 dir(std::sin(a), 0, std::cos(a));
            vec3 n = glm::normalize(dir * p.z + vec3(0, p.w, 0));
            m.vertices.push_back({dir * p.x + vec3(0, p.y, 0), n, {float(s) / segments, v}});
        }
    }
    uint32_t stride = segments + 1;
    for (uint32_t r = 0; r + 1 < rows; ++r)
        for (uint32_t s = 0; s < uint32_t(segments); ++s) {
            uint32_t a = base + r * stride + s, b = a + 1, c = a + stride, d = c + 1;
            // Profile rows run from the bottom up and segments turn from +Z towards +X.
            for (uint32_t i : {a, b, c, b, d, c})
                m.indices.push_back(i);
        }
}

// The rim has vertices of its own, since the side's vertices at the same places carry normals that
// point outwards instead of along Y.
void Cap(MeshData& m, float y, bool up, int segments) {
    uint32_t centre = uint32_t(m.vertices.size());
    vec3 n(0, up ? 1 : -1, 0);
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        float a = float(s) / segments * 2 * kPi;
        vec3 p(std::sin(a) * 0.5f, y, std::cos(a) * 0.5f);
        m.vertices.push_back({p, n, {0.5f + p.x, 0.5f + p.z}});
    }
    for (uint32_t s = 0; s < uint32_t(segments); ++s) {
        uint32_t a = centre + 1 + s, b = a + 1;
        if (up)
            for (uint32_t i : {centre, a, b})
                m.indices.push_back(i);
        else
            for (uint32_t i : {centre, b, a})
                m.indices.push_back(i);
    }
}

std::vector<vec4> HalfSphere(float centreY, bool top, float radius, int rings) {
    std::vector<vec4> rows;
    for (int r = 0; r <= rings; ++r) {
        // Bottom half: from the pole up to the equator; top half: from the equator up to the pole.
        float t = float(r) / rings;
        float phi = top ? t * kPi / 2 : -kPi / 2 + t * kPi / 2;
        rows.push_back(
            {std::cos(phi) * radius, centreY + std::sin(phi) * radius, std::cos(phi), std::sin(phi)});
    }
    return rows;
}
} // namespace

MeshData MakePrimitive(MeshPrimitive primitive, int segments) {
    MeshData m;
    // Rounded down to even but never below 4: 3 gives 4, and 25 gives 24.
    segments = std::max(segments, 4) / 2 * 2; // even: a half sphere has half as many rings
    int rings = segments / 2;
    switch (primitive) {
    case MeshPrimitive::Box: {
        const vec3 x(0.5f, 0, 0), y(0, 0.5f, 0), z(0, 0, 0.5f);
        Quad(m, x, y, z);  // +X
        Quad(m, -x, z, y); // -X
        Quad(m, y, z, x);  // +Y
        Quad(m, -y, x, z); // -Y
        Quad(m, z, x, y);  // +Z
        Quad(m, -z, y, x); // -Z
        m.radius = std::sqrt(0.75f);
        break;
    }
    case MeshPrimitive::Plane:
        Quad(m, {0, 0, 0}, {0, 0, 0.5f}, {0.5f, 0, 0});
        m.radius = std::sqrt(0.5f);
        break;
    case MeshPrimitive::Sphere: {
        std::vector<vec4> rows = HalfSphere(0, false, 0.5f, rings);
        std::vector<vec4> top = HalfSphere(0, true, 0.5f, rings);
        // The top half's first row is the equator the bottom half ended on, so it is skipped: 24
        // segments give 13 + 12 = 25 rows.
        rows.insert(rows.end(), top.begin() + 1, top.end());
        Lathe(m, rows, 0, 1, segments);
        m.radius = 0.5f;
        break;
    }
    case MeshPrimitive::Cylinder:
        Lathe(m, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, 0, 1, segments);
        Cap(m, 1, true, segments);
        Cap(m, -1, false, segments);
        m.radius = std::sqrt(1.25f);
        break;
    case MeshPrimitive::Capsule: {
        std::vector<vec4> rows = HalfSphere(-0.5f, false, 0.5f, rings);
        std::vector<vec4> top = HalfSphere(0.5f, true, 0.5f, rings);
        // Both equators stay here: they lie at y = -0.5 and y = 0.5, and the strip between them is
        // the straight side.
        rows.insert(rows.end(), top.begin(), top.end());
        Lathe(m, rows, 0, 1, segments);
        m.radius = 1;
        break;
    }
    }
    return m;
}

} // namespace eng
