#include "platform/navigation/NavAgentMotion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/navigation/NavMesh.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Math.h"
#include "tests/platform/navigation/NavSuites.h"
#include "tests/platform/navigation/NavTestLevel.h"

using eng::NavAgentMotion;
using eng::NavMesh;
using eng::NavPathStatus;
using glm::vec3;

namespace {

constexpr float kDt = 1.0f / 60.0f;

float Flat(const vec3& a, const vec3& b) {
    return glm::distance(vec3(a.x, 0, a.z), vec3(b.x, 0, b.z));
}

class NavAgentMotionTest : public navtest::LevelMeshSuite {
  protected:
    // Steps the agent for `seconds`, calling `each` with the position after every step.
    template <class F> vec3 Run(NavAgentMotion& agent, vec3 pos, float seconds, F each) {
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i) {
            pos = agent.Step(pos, kDt);
            each(pos);
        }
        return pos;
    }
    vec3 Run(NavAgentMotion& agent, vec3 pos, float seconds) {
        return Run(agent, pos, seconds, [](const vec3&) {});
    }
};

TEST_F(NavAgentMotionTest, WithoutADestinationNothingMoves) {
    NavAgentMotion agent(mesh_);
    const vec3 start(3, 0.5f, 3); // above the floor: not even snapped onto it
    vec3 pos = Run(agent, start, 2.0f);
    EXPECT_EQ(pos, start);
    EXPECT_EQ(agent.Velocity(), vec3(0));
    EXPECT_EQ(agent.PathCount(), 0u);
    EXPECT_FALSE(agent.Destination());
    EXPECT_EQ(agent.RemainingDistance(), 0.0f);

    // Forgetting the destination mid-walk stops it where it is.
    agent.SetDestination({3, 0, -8});
    pos = Run(agent, pos, 1.0f);
    agent.ClearDestination();
    EXPECT_EQ(agent.Velocity(), vec3(0));
    EXPECT_EQ(Run(agent, pos, 1.0f), pos);
}

TEST_F(NavAgentMotionTest, ReachesATargetAroundTheWallAndKeepsWalkingUnasked) {
    NavAgentMotion agent(mesh_);
    agent.speed = 3.5f;
    const vec3 target(5, 0, 0);
    agent.SetDestination(target); // once: nobody renews it
    float nearest = 1e9f, arrivedAt = -1, t = 0;
    vec3 pos = Run(agent, {-5, 0, 0}, 8.0f, [&](const vec3& p) {
        t += kDt;
        nearest = std::min(nearest, navtest::DistanceToWall(p));
        if (arrivedAt < 0 && glm::distance(p, target) < 0.05f) arrivedAt = t;
    });
    // About 17.5 m around the wall's end at 3.5 m/s, plus speeding up and braking.
    EXPECT_GT(arrivedAt, 4.5f);
    EXPECT_LT(arrivedAt, 6.5f);
    EXPECT_GT(nearest, 0.25f);
    EXPECT_LT(glm::distance(pos, target), 0.15f);
    EXPECT_TRUE(agent.HasArrived());
    EXPECT_EQ(agent.Velocity(), vec3(0));
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
    EXPECT_EQ(agent.PathCount(), 1u);
    // Standing at the end it stays put.
    EXPECT_EQ(Run(agent, pos, 1.0f), pos);
}

TEST_F(NavAgentMotionTest, StartsFromWhereverItsObjectIsPut) {
    NavAgentMotion agent(mesh_);
    agent.speed = 3;
    const vec3 target(-8, 0, 8);
    // Moved about before any destination: the walk starts where it was put last.
    vec3 pos = Run(agent, {4, 0, 4}, 0.5f);
    pos = vec3(-8, 0, -8);
    agent.SetDestination(target);
    vec3 next = agent.Step(pos, kDt);
    EXPECT_LT(glm::distance(next, pos), agent.speed * kDt + 1e-4f);

    // Moved mid-walk (a cut-scene puts it somewhere else): the next step starts from there.
    pos = Run(agent, next, 1.0f);
    const vec3 put(8, 0, -8);
    next = agent.Step(put, kDt);
    EXPECT_LT(glm::distance(next, put), agent.speed * kDt + 1e-4f);
    EXPECT_EQ(agent.PathCount(), 2u);
    pos = Run(agent, next, 12.0f);
    EXPECT_LT(glm::distance(pos, target), 0.15f);
}

TEST_F(NavAgentMotionTest, DisablingStopsDeadAndEnablingResumes) {
    NavAgentMotion agent(mesh_);
    const vec3 target(5, 0, 0);
    agent.SetDestination(target);
    vec3 pos = Run(agent, {-5, 0, 0}, 1.5f);
    ASSERT_GT(glm::length(agent.Velocity()), 1.0f);

    agent.SetEnabled(false);
    EXPECT_FALSE(agent.IsEnabled());
    EXPECT_EQ(agent.Velocity(), vec3(0));
    EXPECT_EQ(Run(agent, pos, 1.0f), pos);
    EXPECT_EQ(agent.Velocity(), vec3(0));
    agent.SetDestination(target); // the chase goes on renewing it meanwhile
    EXPECT_EQ(Run(agent, pos, 1.0f), pos);
    ASSERT_TRUE(agent.Destination());
    EXPECT_EQ(*agent.Destination(), target);

    // Enabled again it speeds up from rest where it stood.
    agent.SetEnabled(true);
    vec3 next = agent.Step(pos, kDt);
    EXPECT_GT(glm::distance(next, pos), 0.0f);
    EXPECT_LE(glm::distance(next, pos), agent.acceleration * kDt * kDt + 1e-5f);
    pos = Run(agent, next, 8.0f);
    EXPECT_LT(glm::distance(pos, target), 0.15f);

    // Moved while disabled, it walks on from the new place.
    agent.SetDestination({-5, 0, 0});
    pos = Run(agent, pos, 0.5f);
    agent.SetEnabled(false);
    const vec3 put(6, 0, -7);
    agent.SetEnabled(true);
    next = agent.Step(put, kDt);
    EXPECT_LT(glm::distance(next, put), agent.speed * kDt + 1e-4f);
}

TEST_F(NavAgentMotionTest, SpeedChangesTakeEffectMidPath) {
    struct Case {
        float before, after;
    };
    for (Case c : {Case{2, 5}, Case{5, 1}, Case{3, 0}}) {
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after);
        NavAgentMotion agent(mesh_);
        agent.speed = c.before;
        const vec3 target(-8, 0, 9);
        agent.SetDestination(target);
        vec3 pos = Run(agent, {-8, 0, -9}, 1.0f);
        agent.speed = c.after;
        // Lower speeds hold at once, higher ones are reached by accelerating.
        vec3 next = agent.Step(pos, kDt);
        EXPECT_LE(glm::distance(next, pos), std::max(c.before, c.after) * kDt + 1e-4f);
        if (c.after < c.before) {
            EXPECT_NEAR(glm::distance(next, pos), c.after * kDt, 1e-4f);
        }
        pos = Run(agent, next, 0.5f);
        next = agent.Step(pos, kDt);
        EXPECT_NEAR(glm::distance(next, pos), c.after * kDt, 1e-4f);
        EXPECT_NEAR(glm::length(agent.Velocity()), c.after, 1e-3f);
        if (c.after == 0) {
            EXPECT_EQ(agent.Velocity(), vec3(0));
            agent.speed = 4; // the destination is kept: given speed again it goes on
        }
        pos = Run(agent, next, 20.0f);
        EXPECT_LT(glm::distance(pos, target), 0.15f);
    }
}

TEST_F(NavAgentMotionTest, StopsWithinTheStoppingDistance) {
    struct Case {
        float stopping, acceleration;
    };
    for (Case c : {Case{0, 8}, Case{2, 8}, Case{0, 0}, Case{1.5f, 0}}) {
        SCOPED_TRACE(testing::Message() << "stop " << c.stopping << " accel " << c.acceleration);
        NavAgentMotion agent(mesh_);
        agent.stoppingDistance = c.stopping;
        agent.acceleration = c.acceleration;
        const vec3 target(7, 0, 8);
        agent.SetDestination(target);
        vec3 first = agent.Step({7, 0, -8}, kDt);
        // From rest it speeds up by the acceleration (none: full speed at once).
        const float firstSpeed = c.acceleration > 0 ? c.acceleration * kDt : agent.speed;
        EXPECT_NEAR(glm::distance(first, vec3(7, 0, -8)), firstSpeed * kDt, 1e-4f);
        vec3 pos = Run(agent, first, 8.0f);
        EXPECT_NEAR(glm::distance(pos, target), c.stopping, 0.02f);
        EXPECT_TRUE(agent.HasArrived());
        EXPECT_EQ(agent.Velocity(), vec3(0));
        EXPECT_NEAR(agent.RemainingDistance(), c.stopping, 0.02f);

        // Nudged by less than the re-path distance, the destination is still met exactly.
        const vec3 nudged = target + vec3(0.05f, 0, 0.05f);
        agent.SetDestination(nudged);
        pos = Run(agent, pos, 1.0f);
        EXPECT_NEAR(glm::distance(pos, nudged), c.stopping, 0.01f);
    }
}

TEST_F(NavAgentMotionTest, RetargetingEveryFrameMatchesAFreshPathEachFrame) {
    NavAgentMotion lazy(mesh_), fresh(mesh_);
    fresh.repathDistance = 0;
    fresh.repathInterval = 1;
    vec3 a(-6, 0, -6), b = a;
    float worst = 0;
    // The target circles the wall at 1.5 m/s, then stops.
    auto target = [](float t) {
        float angle = 0.2f * std::min(t, 8.0f);
        return vec3(8 * std::sin(angle), 0, -8 * std::cos(angle));
    };
    const int frames = 12 * 60;
    for (int i = 0; i < frames; ++i) {
        vec3 goal = target(i * kDt);
        lazy.SetDestination(goal);
        fresh.SetDestination(goal);
        a = lazy.Step(a, kDt);
        b = fresh.Step(b, kDt);
        worst = std::max(worst, glm::distance(a, b));
    }
    EXPECT_LT(worst, 0.2f);
    EXPECT_LT(glm::distance(a, target(100)), 0.02f);
    EXPECT_LT(glm::distance(b, target(100)), 0.02f);
    EXPECT_EQ(fresh.PathCount(), uint64_t(frames));
    EXPECT_LT(lazy.PathCount(), uint64_t(frames / 3));

    // The same destination every frame costs no new path at all.
    NavAgentMotion still(mesh_);
    vec3 p(-6, 0, 6);
    for (int i = 0; i < 120; ++i) {
        still.SetDestination({6, 0, 6});
        p = still.Step(p, kDt);
    }
    EXPECT_EQ(still.PathCount(), 1u);
}

TEST_F(NavAgentMotionTest, UnreachableDestinationWalksToTheClosestPointAndWaits) {
    NavAgentMotion agent(mesh_);
    agent.SetDestination({16, 0, 0}); // the island
    vec3 pos = Run(agent, {0, 0, 8}, 8.0f);
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Partial);
    EXPECT_NEAR(pos.x, 9.6f, 0.25f);
    EXPECT_NEAR(pos.z, 0.0f, 0.25f);
    EXPECT_EQ(agent.Velocity(), vec3(0));
    EXPECT_EQ(Run(agent, pos, 1.0f), pos);

    // A destination nowhere near the mesh gives no path: it stays where it is.
    NavAgentMotion lost(mesh_);
    lost.SetDestination({0, 40, 0});
    EXPECT_EQ(Run(lost, {2, 0, 2}, 1.0f), vec3(2, 0, 2));
    EXPECT_EQ(lost.PathStatus(), NavPathStatus::None);
    EXPECT_EQ(lost.Velocity(), vec3(0));
}

TEST_F(NavAgentMotionTest, StaysOnTheSurfaceUpTheRamp) {
    NavAgentMotion agent(mesh_);
    const vec3 target(1, 1, 17);
    agent.SetDestination(target);
    // Placed a metre above the floor: the first step puts it on the floor.
    vec3 pos = agent.Step({3, 1, 8}, kDt);
    EXPECT_NEAR(pos.y, 0.0f, 0.15f);
    float worst = 0;
    pos = Run(agent, pos, 6.0f, [&](const vec3& p) {
        auto surface = mesh_->ClosestPoint(p, {0.05f, 2.0f, 0.05f});
        ASSERT_TRUE(surface);
        worst = std::max(worst, std::abs(surface->y - p.y));
    });
    EXPECT_LT(worst, 0.02f);
    EXPECT_LT(Flat(pos, target), 0.05f);
    EXPECT_NEAR(pos.y, 1.0f, 0.15f);
}

TEST_F(NavAgentMotionTest, HeadingTurnsAtTheAngularSpeed) {
    NavAgentMotion agent(mesh_);
    agent.angularSpeed = 90;
    agent.SetYaw(0);                   // facing +Z
    agent.SetDestination({-8, 0, -8}); // straight along -X: a heading of 270
    vec3 pos(4, 0, -8);
    float previous = agent.Yaw();
    for (int i = 0; i < 30; ++i) {
        pos = agent.Step(pos, kDt);
        float turned = std::abs(eng::WrapAngle180(agent.Yaw() - previous));
        EXPECT_LE(turned, 90 * kDt + 1e-3f);
        previous = agent.Yaw();
    }
    EXPECT_NEAR(agent.Yaw(), 360 - 45, 0.5f); // half a second in
    Run(agent, pos, 1.0f);
    EXPECT_NEAR(agent.Yaw(), 270, 0.01f);
    vec3 forward = agent.Rotation() * vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, -1, 1e-4f);
}

TEST_F(NavAgentMotionTest, RebuiltMeshIsPathedAgain) {
    NavMesh local;
    ASSERT_TRUE(local.Build(navtest::TestLevel()));
    NavAgentMotion agent(&local);
    agent.SetDestination({5, 0, 0});
    vec3 pos = Run(agent, {-5, 0, 0}, 0.5f);
    EXPECT_EQ(agent.PathCount(), 1u);
    // The wall moves out of the way: the next step takes the new mesh's shorter way.
    ASSERT_TRUE(local.Build(navtest::TestLevel(8.0f)));
    pos = agent.Step(pos, kDt);
    EXPECT_EQ(agent.PathCount(), 2u);
    EXPECT_EQ(agent.PathCorners().size(), 1u);
}

} // namespace
