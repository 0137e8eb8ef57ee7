// A moving static collider with static colliders on its children (a train car and its rails): they
// move as one shape in Bullet, and each collider still answers for itself in rays, triggers,
// contacts and the character's moves.
#include "PhysicsFixture.h"

namespace physics_test {
namespace {

struct MovingGroupTest : PhysicsFixture {
    // A 2 x 0.5 x 4 m car at (0, 1, 0) with two rails on top of its long sides, two more on layer
    // 9 high over its middle, and a volume of its own over it.
    SceneObject& car = Box("Car", vec3(0, 1, 0), vec3(2, 0.5f, 4));
    SceneObject& left = Rail("RailLeft", -0.9f, 0);
    SceneObject& right = Rail("RailRight", 0.9f, 0);
    SceneObject& high = Rail("RailHigh", 0, 9);
    SceneObject& high2 = Rail("RailHigh2", 0.5f, 9);
    BoxCollider& carVolume = Volume();
    std::shared_ptr<Events> carLog = Record(car);
    std::shared_ptr<Events> leftLog = Record(left);

    SceneObject& Rail(const std::string& name, float x, int layer) {
        SceneObject& r = Make(name, vec3(0), &car);
        r.GetTransform().SetLocalPosition(vec3(x, layer ? 2.0f : 0.5f, 0));
        r.SetLayer(layer);
        r.AddComponent<BoxCollider>().size = vec3(0.2f, 0.5f, 4);
        return r;
    }
    BoxCollider& Volume() {
        auto& v = car.AddComponent<BoxCollider>();
        v.isTrigger = true;
        v.size = vec3(2.2f, 3, 4.2f);
        v.center = vec3(0, 1, 0);
        return v;
    }
    // Puts the car at `x` turned `yaw` degrees and runs a frame.
    void Drive(float x, float yaw) {
        car.GetTransform().SetPosition(vec3(x, 1, 0));
        car.GetTransform().SetEulerAngles(vec3(0, yaw, 0));
        world.Tick();
    }
    // A ray straight down onto the point (x, z) from 10 m up, every layer.
    RaycastHit Down(const vec3& at) {
        return physics.Raycast(vec3(at.x, 10, at.z), vec3(0, -1, 0), 20, kAllLayers);
    }
    // The top of a collider's box where its transform is now.
    static vec3 Top(SceneObject& o) {
        return o.GetTransform().TransformPoint(vec3(0, 0.5f * o.GetComponent<BoxCollider>()->size.y, 0));
    }
};

TEST_F(MovingGroupTest, EachColliderIsMetWhereItIsWhileTheCarMovesAndTurns) {
    for (int i = 0; i < 40; ++i) {
        Drive(0.05f * float(i), 2.0f * float(i));
        SCOPED_TRACE("frame " + std::to_string(i));
        for (SceneObject* o : {&left, &right, &high, &high2}) {
            RaycastHit hit = Down(Top(*o));
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit.object, o);
            EXPECT_NEAR(hit.point.y, Top(*o).y, 1e-4f);
        }
        // Between the rails the car's own box answers.
        RaycastHit hit = Down(car.GetTransform().TransformPoint(vec3(-0.45f, 0, 1)));
        EXPECT_EQ(hit.object, &car);
        EXPECT_NEAR(hit.point.y, 1.25f, 1e-4f);
    }
    // Each answers to the mask by its own object's layer.
    EXPECT_EQ(physics.Raycast(Top(high) + vec3(0, 5, 0), vec3(0, -1, 0), 20).object, &high)
        << "layer 9 is in the default mask, so the high rail answers";
    high.SetLayer(kIgnoreRaycastLayer);
    EXPECT_EQ(physics.Raycast(Top(high) + vec3(0, 5, 0), vec3(0, -1, 0), 20).object, &car)
        << "a layer change is seen at once";
}

TEST_F(MovingGroupTest, AColliderMovedSwitchedOffOrTakenOffTheCarIsMetAsItIsNow) {
    Drive(0, 0);
    Drive(1, 10);
    left.GetTransform().SetLocalPosition(vec3(-0.5f, 0.5f, 0));
    Drive(2, 20);
    EXPECT_EQ(Down(Top(left)).object, &left) << "slid along the car";
    left.GetComponent<BoxCollider>()->enabled = false;
    EXPECT_EQ(Down(Top(left)).object, &car) << "switched off: seen at once";
    Drive(3, 30);
    EXPECT_EQ(Down(Top(right)).object, &right) << "the others stay";
    left.GetComponent<BoxCollider>()->enabled = true;
    Drive(4, 40);
    EXPECT_EQ(Down(Top(left)).object, &left);
    // Taken off the car: it stays where it was put while the car drives on.
    left.GetTransform().SetParent(nullptr);
    Drive(8, 0);
    Drive(9, 0);
    EXPECT_EQ(Down(Top(left)).object, &left);
    EXPECT_EQ(Down(Top(right)).object, &right);
    right.SetActive(false);
    Drive(10, 0);
    EXPECT_EQ(Down(Top(right)).object, &car);
    EXPECT_EQ(Down(Top(high)).object, &high);
}

TEST_F(MovingGroupTest, VolumesSeeEachColliderOfTheCarAsItsOwnObject) {
    SceneObject& tunnel = Box("Tunnel", vec3(10, 1, 0), vec3(3, 4, 1), true);
    auto tunnelLog = Record(tunnel);
    for (int i = 0; i <= 40; ++i)
        Drive(0.5f * float(i), 0);
    // The car's volume meets its rails once and never its own box; the tunnel meets every object
    // once, in and out.
    EXPECT_EQ(*leftLog, (Events{"enter Car", "enter Tunnel", "exit Tunnel"}));
    EXPECT_EQ(std::count(carLog->begin(), carLog->end(), "enter RailLeft"), 1);
    EXPECT_EQ(std::count(carLog->begin(), carLog->end(), "enter Car"), 0);
    EXPECT_EQ(std::count(carLog->begin(), carLog->end(), "enter Tunnel"), 1);
    EXPECT_EQ(std::count(carLog->begin(), carLog->end(), "exit Tunnel"), 1);
    Events sorted = *tunnelLog;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted,
              (Events{"enter Car", "enter RailHigh", "enter RailHigh2", "enter RailLeft", "enter RailRight",
                      "exit Car", "exit RailHigh", "exit RailHigh2", "exit RailLeft", "exit RailRight"}));
    // A rail sliding off the end of the car's volume leaves it, and comes back in.
    left.GetTransform().SetLocalPosition(vec3(-0.9f, 0.5f, 5));
    Drive(21, 0);
    left.GetTransform().SetLocalPosition(vec3(-0.9f, 0.5f, 0));
    Drive(22, 0);
    EXPECT_EQ(*leftLog, (Events{"enter Car", "enter Tunnel", "exit Tunnel", "exit Car", "enter Car"}));
}

TEST_F(MovingGroupTest, BodiesTouchWakeOnAndAreCarriedOffByTheirOwnCollider) {
    Ground();
    Drive(0, 0);
    Drive(0.5f, 0);
    SceneObject& crate = Make("Crate", Top(left) + vec3(0, 0.3f, 0));
    crate.AddComponent<BoxCollider>().size = vec3(0.1f);
    crate.AddComponent<Rigidbody>().mass = 1;
    auto crateLog = Record(crate);
    Frames(120);
    ASSERT_TRUE(crate.GetComponent<Rigidbody>()->IsSleeping());
    EXPECT_EQ(*crateLog, (Events{"enter Car", "hit RailLeft"})) << "in the car's volume, on the rail";
    EXPECT_NEAR(crate.GetTransform().Position().y, Top(left).y + 0.05f, 0.03f);
    // The car drives off from under it: it wakes and falls to the ground.
    for (int i = 0; i < 60; ++i)
        Drive(0.5f + 0.1f * float(i), 0);
    EXPECT_LT(crate.GetTransform().Position().y, 0.2f);
}

TEST_F(MovingGroupTest, TheCharacterIsStoppedByARailAndTheCrashedCarKeepsItsRails) {
    Ground();
    Drive(0, 0);
    Drive(0.5f, 0);
    // A small player standing on the car between the rails walks towards the left one.
    SceneObject& player = Make("Player", vec3(0.5f, 1.4f, 0));
    auto& cc = player.AddComponent<CharacterController>();
    cc.height = 1;
    cc.radius = 0.25f;
    cc.center = vec3(0, 0.5f, 0);
    for (int i = 0; i < 60; ++i) {
        cc.Move(vec3(-1.0f / 60, 0, 0));
        cc.Move(vec3(0, -0.1f, 0));
        world.Tick();
    }
    // The rail's inner face is at x = -0.3; the capsule keeps its radius and skin from it.
    EXPECT_NEAR(player.GetTransform().Position().x, -0.3f + cc.radius + cc.skinWidth, 0.03f);
    EXPECT_NEAR(player.GetTransform().Position().y, 1.25f + cc.skinWidth, 0.03f) << "on the car";
    // The crash: the car gets a body and falls; the rails stay static colliders that follow it (the
    // two on the car's layer on their own, the two on layer 9 as one shape), and the body never
    // meets them.
    world.Destroy(player);
    carVolume.enabled = false;
    car.AddComponent<Rigidbody>().mass = 25;
    car.GetTransform().SetPosition(vec3(0, 3, 0));
    Frames(90);
    EXPECT_NEAR(car.GetTransform().Position().y, 0.25f, 0.05f) << "resting on the ground";
    for (SceneObject* o : {&left, &high, &high2}) {
        EXPECT_EQ(Down(Top(*o)).object, o);
        EXPECT_NEAR(Down(Top(*o)).point.y, Top(*o).y, 1e-3f);
    }
}

} // namespace
} // namespace physics_test
