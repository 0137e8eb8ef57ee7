// Ray queries: masks, what blocks a ray, what a ray never sees, and the look ray from a camera.
#include "PhysicsFixture.h"
#include "platform/physics/Camera.h"
#include "platform/runtime/Random.h"

#include <functional>

namespace physics_test {
namespace {

// Along +Z from the origin: an object on layer 2 at z = 1, a trigger volume at z = 2, an item on
// the action layer (7) at z = 3, a wall at z = 5.
struct RaycastTest : PhysicsFixture {
    SceneObject& ignored = Box("Ignored", vec3(0, 0, 1), vec3(0.4f), false, kIgnoreRaycastLayer);
    SceneObject& volume = Box("Volume", vec3(0, 0, 2), vec3(1), true);
    SceneObject& item = Box("Item", vec3(0, 0, 3), vec3(0.5f), false, 7);
    SceneObject& wall = Box("Wall", vec3(0, 0, 5), vec3(10, 10, 0.2f));
};

TEST_F(RaycastTest, FirstSolidHitWithinTheMaskAndLength) {
    struct Case {
        const char* name;
        vec3 direction;
        float length;
        uint32_t mask;
        const char* hit; // "" for none
        float distance;
    };
    const Case cases[] = {
        {"default mask skips layer 2 and the trigger", {0, 0, 1}, 10, kDefaultRaycastLayers, "Item", 2.75f},
        {"every layer sees layer 2", {0, 0, 1}, 10, kAllLayers, "Ignored", 0.8f},
        {"only the wall's layer", {0, 0, 1}, 10, LayerMask::Only(0), "Wall", 4.9f},
        {"only the action layer", {0, 0, 1}, 10, LayerMask::Only(7), "Item", 2.75f},
        {"too short to reach the item", {0, 0, 1}, 2.7f, kDefaultRaycastLayers, "", 0},
        {"an empty mask sees nothing", {0, 0, 1}, 10, 0, "", 0},
        {"the direction need not be unit", {0, 0, 7}, 10, kDefaultRaycastLayers, "Item", 2.75f},
        {"a zero direction sees nothing", {0, 0, 0}, 10, kAllLayers, "", 0},
        {"a zero length sees nothing", {0, 0, 1}, 0, kAllLayers, "", 0},
        {"away from everything", {0, 0, -1}, 100, kAllLayers, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit = physics.Raycast(vec3(0), c.direction, c.length, c.mask);
        if (!*c.hit) {
            EXPECT_FALSE(hit) << "hit " << (hit.object ? hit.object->Name() : "");
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.object->Name(), c.hit);
        EXPECT_EQ(hit.collider, hit.object->GetComponent<Collider>());
        EXPECT_NEAR(hit.distance, c.distance, 1e-3);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3);
        EXPECT_NEAR(hit.normal.z, -1, 1e-3);
        EXPECT_NEAR(glm::length(hit.ray.direction), 1, 1e-6);
    }
}

TEST_F(RaycastTest, ATriggerNeverAnswersEvenAlone) {
    item.SetActive(false);
    wall.SetActive(false);
    EXPECT_FALSE(
        physics.Raycast(vec3(0), vec3(0, 0, 1), 10, kAllLayers & ~LayerMask::Only(kIgnoreRaycastLayer)));
    // Nor from inside it (the look ray starts inside the player's own volume).
    RaycastHit hit = physics.Raycast(vec3(0, 0, 2), vec3(0, 0, 1), 10);
    EXPECT_FALSE(hit);
}

TEST_F(RaycastTest, ChangesToTheColliderOrObjectAreSeenAtOnce) {
    // The carried disk switches its collider off and the ray must pass through it in the same frame.
    item.GetComponent<BoxCollider>()->enabled = false;
    EXPECT_EQ(physics.Raycast(vec3(0), vec3(0, 0, 1), 10).object, &wall);
    item.GetComponent<BoxCollider>()->enabled = true;
    item.SetLayer(0); // boarding: the cars go to layer 0
    EXPECT_FALSE(physics.Raycast(vec3(0), vec3(0, 0, 1), 10, LayerMask::Only(7)));
    wall.SetActive(false);
    EXPECT_EQ(physics.Raycast(vec3(0), vec3(0, 0, 1), 10, LayerMask::Only(0)).object, &item);
}

TEST_F(RaycastTest, MovedCollidersAreSeenFromTheNextFrameOrAfterASync) {
    item.GetTransform().SetPosition(vec3(0, 0, 4));
    world.Tick();
    EXPECT_NEAR(physics.Raycast(vec3(0), vec3(0, 0, 1), 10).distance, 3.75f, 1e-3);
    item.GetTransform().SetPosition(vec3(0, 0, 2.5f));
    physics.SyncTransforms();
    EXPECT_NEAR(physics.Raycast(vec3(0), vec3(0, 0, 1), 10).distance, 2.25f, 1e-3);
}

// A collider's shape fields are taken at the physics step (or a forced sync), its placement at the
// first query of a frame: a box resized after the step is met at its old size until the next one.
TEST_F(RaycastTest, ResizedCollidersAreSeenFromTheNextStepOrAfterASync) {
    world.Tick();
    auto& box = *item.GetComponent<BoxCollider>();
    const float before = physics.Raycast(vec3(0), vec3(0, 0, 1), 10).distance;
    box.size.z += 1;
    world.Tick();
    EXPECT_NEAR(physics.Raycast(vec3(0), vec3(0, 0, 1), 10).distance, before - 0.5f, 1e-3);
    box.size.z += 1;
    EXPECT_NEAR(physics.Raycast(vec3(0), vec3(0, 0, 1), 10).distance, before - 0.5f, 1e-3)
        << "not synced yet";
    physics.SyncTransforms();
    EXPECT_NEAR(physics.Raycast(vec3(0), vec3(0, 0, 1), 10).distance, before - 1, 1e-3);
}

TEST_F(RaycastTest, ARayStartingInsideASolidDoesNotHitIt) {
    // The look ray starts inside the player's capsule.
    SceneObject& player = Make("Player", vec3(0, -1, 0));
    auto& cc = player.AddComponent<CharacterController>();
    cc.center = vec3(0, 1, 0);
    EXPECT_EQ(physics.Raycast(vec3(0, 0.6f, 0), vec3(0, 0, 1), 10, LayerMask::Only(0)).object, &wall);
    // From outside, the capsule is solid to rays.
    RaycastHit hit = physics.Raycast(vec3(0, 0, -3), vec3(0, 0, 1), 10, LayerMask::Only(0));
    EXPECT_EQ(hit.object, &player);
    EXPECT_EQ(hit.collider, &cc);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3);
}

TEST_F(RaycastTest, ARigidBodyAnswersWithTheShapeThatWasHit) {
    SceneObject& drone = Make("Drone", vec3(3, 0, 0));
    auto& body = drone.AddComponent<SphereCollider>();
    auto& arm = drone.AddComponent<BoxCollider>();
    arm.center = vec3(0, 0, -1);
    arm.size = vec3(0.2f);
    drone.AddComponent<Rigidbody>().useGravity = false;
    RaycastHit hit = physics.Raycast(vec3(0, 0, -1), vec3(1, 0, 0), 10);
    EXPECT_EQ(hit.collider, &arm);
    EXPECT_NEAR(hit.distance, 2.9f, 1e-3);
    hit = physics.Raycast(vec3(0, 0, 0), vec3(1, 0, 0), 10);
    EXPECT_EQ(hit.collider, &body);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3);
    EXPECT_EQ(hit.collider->AttachedRigidbody(), drone.GetComponent<Rigidbody>());
}

TEST_F(RaycastTest, TheLookRayFromTheCameraCentreFindsTheItem) {
    SceneObject& head = Make("Head", vec3(0, 0, -1));
    auto& cam = head.AddComponent<Camera>();
    Ray ray = cam.ViewportPointToRay(vec2(0.5f));
    EXPECT_NEAR(ray.origin.z, -1 + cam.nearClip, 1e-5);
    RaycastHit hit = physics.Raycast(ray, 5);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object, &item);
    EXPECT_EQ(hit.object->Layer(), 7);
    // Looking a little to the right misses the 0.5 m item and ends on the wall.
    head.GetTransform().SetEulerAngles(vec3(0, 10, 0));
    EXPECT_EQ(physics.Raycast(cam.ViewportPointToRay(vec2(0.5f)), 10).object, &wall);
}

// A field of boxes, balls and capsules, some static, some falling bodies that land and tumble, and
// trigger volumes among them: every ray answers the nearest solid shape, as testing each collider
// in turn finds it, in every frame while the bodies move.
TEST(RaycastField, EveryRayAnswersTheNearestSolidShapeWhileBodiesMove) {
    World world;
    PhysicsWorld physics(world);
    Random random(7);
    SceneObject& ground = world.CreateObject("Ground");
    ground.GetTransform().SetPosition(vec3(0, -0.5f, 0));
    ground.AddComponent<BoxCollider>().size = vec3(30, 1, 30);
    std::vector<Collider*> solids{ground.GetComponent<Collider>()};
    for (int i = 0; i < 60; ++i) {
        SceneObject& o = world.CreateObject("Thing" + std::to_string(i));
        o.GetTransform().SetPosition(
            vec3(random.Range(-8.0f, 8.0f), random.Range(0.3f, 4.0f), random.Range(-8.0f, 8.0f)));
        o.GetTransform().SetEulerAngles(vec3(random.Range(0.0f, 90.0f), random.Range(0.0f, 360.0f), 0));
        Collider* c = nullptr;
        switch (i % 3) {
        case 0:
            c = &o.AddComponent<BoxCollider>();
            static_cast<BoxCollider*>(c)->size =
                vec3(random.Range(0.2f, 1.5f), random.Range(0.2f, 1.5f), 0.4f);
            break;
        case 1:
            c = &o.AddComponent<SphereCollider>();
            static_cast<SphereCollider*>(c)->radius = random.Range(0.1f, 0.6f);
            break;
        default:
            c = &o.AddComponent<CapsuleCollider>();
            break;
        }
        if (i % 5 == 0) {
            c->isTrigger = true; // rays pass through these
            continue;
        }
        if (i % 2 == 0) o.AddComponent<Rigidbody>();
        solids.push_back(c);
    }
    auto nearest = [&](const vec3& from, const vec3& dir, float length) {
        const Collider* best = nullptr;
        float bestDistance = length;
        for (const Collider* c : solids) {
            const Transform& t = c->GetTransform();
            const ShapeSpec spec = c->Spec(t.LossyScale());
            float d;
            vec3 n;
            if (spec.RayHit(t.Position() + t.Rotation() * spec.centre, t.Rotation(), from, dir, bestDistance,
                            d, n) &&
                d < bestDistance) {
                bestDistance = d;
                best = c;
            }
        }
        return std::make_pair(best, bestDistance);
    };
    for (int frame = 0; frame < 90; ++frame) {
        world.Tick();
        for (int r = 0; r < 40; ++r) {
            SCOPED_TRACE("frame " + std::to_string(frame) + " ray " + std::to_string(r));
            const vec3 from(random.Range(-9.0f, 9.0f), random.Range(0.1f, 5.0f), random.Range(-9.0f, 9.0f));
            const vec3 dir = glm::normalize(
                vec3(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 0.5f), random.Range(-1.0f, 1.0f)));
            const auto [want, distance] = nearest(from, dir, 12);
            const RaycastHit hit = physics.Raycast(from, dir, 12, kAllLayers);
            ASSERT_EQ(hit.collider, want) << (hit.object ? hit.object->Name() : "nothing") << " instead of "
                                          << (want ? want->Object().Name() : "nothing");
            if (want) EXPECT_NEAR(hit.distance, distance, 1e-3);
        }
    }
}

TEST(RaycastWithoutPhysics, AnEmptyWorldAnswersNothing) {
    World world;
    PhysicsWorld physics(world);
    EXPECT_FALSE(physics.Raycast(vec3(0), vec3(0, -1, 0), std::numeric_limits<float>::infinity()));
    EXPECT_EQ(PhysicsWorld::Of(world), &physics);
    World other;
    EXPECT_EQ(PhysicsWorld::Of(other), nullptr);
}

} // namespace
} // namespace physics_test

namespace physics_test {
namespace {

// A resting collider's fields and scale are still read at every frame: a change made after it was
// built moves the surface a ray meets in the next frame.
TEST(ColliderFields, AShapeChangedAfterItWasBuiltIsMetWhereItIsNow) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> change;
        float distance; // from z = -5 to the box's near face
    };
    const std::vector<Case> cases = {
        {"unchanged", [](SceneObject&) {}, 4.5f},
        {"size", [](SceneObject& o) { o.GetComponent<BoxCollider>()->size = vec3(1, 1, 3); }, 3.5f},
        {"center", [](SceneObject& o) { o.GetComponent<BoxCollider>()->center = vec3(0, 0, 1); }, 5.5f},
        {"scale", [](SceneObject& o) { o.GetTransform().SetLocalScale(vec3(1, 1, 5)); }, 2.5f},
        {"scale of the parent",
         [](SceneObject& o) { o.GetTransform().Parent()->SetLocalScale(vec3(1, 1, 0.5f)); }, 4.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        PhysicsWorld p(w);
        SceneObject& parent = w.CreateObject("Parent");
        SceneObject& o = w.CreateObject("Box", &parent);
        o.AddComponent<BoxCollider>().size = vec3(1);
        for (int i = 0; i < 3; ++i)
            w.Tick();
        c.change(o);
        w.Tick();
        RaycastHit hit = p.Raycast(vec3(0, 0, -5), vec3(0, 0, 1), 20);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        w.DestroyAll();
    }
}

// The same for every collider class a resting sync tells apart by its fields, and for the flags
// and layer beside them: each change after the shape was built is met in the next frame.
TEST(ColliderFields, EveryKindOfShapeChangedAfterItWasBuiltIsMetWhereItIsNow) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> build, change;
        float distance; // from z = -5 to the near surface; negative: the ray meets nothing
    };
    auto sphere = [](SceneObject& o) { o.AddComponent<SphereCollider>().radius = 0.5f; };
    auto capsule = [](SceneObject& o) {
        auto& c = o.AddComponent<CapsuleCollider>();
        c.radius = 0.5f;
        c.height = 4;
        c.direction = CapsuleDirection::Z;
    };
    auto mesh = [](SceneObject& o) {
        o.GetTransform().SetLocalScale(vec3(3, 1, 1));
        o.AddComponent<MeshCollider>().mesh = MeshPrimitive::Box;
    };
    auto drawn = [](SceneObject& o) {
        o.GetTransform().SetLocalScale(vec3(3, 1, 1));
        o.AddComponent<MeshRenderer>().mesh = MeshPrimitive::Box;
        o.AddComponent<MeshCollider>();
    };
    auto box = [](SceneObject& o) { o.AddComponent<BoxCollider>(); };
    const std::vector<Case> cases = {
        {"sphere", sphere, [](SceneObject&) {}, 4.5f},
        {"sphere radius", sphere, [](SceneObject& o) { o.GetComponent<SphereCollider>()->radius = 1; }, 4.0f},
        {"sphere center", sphere,
         [](SceneObject& o) { o.GetComponent<SphereCollider>()->center = vec3(0, 0, 1); }, 5.5f},
        {"capsule", capsule, [](SceneObject&) {}, 3.0f},
        {"capsule height", capsule, [](SceneObject& o) { o.GetComponent<CapsuleCollider>()->height = 2; },
         4.0f},
        {"capsule direction", capsule,
         [](SceneObject& o) { o.GetComponent<CapsuleCollider>()->direction = CapsuleDirection::Y; }, 4.5f},
        {"mesh", mesh, [](SceneObject&) {}, 4.5f},
        {"mesh primitive", mesh,
         [](SceneObject& o) { o.GetComponent<MeshCollider>()->mesh = MeshPrimitive::Sphere; }, 3.5f},
        {"renderer's primitive", drawn,
         [](SceneObject& o) { o.GetComponent<MeshRenderer>()->mesh = MeshPrimitive::Sphere; }, 3.5f},
        {"renderer removed", drawn,
         [](SceneObject& o) {
             o.GetComponent<MeshCollider>()->mesh = MeshPrimitive::Sphere;
             o.RemoveComponent(*o.GetComponent<MeshRenderer>());
         },
         3.5f},
        {"made a trigger", box, [](SceneObject& o) { o.GetComponent<BoxCollider>()->isTrigger = true; }, -1},
        {"made solid again", [](SceneObject& o) { o.AddComponent<BoxCollider>().isTrigger = true; },
         [](SceneObject& o) { o.GetComponent<BoxCollider>()->isTrigger = false; }, 4.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        PhysicsWorld p(w);
        SceneObject& o = w.CreateObject("Shape");
        c.build(o);
        for (int i = 0; i < 3; ++i)
            w.Tick();
        c.change(o);
        w.Tick();
        w.Tick();
        RaycastHit hit = p.Raycast(vec3(0, 0, -5), vec3(0, 0, 1), 20);
        if (c.distance < 0) {
            EXPECT_FALSE(hit);
        } else {
            ASSERT_TRUE(hit);
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        }
        w.DestroyAll();
    }
}

} // namespace
} // namespace physics_test
