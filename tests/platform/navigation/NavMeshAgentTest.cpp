// The agent component in a world: it walks its object over the mesh built from the level's colliders,
// starts from wherever the object stands, and maps disabling, deactivation, speed and time scale onto
// the walk.
#include "platform/navigation/NavMeshAgent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/platform/navigation/NavSceneFixture.h"

namespace navtest {
namespace {

// Moves its object towards `to` at 2 m/s for `scriptSeconds` (a cut-scene walk), then chases `target`
// through the agent every frame while `chasing`, as the creatures do.
struct ScriptThenChase : Component {
    NavMeshAgent* agent = nullptr;
    vec3 to{0};
    float scriptSeconds = 1;
    Ref<SceneObject> target;
    bool chasing = true;
    int frames = 0;
    vec3 scriptEnd{0};
    bool chaseStarted = false;
    void OnFrame() override {
        const float dt = GetWorld().Time().deltaTime;
        if (++frames <= int(scriptSeconds / kDt + 0.5f)) {
            GetTransform().SetPosition(MoveTowards(GetTransform().Position(), to, 2 * dt));
            scriptEnd = GetTransform().Position();
            return;
        }
        if (!chasing || !target) return;
        chaseStarted = true;
        agent->SetDestination(target->GetTransform().Position());
    }
};

using NavMeshAgentTest = NavSceneFixture;

TEST_F(NavMeshAgentTest, WalksItsObjectAroundTheWallToTheDestination) {
    Level();
    NavMeshAgent& agent = Agent({-5, 0, 0});
    const vec3 target(5, 0, 0);
    agent.SetDestination(target); // once: nobody renews it
    float nearest = 1e9f;
    for (int i = 0; i < 8 * 60; ++i) {
        world.Tick();
        nearest = std::min(nearest, DistanceToWall(Pos(agent)));
    }
    EXPECT_GT(nearest, 0.25f) << "it went round the wall, not through it";
    EXPECT_LT(glm::distance(Pos(agent), target), 0.15f);
    EXPECT_TRUE(agent.HasArrived());
    EXPECT_EQ(agent.Velocity(), vec3(0));
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
    EXPECT_EQ(agent.RemainingDistance(), 0.0f);
    EXPECT_EQ(agent.Motion().PathCount(), 1u);
}

TEST_F(NavMeshAgentTest, TurnsItsObjectOnlyWhenAskedTo) {
    Level();
    for (bool turn : {true, false}) {
        SCOPED_TRACE(turn ? "updateRotation" : "fixed rotation");
        NavMeshAgent& agent = Agent({5, 0, -8});
        agent.updateRotation = turn;
        agent.angularSpeed = 180;
        agent.GetTransform().SetEulerAngles({10, 90, 0}); // facing +X, tilted down
        const quat authored = agent.GetTransform().Rotation();
        agent.SetDestination({5, 0, 8}); // straight along +Z
        world.Tick();
        if (turn) {
            // The turn starts from the object's own heading (90), towards 0, at the angular speed.
            EXPECT_NEAR(agent.GetTransform().EulerAngles().y, 90 - 180 * kDt, 0.01f);
        }
        Seconds(1.5f);
        const vec3 forward = agent.GetTransform().Forward();
        if (turn) {
            EXPECT_NEAR(forward.z, 1, 1e-4f) << "facing the way it walks, upright";
        } else {
            EXPECT_EQ(agent.GetTransform().Rotation(), authored);
        }
        world.Destroy(agent.Object());
    }
}

TEST_F(NavMeshAgentTest, WithoutADestinationItNeverTouchesItsObject) {
    Level();
    NavMeshAgent& agent = Agent({3, 0.5f, 3}); // above the floor: not even snapped down
    agent.GetTransform().SetEulerAngles({0, 33, 0});
    const quat turned = agent.GetTransform().Rotation();
    for (int i = 0; i < 60; ++i) {
        // Another script walks it about meanwhile: nothing pulls it back.
        const vec3 put(3 + 0.01f * i, 0.5f, 3);
        agent.GetTransform().SetPosition(put);
        world.Tick();
        ASSERT_EQ(Pos(agent), put);
    }
    EXPECT_EQ(agent.GetTransform().Rotation(), turned);
    EXPECT_EQ(agent.Velocity(), vec3(0));
    EXPECT_FALSE(agent.Destination());
    EXPECT_EQ(agent.Motion().PathCount(), 0u);

    // After ResetPath it is the same again: it stops where it is and lets go.
    agent.SetDestination({-5, 0, -8});
    Seconds(0.5f);
    agent.ResetPath();
    const vec3 stopped = Pos(agent);
    EXPECT_EQ(agent.Velocity(), vec3(0));
    Seconds(0.5f);
    EXPECT_EQ(Pos(agent), stopped);
}

TEST_F(NavMeshAgentTest, AChaseStartsWhereTheScriptLeftItAndGoesOnUnasked) {
    Level();
    SceneObject& player = world.CreateObject("Player");
    player.GetTransform().SetPosition({6, 0, -3});
    NavMeshAgent& agent = Agent({-6, 0, 8});
    auto& script = agent.Object().AddComponent<ScriptThenChase>();
    script.agent = &agent;
    script.to = {-6, 0, 2};
    script.target = &player;

    Seconds(1.0f); // the scripted walk
    ASSERT_FALSE(script.chaseStarted);
    EXPECT_EQ(Pos(agent), script.scriptEnd) << "the agent holds nothing before its first destination";
    world.Tick(); // the chase's first frame: one step from where the script stopped
    ASSERT_TRUE(script.chaseStarted);
    EXPECT_GT(glm::distance(Pos(agent), script.scriptEnd), 0.0f);
    EXPECT_LE(glm::distance(Pos(agent), script.scriptEnd), agent.speed * kDt + 1e-4f);

    // Renewing the same destination every frame costs one path.
    Seconds(1.0f);
    EXPECT_EQ(agent.Motion().PathCount(), 1u);
    // The player walks off behind the wall; the chase follows every frame...
    for (int i = 0; i < 60; ++i) {
        player.GetTransform().SetPosition(player.GetTransform().Position() + vec3(0, 0, 3 * kDt));
        world.Tick();
    }
    const vec3 last = player.GetTransform().Position();
    // ...then the code that renewed it stops (a kill stops every sequence); the agent goes on to the
    // last point it was given, not to where the player has gone since.
    script.chasing = false;
    player.GetTransform().SetPosition({-8, 0, -8});
    Seconds(8.0f);
    EXPECT_LT(glm::distance(Pos(agent), last), 0.15f);
    EXPECT_EQ(agent.Velocity(), vec3(0));
}

TEST_F(NavMeshAgentTest, StoppedAgentsKeepStillAndResumeFromWhereTheyStand) {
    Level();
    struct Case {
        const char* name;
        std::function<void(NavMeshAgent&, World&)> stop, resume;
        bool velocityZero; // a frozen clock keeps the last velocity: nothing moved, nothing was decided
    };
    const Case cases[] = {
        {"disabled", [](NavMeshAgent& a, World&) { a.SetEnabled(false); },
         [](NavMeshAgent& a, World&) { a.SetEnabled(true); }, true},
        {"enabled field written", [](NavMeshAgent& a, World&) { a.enabled = false; },
         [](NavMeshAgent& a, World&) { a.enabled = true; }, true},
        {"speed 0", [](NavMeshAgent& a, World&) { a.SetSpeed(0); },
         [](NavMeshAgent& a, World&) { a.SetSpeed(3.5f); }, true},
        {"object inactive", [](NavMeshAgent& a, World&) { a.Object().SetActive(false); },
         [](NavMeshAgent& a, World&) { a.Object().SetActive(true); }, true},
        {"time scale 0", [](NavMeshAgent&, World& w) { w.SetTimeScale(0); },
         [](NavMeshAgent&, World& w) { w.SetTimeScale(1); }, false},
    };
    const vec3 target(5, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshAgent& agent = Agent({-5, 0, 0});
        agent.SetDestination(target);
        Seconds(1.5f);
        ASSERT_GT(glm::length(agent.Velocity()), 1.0f);

        c.stop(agent, world);
        const vec3 stoppedAt = Pos(agent);
        if (c.velocityZero) {
            EXPECT_EQ(agent.Velocity(), vec3(0)) << "stopped dead, at once";
        }
        Seconds(1.0f);
        EXPECT_EQ(Pos(agent), stoppedAt);
        // A script puts it elsewhere meanwhile, and the chase keeps renewing the destination.
        const vec3 put(6, 0, -7);
        agent.GetTransform().SetPosition(put);
        agent.SetDestination(target);
        Seconds(0.5f);
        EXPECT_EQ(Pos(agent), put) << "a stopped agent holds nothing";
        ASSERT_TRUE(agent.Destination());

        c.resume(agent, world);
        world.Tick();
        EXPECT_GT(glm::distance(Pos(agent), put), 0.0f);
        EXPECT_LE(glm::distance(Pos(agent), put), agent.speed * kDt + 1e-4f)
            << "walks on from where it stands";
        Seconds(6.0f);
        EXPECT_LT(glm::distance(Pos(agent), target), 0.15f);
        world.Destroy(agent.Object());
        world.Tick();
    }
}

TEST_F(NavMeshAgentTest, SpeedChangesTakeEffectMidWalk) {
    Level();
    struct Case {
        float before, after;
    };
    for (Case c : {Case{2, 6}, Case{6, 1.5f}}) {
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after);
        NavMeshAgent& agent = Agent({5, 0, -9});
        agent.speed = c.before;
        agent.SetDestination({5, 0, 9});
        Seconds(1.0f);
        agent.SetSpeed(c.after);
        EXPECT_EQ(agent.Speed(), c.after);
        vec3 before = Pos(agent);
        world.Tick();
        // Slowing down holds at once; speeding up goes by the acceleration.
        const float step = glm::distance(Pos(agent), before) / kDt;
        if (c.after < c.before) {
            EXPECT_NEAR(step, c.after, 1e-2f);
        } else {
            EXPECT_NEAR(step, c.before + agent.acceleration * kDt, 1e-2f);
        }
        Seconds(1.0f);
        EXPECT_NEAR(glm::length(agent.Velocity()), c.after, 1e-2f);
        world.Destroy(agent.Object());
        world.Tick();
    }
}

TEST_F(NavMeshAgentTest, HeightOffsetKeepsTheOriginAboveTheFloor) {
    Level();
    NavMeshAgent& agent = Agent({-5, 2, -8}); // put in a little high
    agent.heightOffset = 0.9f;
    agent.SetDestination({5, 0, 8});
    world.Tick();
    EXPECT_NEAR(Pos(agent).y, 0.9f, 0.02f) << "the first step puts it on the floor, lifted by the offset";
    for (int i = 0; i < 8 * 60; ++i) {
        world.Tick();
        ASSERT_NEAR(Pos(agent).y, 0.9f, 0.02f);
    }
    EXPECT_LT(FlatDistance(Pos(agent), {5, 0, 8}), 0.15f);
}

TEST_F(NavMeshAgentTest, AgentsJoinTheSystemOfTheirOwnWorld) {
    Level();
    // An agent activated before its world has navigation joins when the navigation is made.
    World other;
    SceneObject& early = other.CreateObject("Early");
    auto& waiting = early.AddComponent<NavMeshAgent>();
    waiting.SetDestination({1, 0, 1});
    other.Tick();
    EXPECT_EQ(Pos(waiting), vec3(0)) << "no navigation, no movement";
    {
        NavigationSystem otherNavigation(other);
        EXPECT_EQ(NavigationSystem::Of(other), &otherNavigation);
        EXPECT_EQ(NavigationSystem::Of(world), &navigation);
        ASSERT_EQ(otherNavigation.Agents().size(), 1u);
        EXPECT_EQ(otherNavigation.Agents()[0], &waiting);
        EXPECT_TRUE(navigation.Agents().empty());
        EXPECT_FALSE(otherNavigation.Mesh().IsReady()) << "that world has no level";
        other.Tick();
        EXPECT_EQ(Pos(waiting), vec3(0));
    }
    EXPECT_EQ(NavigationSystem::Of(other), nullptr);
    other.Tick(); // the agent outlives its system harmlessly
    EXPECT_EQ(Pos(waiting), vec3(0));
}

} // namespace
} // namespace navtest
