// Rigid bodies: gravity, impulses, kinematic switching, bodies added and removed at run time, and
// collision enter events.
#include "PhysicsFixture.h"

namespace physics_test {
namespace {

struct RigidbodyTest : PhysicsFixture {
    SceneObject& Crate(const std::string& name, const vec3& at, float mass = 1) {
        SceneObject& o = Box(name, at, vec3(0.5f));
        o.AddComponent<Rigidbody>().mass = mass;
        return o;
    }
};

TEST_F(RigidbodyTest, FallsUnderWorldGravityUnlessItIsOff) {
    SceneObject& a = Crate("A", vec3(0, 100, 0));
    SceneObject& b = Crate("B", vec3(5, 100, 0));
    b.GetComponent<Rigidbody>()->useGravity = false;
    Frames(60);
    // One second of semi-implicit Euler at 60 Hz: v = -9.81, y = -(9.81 / 2) (1 + 1/60).
    EXPECT_NEAR(a.GetComponent<Rigidbody>()->Velocity().y, -9.81f, 0.01f);
    EXPECT_NEAR(a.GetTransform().Position().y, 100 - 4.905f * (1 + 1 / 60.0f), 0.02f);
    EXPECT_NEAR(b.GetTransform().Position().y, 100, 1e-4);
    physics.SetGravity(vec3(0, 0, 0));
    vec3 v = a.GetComponent<Rigidbody>()->Velocity();
    Frames(10);
    EXPECT_NEAR(a.GetComponent<Rigidbody>()->Velocity().y, v.y, 1e-3);
}

TEST_F(RigidbodyTest, AnImpulseChangesVelocityByImpulseOverMass) {
    struct Case {
        float mass;
        vec3 impulse;
    };
    for (Case c : {Case{1, {0, 0, 5}}, Case{2.5f, {10, 0, 0}}, Case{0.2f, {0, 3, -3}}}) {
        SCOPED_TRACE(c.mass);
        SceneObject& o = Crate("C", vec3(0, 50, 0), c.mass);
        auto& rb = *o.GetComponent<Rigidbody>();
        rb.useGravity = false;
        world.Tick();
        rb.AddImpulse(c.impulse);
        vec3 expected = c.impulse / c.mass;
        EXPECT_NEAR(glm::length(rb.Velocity() - expected), 0, 1e-5) << "at once";
        vec3 start = o.GetTransform().Position();
        Frames(30);
        EXPECT_NEAR(glm::length(rb.Velocity() - expected), 0, 1e-3);
        EXPECT_NEAR(glm::length(o.GetTransform().Position() - (start + expected * 0.5f)), 0, 1e-3);
        world.Destroy(o);
        world.Tick();
    }
}

TEST_F(RigidbodyTest, KinematicBodiesFollowTheirTransformAndIgnoreImpulses) {
    SceneObject& shard = Crate("Shard", vec3(0, 3, 0));
    auto& rb = *shard.GetComponent<Rigidbody>();
    rb.isKinematic = true;
    Frames(30);
    EXPECT_NEAR(shard.GetTransform().Position().y, 3, 1e-5) << "gravity does not move it";
    rb.AddImpulse(vec3(0, 0, 50));
    EXPECT_EQ(rb.Velocity(), vec3(0));
    // Moved by a tween or a script, it goes where it is put.
    shard.GetTransform().SetPosition(vec3(1, 3, 0));
    Frames(2);
    EXPECT_NEAR(shard.GetTransform().Position().x, 1, 1e-5);

    // The glass breaks: the flag clears and the impulse in the same frame throws it.
    rb.isKinematic = false;
    rb.AddImpulse(vec3(0, 0, 50));
    world.Tick();
    EXPECT_GT(shard.GetTransform().Position().z, 0.5f);
    EXPECT_NEAR(rb.Velocity().z, 50, 0.01f);
    EXPECT_LT(rb.Velocity().y, 0) << "and it falls";

    // Back to kinematic: it stops where it is.
    rb.isKinematic = true;
    world.Tick();
    vec3 held = shard.GetTransform().Position();
    Frames(10);
    EXPECT_NEAR(glm::length(shard.GetTransform().Position() - held), 0, 1e-5);
}

TEST_F(RigidbodyTest, ABodyAddedAtRunTimeTakesTheObjectsColliders) {
    // The train car at the crash: its mesh collider turns convex and solid, then gets a body and a push.
    Ground();
    SceneObject& car = Make("Car", vec3(0, 1, 0));
    auto& mesh = car.AddComponent<MeshCollider>();
    mesh.isTrigger = true;
    SceneObject& seat = Make("Seat", vec3(0, 1.8f, 0), &car);
    seat.AddComponent<BoxCollider>().size = vec3(0.3f);
    Frames(5);
    mesh.convex = true;
    mesh.isTrigger = false;
    auto& rb = car.AddComponent<Rigidbody>();
    rb.mass = 2;
    rb.AddImpulse(vec3(20, 10, 0));
    EXPECT_EQ(mesh.AttachedRigidbody(), &rb);
    Frames(20);
    vec3 p = car.GetTransform().Position();
    EXPECT_GT(p.x, 1.5f) << "thrown along x";
    // A collider on a child is not part of the body: it rides along with the transform.
    EXPECT_EQ(seat.GetComponent<BoxCollider>()->AttachedRigidbody(), nullptr);
    physics.SyncTransforms();
    RaycastHit hit = physics.Raycast(seat.GetTransform().Position() + vec3(0, 0, -3), vec3(0, 0, 1), 5);
    EXPECT_EQ(hit.object, &seat);
}

TEST_F(RigidbodyTest, ATriggerOnABodyGoesWithIt) {
    SceneObject& volume = Box("Volume", vec3(0, -3, 0), vec3(2), true);
    auto volumeLog = Record(volume);
    // A body whose only collider is a trigger: it falls with nothing solid, its trigger with it.
    SceneObject& car = Make("Car", vec3(0, 3, 0));
    auto& zone = car.AddComponent<SphereCollider>();
    zone.isTrigger = true;
    zone.radius = 0.2f;
    car.AddComponent<Rigidbody>();
    EXPECT_EQ(zone.AttachedRigidbody(), nullptr) << "a trigger is never part of the body";
    Frames(90);
    EXPECT_LT(car.GetTransform().Position().y, -4);
    EXPECT_EQ(*volumeLog, (Events{"enter Car", "exit Car"}));
    physics.SyncTransforms();
    EXPECT_EQ(physics.TriggerOverlapCount(), 0);
}

TEST_F(RigidbodyTest, RemovingTheBodyLeavesItsCollidersWhereTheyAre) {
    Ground();
    SceneObject& crate = Crate("Crate", vec3(0, 2, 0));
    Frames(10);
    float y = crate.GetTransform().Position().y;
    crate.RemoveComponent(*crate.GetComponent<Rigidbody>());
    Frames(20);
    EXPECT_NEAR(crate.GetTransform().Position().y, y, 1e-6);
    EXPECT_EQ(physics.BodyCount(), 0);
    EXPECT_EQ(physics.Raycast(vec3(0, 10, 0), vec3(0, -1, 0), 20).object, &crate);
}

TEST_F(RigidbodyTest, ALandingReportsOneCollisionEnterToBothSides) {
    SceneObject& ground = Ground();
    auto groundLog = Record(ground);
    SceneObject& crate = Crate("Crate", vec3(0, 1, 0));
    auto crateLog = Record(crate);
    Frames(180);
    EXPECT_EQ(*groundLog, (Events{"hit Crate"}));
    EXPECT_EQ(*crateLog, (Events{"hit Ground"}));
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.25f, 0.01f) << "resting on the ground";
    EXPECT_TRUE(crate.GetComponent<Rigidbody>()->IsSleeping()) << "after three seconds at rest";
    // Lifted and dropped again: a fresh contact.
    crate.GetTransform().SetPosition(vec3(0, 1, 0));
    Frames(60);
    EXPECT_EQ(*groundLog, (Events{"hit Crate", "hit Crate"}));
}

// A body that came to rest sleeps a second later, so it stops costing a solver step each frame;
// one that is still moving does not.
TEST_F(RigidbodyTest, ABodyAtRestSleepsWithinASecondOfStopping) {
    Ground();
    SceneObject& crate = Crate("Crate", vec3(0, 1, 0));
    SceneObject& slider = Crate("Slider", vec3(5, 0.3f, 0));
    slider.GetComponent<Rigidbody>()->useGravity = false;
    Frames(60); // landed after about 0.4 s
    EXPECT_FALSE(crate.GetComponent<Rigidbody>()->IsSleeping());
    for (int i = 0; i < 60; ++i) {
        slider.GetComponent<Rigidbody>()->SetVelocity(vec3(0, 0, 0.5f));
        world.Tick();
    }
    EXPECT_TRUE(crate.GetComponent<Rigidbody>()->IsSleeping()) << "a second and a half after landing";
    EXPECT_FALSE(slider.GetComponent<Rigidbody>()->IsSleeping()) << "pushed along all the while";
    EXPECT_EQ(physics.SleepingBodyCount(), 1);
}

TEST_F(RigidbodyTest, AFlyingDroneHitsADoor) {
    SceneObject& door = Box("Door", vec3(0, 1, 4), vec3(2, 2, 0.1f));
    auto doorLog = Record(door);
    SceneObject& drone = Make("Drone", vec3(0, 1, 0));
    drone.SetTag("Flycam");
    drone.AddComponent<SphereCollider>().radius = 0.2f;
    auto& rb = drone.AddComponent<Rigidbody>();
    rb.useGravity = false;
    // The flight sets the velocity every frame, as the drone's sequence does.
    for (int i = 0; i < 60 && doorLog->empty(); ++i) {
        rb.SetVelocity(vec3(0, 0, 8));
        world.Tick();
    }
    ASSERT_EQ(*doorLog, (Events{"hit Drone"}));
    EXPECT_LT(drone.GetTransform().Position().z, 4);
}

TEST_F(RigidbodyTest, AStaticColliderMovedAwayWakesTheBodyOnIt) {
    SceneObject& shelf = Box("Shelf", vec3(0, 1, 0), vec3(2, 0.2f, 2));
    SceneObject& crate = Crate("Crate", vec3(0, 1.4f, 0));
    Frames(240);
    ASSERT_TRUE(crate.GetComponent<Rigidbody>()->IsSleeping());
    shelf.GetTransform().SetPosition(vec3(0, -10, 0));
    Frames(30);
    EXPECT_LT(crate.GetTransform().Position().y, 0.5f);
}

TEST_F(RigidbodyTest, ANonPositiveMassIsReportedAndSimulatedAsOne) {
    Log::SetEcho(false);
    Log::ClearRecent();
    SceneObject& crate = Crate("Crate", vec3(0, 5, 0), 0);
    Frames(2);
    EXPECT_EQ(Log::Count(LogLevel::Error, "Rigidbody on Crate: mass 0"), 1);
    EXPECT_LT(crate.GetTransform().Position().y, 5);
    Log::SetEcho(true);
}

} // namespace
} // namespace physics_test
