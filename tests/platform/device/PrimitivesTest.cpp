// The greybox meshes: the sizes MeshRenderer promises, outward normals, and a winding the renderer's
// back-face culling relies on.
#include <gtest/gtest.h>

#include "platform/device/Primitives.h"

using namespace eng;

namespace {
// Builds each greybox mesh with MakePrimitive and checks its geometry against an expected half
// size. Each Expect value becomes one run of the parameterised test, which measures the bounds
// over the vertices and then walks the index list three at a time to compare winding with normals.
// The plane's direction gets a test of its own, because the outward check can't cover it.
struct Expect {
    MeshPrimitive primitive;
    vec3 extent; // half size along each axis
    int segments = 24;
};

class PrimitiveTest : public ::testing::TestWithParam<Expect> {};

TEST_P(PrimitiveTest, SizeNormalsAndWinding) {
    const Expect& e = GetParam();
    MeshData m = MakePrimitive(e.primitive, e.segments);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // Starts inside out, so the first vertex replaces both bounds.
    vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : m.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_NEAR(glm::length(v.normal), 1, 1e-4f);
        EXPECT_LE(glm::length(v.position), m.radius + 1e-4f) << "outside the bounding sphere";
    }
    // Checking both ends also proves the mesh is centred on the origin. A ring that starts on an
    // axis reaches the full half size in x and z only if its segment count divides by four, as 8,
    // 12 and 24 do.
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(hi[a], e.extent[a], 1e-4f) << "axis " << a;
        EXPECT_NEAR(lo[a], -e.extent[a], 1e-4f) << "axis " << a;
    }
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                         &c = m.vertices[m.indices[i + 2]];
        vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        // A triangle with two corners at a pole has no area, so its cross product gives no
        // direction to compare.
        if (glm::length(face) < 1e-7f) continue; // pole slivers
        vec3 n = a.normal + b.normal + c.normal;
        EXPECT_GT(glm::dot(face, n), 0) << "triangle " << i / 3 << " winds against its normal";
        // Outward: the normal points away from the axis (or the centre) except on flat faces.
        vec3 centre = (a.position + b.position + c.position) / 3.0f;
        // The plane passes through the origin, so its triangle centres lie at right angles to the
        // normal and the product would be 0, not above it.
        if (e.primitive != MeshPrimitive::Plane)
            EXPECT_GT(glm::dot(n, centre), 0) << "triangle " << i / 3 << " faces in";
    }
}

INSTANTIATE_TEST_SUITE_P(Primitives, PrimitiveTest,
                         ::testing::Values(Expect{MeshPrimitive::Box, {0.5f, 0.5f, 0.5f}},
                                           Expect{MeshPrimitive::Plane, {0.5f, 0, 0.5f}},
                                           Expect{MeshPrimitive::Sphere, {0.5f, 0.5f, 0.5f}},
                                           Expect{MeshPrimitive::Cylinder, {0.5f, 1, 0.5f}},
                                           Expect{MeshPrimitive::Capsule, {0.5f, 1, 0.5f}},
                                           // The coarser rings drawn for far, small shapes.
                                           Expect{MeshPrimitive::Sphere, {0.5f, 0.5f, 0.5f}, 8},
                                           Expect{MeshPrimitive::Cylinder, {0.5f, 1, 0.5f}, 12},
                                           Expect{MeshPrimitive::Capsule, {0.5f, 1, 0.5f}, 8}));

TEST(Primitives, PlaneFacesUp) {
    MeshData m = MakePrimitive(MeshPrimitive::Plane);
    // Makes up for the plane being left out of the outward check above.
    for (const MeshVertex& v : m.vertices)
        EXPECT_EQ(v.normal, vec3(0, 1, 0));
}

} // namespace
