// Shapes as the physics world builds them from collider fields, and the exact ray tests the ray
// queries use on them.
#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/ShapeSpec.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/World.h"

namespace {

using namespace eng;

// Each row places one shape at the world origin, turned by its euler angles, and casts a single
// ray at it. The expected values follow from plain geometry, so a new row can be worked out by
// hand.
TEST(ShapeSpec, RaysEnterEachShapeWhereItsSurfaceIs) {
    struct Case {
        const char* name;
        ShapeSpec shape;
        vec3 euler; // placement rotation, degrees
        vec3 origin, direction;
        // On a row that expects a miss, the distance and normal below are placeholders that the
        // loop never compares.
        bool hit;
        // Measured from the ray's origin to the point where it enters the surface, in world units,
        // because the loop normalizes the direction first.
        float distance;
        // Unit length, pointing out of the shape and given in world space, so a turned box expects
        // a turned normal.
        vec3 normal;
    };
    // Sine and cosine of 45 degrees. The turned unit box has its face at (-x + z) * s = 0.5; with
    // z = 0.1 that gives x = 0.1 - 0.5 / s, about -0.607, so a ray from x = -5 travels about
    // 4.393.
    const float s = std::sqrt(0.5f);
    // Box takes full sizes: 2 wide puts the face at x = -1, 4 away from -5. Capsule and Cylinder
    // take radius, full height and axis index, and a capsule's height includes its caps: 3 along X
    // ends at -1.5, 3.5 from -5. A ray that starts inside a solid counts as a miss.
    const Case cases[] = {
        {"box face",
         ShapeSpec::Box(vec3(2, 1, 1), vec3(0)),
         {0, 0, 0},
         {-5, 0, 0},
         {1, 0, 0},
         true,
         4,
         {-1, 0, 0}},
        {"box from above",
         ShapeSpec::Box(vec3(2, 1, 1), vec3(0)),
         {0, 0, 0},
         {0.9f, 3, 0},
         {0, -1, 0},
         true,
         2.5f,
         {0, 1, 0}},
        {"box passed beside",
         ShapeSpec::Box(vec3(2, 1, 1), vec3(0)),
         {0, 0, 0},
         {-5, 0.6f, 0},
         {1, 0, 0},
         false,
         0,
         {}},
        {"box from inside",
         ShapeSpec::Box(vec3(2, 1, 1), vec3(0)),
         {0, 0, 0},
         {0, 0, 0},
         {1, 0, 0},
         false,
         0,
         {}},
        // Just off the front edge: the face turned towards -X and +Z.
        {"box turned 45 about Y",
         ShapeSpec::Box(vec3(1), vec3(0)),
         {0, 45, 0},
         {-5, 0, 0.1f},
         {1, 0, 0},
         true,
         5.1f - 0.5f / s,
         {-s, 0, s}},
        {"box out of reach",
         ShapeSpec::Box(vec3(1), vec3(0)),
         {0, 0, 0},
         {-50, 0, 0},
         {1, 0, 0},
         false,
         0,
         {}},
        {"sphere", ShapeSpec::Sphere(1, vec3(0)), {0, 0, 0}, {0, 0, -3}, {0, 0, 1}, true, 2, {0, 0, -1}},
        {"sphere grazed off centre",
         ShapeSpec::Sphere(1, vec3(0)),
         {0, 0, 0},
         {0.6f, 0, -3},
         {0, 0, 1},
         true,
         2.2f,
         {0.6f, 0, -0.8f}},
        {"sphere from inside",
         ShapeSpec::Sphere(1, vec3(0)),
         {0, 0, 0},
         {0.2f, 0, 0},
         {0, 0, 1},
         false,
         0,
         {}},
        {"sphere behind", ShapeSpec::Sphere(1, vec3(0)), {0, 0, 0}, {0, 0, 3}, {0, 0, 1}, false, 0, {}},
        {"capsule side",
         ShapeSpec::Capsule(0.5f, 2, 1, vec3(0)),
         {0, 0, 0},
         {-3, 0.3f, 0},
         {1, 0, 0},
         true,
         2.5f,
         {-1, 0, 0}},
        {"capsule top cap",
         ShapeSpec::Capsule(0.5f, 2, 1, vec3(0)),
         {0, 0, 0},
         {0, 4, 0},
         {0, -1, 0},
         true,
         3,
         {0, 1, 0}},
        {"capsule along X",
         ShapeSpec::Capsule(0.5f, 3, 0, vec3(0)),
         {0, 0, 0},
         {-5, 0, 0},
         {1, 0, 0},
         true,
         3.5f,
         {-1, 0, 0}},
        {"capsule from inside",
         ShapeSpec::Capsule(0.5f, 2, 1, vec3(0)),
         {0, 0, 0},
         {0, 0.7f, 0},
         {0, 0, 1},
         false,
         0,
         {}},
        {"cylinder side",
         ShapeSpec::Cylinder(0.5f, 2, 1, vec3(0)),
         {0, 0, 0},
         {0, 0.9f, -4},
         {0, 0, 1},
         true,
         3.5f,
         {0, 0, -1}},
        {"cylinder flat end",
         ShapeSpec::Cylinder(0.5f, 2, 1, vec3(0)),
         {0, 0, 0},
         {0.4f, 5, 0},
         {0, -1, 0},
         true,
         4,
         {0, 1, 0}},
        {"cylinder corner missed",
         ShapeSpec::Cylinder(0.5f, 2, 1, vec3(0)),
         {0, 0, 0},
         {0.6f, 5, 0},
         {0, -1, 0},
         false,
         0,
         {}},
        {"cylinder lying along Z, hit from above",
         ShapeSpec::Cylinder(0.5f, 2, 2, vec3(0)),
         {0, 0, 0},
         {0, 3, 0.9f},
         {0, -1, 0},
         true,
         2.5f,
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects a negative distance, so a hit that left this unwritten would fail the
        // comparison.
        float d = -1;
        vec3 n(0);
        // The reach is 10, which is what makes the box 49.5 away a miss.
        bool hit =
            c.shape.RayHit(vec3(0), EulerToQuat(c.euler), c.origin, glm::normalize(c.direction), 10, d, n);
        EXPECT_EQ(hit, c.hit);
        // A wrong hit or miss is already recorded above; going on would only add meaningless
        // distance and normal failures for that row.
        if (!hit || !c.hit) continue;
        EXPECT_NEAR(d, c.distance, 1e-4);
        EXPECT_NEAR(glm::length(n - c.normal), 0, 1e-4);
    }
}

TEST(ShapeSpec, TheHitMovesWithThePlacement) {
    ShapeSpec box = ShapeSpec::Box(vec3(1), vec3(0));
    float d;
    vec3 n;
    // The top face lies at 2 + 0.5 = 2.5, so a ray from y = 10 travels 7.5. The assert has to stop
    // the test on a miss, since d has no initial value.
    ASSERT_TRUE(box.RayHit(vec3(10, 2, 0), IdentityQuat(), vec3(10, 10, 0), vec3(0, -1, 0), 20, d, n));
    EXPECT_NEAR(d, 7.5f, 1e-5);
}

TEST(ShapeSpec, CollidersScaleWithTheirObject) {
    World world;
    SceneObject& o = world.CreateObject("O");
    auto& box = o.AddComponent<BoxCollider>();
    box.size = vec3(1, 2, 3);
    box.center = vec3(0, 1, 0);
    ShapeSpec b = box.Spec(vec3(2, 1, -1));
    // Half of size times scale, with the sign dropped: 3 * -1 becomes 1.5, so a mirrored object
    // still gets positive extents.
    EXPECT_EQ(b.halfExtents, vec3(1, 1, 1.5f));
    EXPECT_EQ(b.centre, vec3(0, 1, 0));
    auto& sphere = o.AddComponent<SphereCollider>();
    // For a sphere, x holds the radius: 0.5 by default, times 3.
    EXPECT_FLOAT_EQ(sphere.Spec(vec3(1, 3, 2)).halfExtents.x, 1.5f) << "a sphere follows the largest scale";
    auto& capsule = o.AddComponent<CapsuleCollider>();
    capsule.direction = CapsuleDirection::Z;
    // Along Z, the cross scales are 1 and 2, giving radius 1. The default height 2 times 3 is 6;
    // less the two caps it leaves 4, and y stores half of that.
    ShapeSpec c = capsule.Spec(vec3(1, 2, 3));
    EXPECT_EQ(c.axis, 2);
    EXPECT_FLOAT_EQ(c.halfExtents.x, 1.0f) << "radius 0.5 by the larger cross scale";
    EXPECT_FLOAT_EQ(c.halfExtents.y, 2.0f) << "6 m tall, so a straight part of 4";
    capsule.height = 0.5f;
    // Height 0.5 less the width 1 would be negative, so the straight part is held at zero.
    EXPECT_FLOAT_EQ(capsule.Spec(vec3(1)).halfExtents.y, 0) << "shorter than its width: a sphere";
}

TEST(ShapeSpec, AMeshColliderTakesTheRenderersPrimitive) {
    World world;
    SceneObject& o = world.CreateObject("Floor");
    auto& mesh = o.AddComponent<MeshCollider>();
    mesh.mesh = MeshPrimitive::Sphere;
    // With no renderer on the object, the collider's own mesh field decides the shape.
    EXPECT_EQ(mesh.Spec(vec3(2)).kind, ShapeSpec::Kind::Sphere);
    auto& renderer = o.AddComponent<MeshRenderer>();
    renderer.mesh = MeshPrimitive::Plane;
    // Once a renderer is present its primitive wins, although the collider's field still says
    // Sphere.
    EXPECT_EQ(mesh.Primitive(), MeshPrimitive::Plane);
    ShapeSpec plane = mesh.Spec(vec3(10, 1, 4));
    EXPECT_EQ(plane.kind, ShapeSpec::Kind::Box);
    EXPECT_EQ(plane.halfExtents.x, 5);
    EXPECT_EQ(plane.halfExtents.z, 2);
    EXPECT_LT(plane.halfExtents.y, 0.005f) << "a plane is a thin box";
    renderer.mesh = MeshPrimitive::Cylinder;
    // The renderer is read again on each call, so changing its mesh needs no notice to the
    // collider.
    ShapeSpec cyl = mesh.Spec(vec3(1));
    EXPECT_EQ(cyl.kind, ShapeSpec::Kind::Cylinder);
    // An unscaled cylinder is 1 across and 2 tall; here y is half the full height, unlike a
    // capsule's, which leaves out the caps.
    EXPECT_EQ(cyl.halfExtents, vec3(0.5f, 1, 0.5f));
}

} // namespace
