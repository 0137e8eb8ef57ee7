// The character controller, driven the way the game's player controller drives it: each frame a
// move across from the stick, then a move by the vertical velocity under the game's gravity.
#include <cmath>
#include <functional>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

constexpr float kGameGravity = -90.81f;

// The game's movement frame, reduced to what the controller sees.
struct Walker : Component {
    CharacterController* cc = nullptr;
    vec3 walk{0}; // m/s across
    float jumpHeight = 1;
    float vy = 0;
    bool jump = false;
    bool canJump = false;
    void OnFrame() override {
        float dt = GetWorld().Time().deltaTime;
        if (cc->IsGrounded() && vy < 0) {
            vy = 0;
            canJump = true;
        }
        if (walk != vec3(0)) cc->Move(walk * dt);
        if (jump && canJump) {
            vy += std::sqrt(-jumpHeight * kGameGravity);
            canJump = false;
        }
        jump = false;
        vy += kGameGravity * dt;
        cc->Move(vec3(0, vy * dt, 0));
    }
};

struct CharacterTest : PhysicsFixture {
    // The player body: origin at the feet, a 2 m capsule of radius 0.5 above it.
    SceneObject& player = Make("Player", vec3(0));
    CharacterController& cc = MakeController(player);
    Walker& walker = MakeWalker();
    float skin = cc.skinWidth;

    static CharacterController& MakeController(SceneObject& o) {
        auto& c = o.AddComponent<CharacterController>();
        c.center = vec3(0, 1, 0);
        return c;
    }
    Walker& MakeWalker() {
        auto& w = player.AddComponent<Walker>();
        w.cc = &cc;
        return w;
    }
    vec3 Feet() const { return player.GetTransform().Position(); }
    // Walks at `velocity` for `seconds`, then stops.
    void Walk(const vec3& velocity, float seconds) {
        walker.walk = velocity;
        Frames(static_cast<int>(std::lround(seconds / Dt())));
        walker.walk = vec3(0);
    }
    // A box ramp rising towards +z at `degrees`, its surface meeting the ground at z = `foot`.
    SceneObject& Ramp(float degrees, float foot, float length = 8) {
        SceneObject& r = Make("Ramp", vec3(0));
        quat q = EulerToQuat(vec3(-degrees, 0, 0));
        r.GetTransform().SetRotation(q);
        r.GetTransform().SetPosition(vec3(0, 0, foot) - q * vec3(0, 0.1f, -length / 2));
        r.AddComponent<BoxCollider>().size = vec3(6, 0.2f, length);
        return r;
    }
};

TEST_F(CharacterTest, StandsOnFlatGroundWithoutSinking) {
    Ground();
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 120; ++i) {
        world.Tick();
        if (i > 0) {
            lowest = std::min(lowest, Feet().y);
            highest = std::max(highest, Feet().y);
        }
    }
    EXPECT_TRUE(cc.IsGrounded());
    // Pushed out of the ground on the first frame, it then rests a skin width above it.
    EXPECT_GE(lowest, skin - 1e-3f);
    EXPECT_LE(highest, skin + 0.01f);
    EXPECT_NEAR(highest - lowest, 0, 1e-3) << "no bobbing";
}

TEST_F(CharacterTest, FallsAndLandsAtTheSameRestingHeight) {
    Ground();
    player.GetTransform().SetPosition(vec3(0, 3, 0));
    world.Tick();
    EXPECT_FALSE(cc.IsGrounded());
    Frames(60);
    EXPECT_TRUE(cc.IsGrounded());
    EXPECT_NEAR(Feet().y, skin, 0.01f);
}

TEST_F(CharacterTest, SlidesAlongAWallItWalksInto) {
    Ground();
    SceneObject& wall = Box("Wall", vec3(2, 1.5f, 0), vec3(0.2f, 3, 40));
    auto wallLog = Record(wall);
    Frames(2);
    Walk(glm::normalize(vec3(1, 0, 1)) * 5.0f, 1);
    float stop = 2 - 0.1f - cc.radius - skin;
    EXPECT_LE(Feet().x, stop + 0.005f);
    EXPECT_GT(Feet().x, stop - 0.05f);
    EXPECT_GT(Feet().z, 3.3f) << "the part of the walk along the wall is kept";
    EXPECT_EQ(*wallLog, (Events{"hit Player"})) << "one collision enter for the whole slide";
    // Straight into it: no progress at all.
    vec3 before = Feet();
    Walk(vec3(5, 0, 0), 0.5f);
    EXPECT_NEAR(glm::length(Feet() - before), 0, 0.01f);
}

TEST_F(CharacterTest, ClimbsStepsUpToTheStepOffset) {
    struct Case {
        float height;
        bool climbs;
    };
    for (Case c :
         {Case{0.1f, true}, Case{0.2f, true}, Case{0.28f, true}, Case{0.33f, false}, Case{0.6f, false}}) {
        SCOPED_TRACE(c.height);
        World w;
        PhysicsWorld p(w);
        SceneObject& ground = w.CreateObject("Ground");
        ground.GetTransform().SetPosition(vec3(0, -0.5f, 0));
        ground.AddComponent<BoxCollider>().size = vec3(40, 1, 40);
        SceneObject& step = w.CreateObject("Step");
        step.GetTransform().SetPosition(vec3(0, c.height / 2, 4));
        step.AddComponent<BoxCollider>().size = vec3(4, c.height, 5); // from z = 1.5 to 6.5
        SceneObject& pl = w.CreateObject("Player");
        auto& ctl = MakeController(pl);
        auto& walk = pl.AddComponent<Walker>();
        walk.cc = &ctl;
        for (int i = 0; i < 10; ++i)
            w.Tick();
        walk.walk = vec3(0, 0, 3);
        for (int i = 0; i < 90; ++i)
            w.Tick();
        vec3 feet = pl.GetTransform().Position();
        if (c.climbs) {
            EXPECT_NEAR(feet.y, c.height + ctl.skinWidth, 0.01f);
            EXPECT_GT(feet.z, 4.0f);
        } else {
            EXPECT_NEAR(feet.y, ctl.skinWidth, 0.01f);
            EXPECT_LT(feet.z, 1.5f - 0.4f) << "stopped with its round bottom against the edge";
        }
        EXPECT_TRUE(ctl.IsGrounded());
    }
}

TEST_F(CharacterTest, WalksUpSlopesBelowTheLimitOnly) {
    struct Case {
        float degrees;
        bool walkable;
    };
    for (Case c : {Case{15, true}, Case{30, true}, Case{40, true}, Case{55, false}, Case{70, false}}) {
        SCOPED_TRACE(c.degrees);
        for (auto& o : world.FindObjectsOfType<BoxCollider>())
            world.Destroy(o->Object());
        world.Tick();
        Ground();
        Ramp(c.degrees, 1);
        player.GetTransform().SetPosition(vec3(0));
        walker.vy = 0;
        Frames(5);
        Walk(vec3(0, 0, 3), 1); // 2 m of it on the ramp, if it can
        float onRamp = 2 * std::tan(glm::radians(c.degrees));
        if (c.walkable) {
            EXPECT_GT(Feet().y, onRamp * 0.8f);
            EXPECT_GT(Feet().z, 2.8f);
            EXPECT_TRUE(cc.IsGrounded());
        } else {
            EXPECT_LT(Feet().y, cc.stepOffset + skin);
            EXPECT_LT(Feet().z, 1.2f);
        }
        // Standing still on a walkable slope it stays put.
        vec3 here = Feet();
        Frames(30);
        if (c.walkable) {
            EXPECT_NEAR(glm::length(Feet() - here), 0, 0.02f);
        }
    }
}

TEST_F(CharacterTest, FallingOntoATooSteepSlopeSlidesDownIt) {
    Ground();
    Ramp(60, 1);
    player.GetTransform().SetPosition(vec3(0, 4, 2.5f));
    bool groundedOnSlope = false;
    for (int i = 0; i < 120; ++i) {
        world.Tick();
        if (cc.IsGrounded() && Feet().y > 0.5f) groundedOnSlope = true;
    }
    EXPECT_FALSE(groundedOnSlope);
    EXPECT_NEAR(Feet().y, skin, 0.01f) << "down at the foot of the slope";
    EXPECT_LT(Feet().z, 1);
    EXPECT_TRUE(cc.IsGrounded());
}

TEST_F(CharacterTest, AJumpPeaksAtHalfTheJumpHeightUnderTheGamesGravity) {
    Ground();
    Frames(10);
    ASSERT_TRUE(cc.IsGrounded());
    float start = Feet().y;
    // The apex of the game's own integration at this frame rate (it lands near 0.5 m as dt -> 0).
    float v = std::sqrt(-walker.jumpHeight * kGameGravity), y = 0, expected = 0;
    while (v > 0) {
        v += kGameGravity * Dt();
        y += v * Dt();
        expected = std::max(expected, y);
    }
    walker.jump = true;
    float apex = 0;
    bool leftGround = false;
    for (int i = 0; i < 60; ++i) {
        world.Tick();
        apex = std::max(apex, Feet().y - start);
        leftGround = leftGround || !cc.IsGrounded();
    }
    EXPECT_TRUE(leftGround);
    EXPECT_NEAR(apex, expected, 0.005f);
    EXPECT_NEAR(apex, walker.jumpHeight / 2, 0.1f);
    EXPECT_TRUE(cc.IsGrounded()) << "landed again";
    EXPECT_NEAR(Feet().y, start, 0.005f);
}

TEST_F(CharacterTest, GroundedFollowsTheLastMove) {
    Ground();
    Box("Ledge", vec3(0, 0.5f, 0), vec3(4, 1, 4)); // 1 m high, to z = 2
    player.GetTransform().SetPosition(vec3(0, 1, 0));
    Frames(10);
    ASSERT_TRUE(cc.IsGrounded());
    // A move by zero refreshes the flag, as the player does when activated.
    cc.Move(vec3(0));
    EXPECT_TRUE(cc.IsGrounded());
    cc.Move(vec3(0, 0.5f, 0));
    EXPECT_FALSE(cc.IsGrounded()) << "a move up leaves the ground";
    Frames(20);
    ASSERT_TRUE(cc.IsGrounded());
    // Walking off the ledge: in the air for a while, then on the floor below.
    walker.walk = vec3(0, 0, 4);
    bool inAir = false;
    for (int i = 0; i < 60; ++i) {
        world.Tick();
        inAir = inAir || !cc.IsGrounded();
    }
    EXPECT_TRUE(inAir);
    EXPECT_TRUE(cc.IsGrounded());
    EXPECT_NEAR(Feet().y, skin, 0.01f);
}

TEST_F(CharacterTest, SettingTheTransformMovesTheController) {
    Ground();
    SceneObject& volume = Box("Volume", vec3(10, 1, 10), vec3(2), true);
    auto volumeLog = Record(volume);
    Frames(5);
    // A revive point: the next move starts there.
    player.GetTransform().SetPosition(vec3(10, 0, 10));
    Frames(5);
    EXPECT_NEAR(Feet().x, 10, 1e-4);
    EXPECT_NEAR(Feet().y, skin, 0.01f);
    EXPECT_EQ(*volumeLog, (Events{"enter Player"}));
    // Its capsule went with it: rays find it there and not where it was.
    EXPECT_EQ(physics.Raycast(vec3(10, 5, 10), vec3(0, -1, 0), 10).object, &player);
    EXPECT_NE(physics.Raycast(vec3(0, 5, 0), vec3(0, -1, 0), 10).object, &player);
}

TEST_F(CharacterTest, TwoMovesInOneFrameAddUp) {
    world.Tick();
    player.RemoveComponent(walker);
    world.Tick();
    vec3 start = Feet();
    cc.Move(vec3(0.1f, 0, 0));
    cc.Move(vec3(0, 0.05f, 0.2f));
    EXPECT_NEAR(glm::length(Feet() - (start + vec3(0.1f, 0.05f, 0.2f))), 0, 1e-5);
    EXPECT_NEAR(glm::length(cc.Velocity() - vec3(0.1f, 0.05f, 0.2f) / Dt()), 0, 1e-3);
    EXPECT_FALSE(cc.IsGrounded());
}

TEST_F(CharacterTest, IgnoresCollidersInItsOwnHierarchy) {
    Ground();
    // The hold point's carried box, right in front of the capsule, and the same box not carried.
    SceneObject& carried = Make("Carried", vec3(0, 1, 0.9f), &player);
    carried.AddComponent<BoxCollider>().size = vec3(0.5f);
    Frames(5);
    Walk(vec3(0, 0, 3), 1);
    EXPECT_GT(Feet().z, 2.9f);
    Box("Crate", Feet() + vec3(0, 1, 0.9f), vec3(0.5f));
    float z = Feet().z;
    Walk(vec3(0, 0, 3), 0.5f);
    EXPECT_LT(Feet().z, z + 0.08f) << "only up to the crate";
}

TEST_F(CharacterTest, DoesNotTunnelAtTheGamesSpeeds) {
    // A thin plate and nothing else: a fall from 60 m reaches about 100 m/s, 1.7 m a frame.
    Box("Plate", vec3(0, -0.01f, 0), vec3(4, 0.02f, 4));
    player.GetTransform().SetPosition(vec3(0, 60, 0));
    Frames(120);
    EXPECT_TRUE(cc.IsGrounded());
    EXPECT_NEAR(Feet().y, skin, 0.01f);
    // Sped-up walking into a thin wall.
    Box("Sheet", vec3(0, 1, 1.5f), vec3(4, 3, 0.02f));
    Walk(vec3(0, 0, 7.5f), 1);
    EXPECT_LT(Feet().z, 1.5f - cc.radius);
}

TEST_F(CharacterTest, TriggersSeeItEnterAndLeave) {
    Ground();
    SceneObject& zone = Box("Zone", vec3(0, 1, 3), vec3(2), true);
    auto zoneLog = Record(zone);
    auto playerLog = Record(player);
    Walk(vec3(0, 0, 5), 2);
    EXPECT_EQ(*zoneLog, (Events{"enter Player", "exit Player"}));
    EXPECT_EQ((*playerLog)[0], "hit Ground");
    EXPECT_EQ(Events(playerLog->begin() + 1, playerLog->end()), (Events{"enter Zone", "exit Zone"}));
}

TEST_F(CharacterTest, AThinVolumeCrossedInOneMoveIsEnteredAndLeft) {
    world.Tick();
    player.RemoveComponent(walker);
    SceneObject& line = Box("Line", vec3(0, 1, 3), vec3(4, 4, 0.05f), true);
    auto lineLog = Record(line);
    world.Tick();
    cc.Move(vec3(0, 0, 6));
    world.Tick();
    EXPECT_EQ(*lineLog, (Events{"enter Player"}));
    world.Tick();
    EXPECT_EQ(*lineLog, (Events{"enter Player", "exit Player"}));
}

TEST_F(CharacterTest, ShovesABodyItWalksInto) {
    Ground();
    SceneObject& crate = Box("Crate", vec3(0, 0.25f, 2), vec3(0.5f));
    crate.AddComponent<Rigidbody>();
    Frames(30);
    Walk(vec3(0, 0, 3), 1);
    EXPECT_GT(crate.GetTransform().Position().z, 2.8f);
    EXPECT_GT(Feet().z, 1.8f);
    EXPECT_LT(Feet().z, crate.GetTransform().Position().z);
}

TEST_F(CharacterTest, ABodyDroppedOnItRestsOnItsCapsule) {
    Ground();
    auto playerLog = Record(player);
    SceneObject& crate = Box("Crate", vec3(0, 4, 0), vec3(0.5f));
    crate.AddComponent<Rigidbody>();
    Frames(90);
    // The capsule's top is 2 m above its feet, which rest a skin width above the ground.
    EXPECT_NEAR(crate.GetTransform().Position().y, 2 + skin + 0.25f, 0.05f);
    EXPECT_NE(std::find(playerLog->begin(), playerLog->end(), "hit Crate"), playerLog->end());
}

TEST_F(CharacterTest, ABodyOnItsObjectFollowsItAsKinematic) {
    Log::SetEcho(false);
    Log::ClearRecent();
    auto& rb = player.AddComponent<Rigidbody>();
    EXPECT_EQ(cc.AttachedRigidbody(), nullptr);
    Ground();
    Frames(30);
    EXPECT_NEAR(Feet().y, skin, 0.01f) << "gravity on the body does not drag the character down";
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Rigidbody on Player"), 1);
    rb.AddImpulse(vec3(0, 0, 100));
    Walk(vec3(3, 0, 0), 0.5f);
    EXPECT_NEAR(Feet().z, 0, 1e-3);
    EXPECT_NEAR(Feet().x, 1.5f, 0.05f);
    Log::SetEcho(true);
}

TEST_F(CharacterTest, DoesNothingWhileDisabledOrInactive) {
    world.Tick();
    player.RemoveComponent(walker);
    vec3 start = Feet();
    cc.enabled = false;
    EXPECT_EQ(cc.Move(vec3(1, 0, 0)), kCollidedNone);
    EXPECT_EQ(Feet(), start);
    cc.enabled = true;
    player.SetActive(false);
    cc.Move(vec3(1, 0, 0));
    EXPECT_EQ(Feet(), start);
}

TEST_F(CharacterTest, ReportsWhichSidesMetSomething) {
    Ground();
    Box("Ceiling", vec3(0, 2.6f, 0), vec3(4, 0.2f, 4));
    Box("Wall", vec3(0, 1, 1.2f), vec3(4, 2, 0.2f));
    Frames(5);
    player.RemoveComponent(walker);
    EXPECT_TRUE(cc.Move(vec3(0, -0.1f, 0)) & kCollidedBelow);
    EXPECT_TRUE(cc.Move(vec3(0, 1, 0)) & kCollidedAbove);
    EXPECT_TRUE(cc.Move(vec3(0, 0, 1)) & kCollidedSides);
}

TEST_F(CharacterTest, RandomWalksNeverLeaveTheRoomOrEnterTheFurniture) {
    // A closed 10 m room with crates, steps and a low beam, walked through at sped-up speed with
    // jumps; the capsule (its axis sampled) must stay clear of every box by nearly its radius.
    struct Aabb {
        vec3 lo, hi;
    };
    std::vector<Aabb> boxes;
    auto solid = [&](const vec3& centre, const vec3& size) {
        Box("Solid", centre, size);
        boxes.push_back({centre - size * 0.5f, centre + size * 0.5f});
    };
    solid(vec3(0, -0.5f, 0), vec3(12, 1, 12));
    solid(vec3(0, 1.5f, 5.1f), vec3(10.4f, 3, 0.2f));
    solid(vec3(0, 1.5f, -5.1f), vec3(10.4f, 3, 0.2f));
    solid(vec3(5.1f, 1.5f, 0), vec3(0.2f, 3, 10.4f));
    solid(vec3(-5.1f, 1.5f, 0), vec3(0.2f, 3, 10.4f));
    solid(vec3(0, 3.1f, 0), vec3(10.4f, 0.2f, 10.4f));
    uint32_t seed = 99;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (int i = 0; i < 14; ++i) {
        vec3 size(0.4f + next() * 1.2f, 0.15f + next() * 1.2f, 0.4f + next() * 1.2f);
        vec3 at(next() * 8 - 4, size.y / 2, next() * 8 - 4);
        if (glm::length(vec2(at.x, at.z)) < 1.5f) continue; // keep the start clear
        solid(at, size);
    }
    solid(vec3(0, 1.9f, 2.5f), vec3(10, 0.2f, 0.4f)); // a beam to bump the head on
    Frames(5);
    auto clearance = [&](const vec3& feet) {
        float least = 1e9f;
        for (int k = 0; k <= 10; ++k) {
            vec3 p = feet + vec3(0, cc.radius + (2 - 2 * cc.radius) * k / 10, 0);
            for (const Aabb& b : boxes)
                least = std::min(least, glm::length(p - glm::clamp(p, b.lo, b.hi)));
        }
        return least;
    };
    float worst = 1e9f;
    for (int leg = 0; leg < 60; ++leg) {
        float angle = next() * 2 * kPi;
        walker.walk = vec3(std::cos(angle), 0, std::sin(angle)) * 7.5f;
        walker.jump = next() < 0.3f;
        for (int f = 0; f < 20; ++f) {
            world.Tick();
            worst = std::min(worst, clearance(Feet()));
            ASSERT_LT(std::abs(Feet().x), 5) << "leg " << leg;
            ASSERT_LT(std::abs(Feet().z), 5) << "leg " << leg;
            ASSERT_GT(Feet().y, -0.01f) << "leg " << leg;
        }
    }
    EXPECT_GT(worst, cc.radius) << "no box ever reached into the capsule";
}

TEST(CharacterWithoutPhysics, MovesFreely) {
    World world;
    SceneObject& o = world.CreateObject("Player");
    auto& cc = o.AddComponent<CharacterController>();
    cc.Move(vec3(1, 2, 3));
    EXPECT_EQ(o.GetTransform().Position(), vec3(1, 2, 3));
    EXPECT_FALSE(cc.IsGrounded());
}

} // namespace
} // namespace physics_test

namespace physics_test {
namespace {

// A character held still against a wall, or standing still on a plate, repeats the same move every
// frame; each change to the solids round it must still reach it.
TEST_F(CharacterTest, ARepeatedMoveSeesEveryChangeToTheSolidsRoundIt) {
    struct Case {
        const char* name;
        std::function<void(World& world, SceneObject& wall, SceneObject& plate)> change;
        bool walksOn;            // the walk into the wall gets through after the change
        bool falls;              // the character drops once the change is made
        bool pushedBack = false; // the wall comes to it
    };
    const std::vector<Case> cases = {
        {"nothing changes", [](World&, SceneObject&, SceneObject&) {}, false, false},
        {"the wall is switched off", [](World&, SceneObject& w, SceneObject&) { w.SetActive(false); }, true,
         false},
        {"the wall's collider is disabled",
         [](World&, SceneObject& w, SceneObject&) { w.GetComponent<BoxCollider>()->enabled = false; }, true,
         false},
        {"the wall turns into a trigger",
         [](World&, SceneObject& w, SceneObject&) { w.GetComponent<BoxCollider>()->isTrigger = true; }, true,
         false},
        {"the wall moves away",
         [](World&, SceneObject& w, SceneObject&) { w.GetTransform().SetPosition(vec3(20, 1.5f, 0)); }, true,
         false},
        {"the plate is taken away",
         [](World&, SceneObject&, SceneObject& p) { p.GetTransform().SetPosition(vec3(0, -30, 0)); }, false,
         true},
        {"the plate is destroyed", [](World& world, SceneObject&, SceneObject& p) { world.Destroy(p); },
         false, true},
        {"the wall moves closer",
         [](World&, SceneObject& w, SceneObject&) { w.GetTransform().SetPosition(vec3(0.7f, 1.5f, 0)); },
         false, false, true},
        {"a solid far away moves",
         [](World& world, SceneObject&, SceneObject&) {
             SceneObject& far = world.CreateObject("Far");
             far.AddComponent<BoxCollider>();
             far.GetTransform().SetPosition(vec3(0, 0, 30));
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        PhysicsWorld p(w);
        SceneObject& plate = w.CreateObject("Plate");
        plate.GetTransform().SetPosition(vec3(0, -0.5f, 0));
        plate.AddComponent<BoxCollider>().size = vec3(8, 1, 8);
        SceneObject& wall = w.CreateObject("Wall");
        wall.GetTransform().SetPosition(vec3(1, 1.5f, 0));
        wall.AddComponent<BoxCollider>().size = vec3(0.2f, 40, 8); // tall enough to stop a fall past it
        SceneObject& body = w.CreateObject("Player");
        CharacterController& controller = MakeController(body);
        auto& walk = body.AddComponent<Walker>();
        walk.cc = &controller;
        walk.walk = vec3(3, 0, 0);
        for (int i = 0; i < 60; ++i)
            w.Tick();
        const vec3 held = body.GetTransform().Position();
        ASSERT_LT(held.x, 0.5f) << "pressed against the wall";
        ASSERT_NEAR(held.y, controller.skinWidth, 0.01f) << "on the plate";
        c.change(w, wall, plate);
        for (int i = 0; i < 30; ++i)
            w.Tick();
        const vec3 now = body.GetTransform().Position();
        EXPECT_EQ(now.x > held.x + 0.5f, c.walksOn) << now.x;
        EXPECT_EQ(now.y < held.y - 0.5f, c.falls) << now.y;
        EXPECT_EQ(now.x < held.x - 0.2f, c.pushedBack) << now.x;
        w.DestroyAll();
    }
}

} // namespace
} // namespace physics_test
