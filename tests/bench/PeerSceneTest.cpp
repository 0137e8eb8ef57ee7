// The peer scene at small counts: its generator against the scene page's check values, its
// parameters, and the counters that do not depend on the physics engine, each worked out here from the
// layout alone and compared with what the running scene counted.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/peer/PeerLayout.h"
#include "bench/peer/PeerParams.h"
#include "bench/peer/PeerScene.h"
#include "platform/runtime/Log.h"

using namespace peer;

namespace {

PeerParams Small() {
    PeerParams p;
    p.scripted = 40;
    p.timers = 45;
    p.triggers = 12;
    p.triggersOnPath = 4;
    p.rigid = 4;
    p.agents = 3;
    p.rays = 20;
    return p;
}

// Frames a patroller spends on each leg: it covers `speed / 60` metres a frame and snaps onto the
// end in the frame that would reach or pass it.
long long ExpectedFlips(const PeerLayout::Patrol& m, int frames) {
    const double step = double(m.speed) / 60.0;
    const double legs = std::ceil(glm::distance(glm::dvec3(m.a), glm::dvec3(m.b)) / step);
    return static_cast<long long>(frames / legs);
}

// Timer i of n first wakes 0.5 i / n seconds in (the first frame at or after it, frame 1 at the
// earliest), then flips every 30 frames.
long long ExpectedToggles(int n, int frames) {
    long long total = 0;
    for (int i = 0; i < n; ++i) {
        const int firstFrame = std::max(1, (30 * i + n - 1) / n);
        if (frames >= firstFrame) total += (frames - firstFrame) / 30;
    }
    return total;
}

} // namespace

TEST(PeerLayoutTest, GeneratorGivesTheScenePagesFirstPatroller) {
    PeerLayout l = PeerLayout::Draw(PeerParams{});
    ASSERT_EQ(l.patrollers.size(), 2000u);
    const PeerLayout::Patrol& m = l.patrollers[0];
    EXPECT_EQ(m.room, 3);
    EXPECT_NEAR(m.a.x, 3.438515f, 1e-5f);
    EXPECT_NEAR(m.a.z, 16.399685f, 1e-5f);
    EXPECT_NEAR(m.b.x, 1.854148f, 1e-5f);
    EXPECT_NEAR(m.b.z, 15.132596f, 1e-5f);
    EXPECT_NEAR(m.speed, 1.2345f, 1e-5f);
    EXPECT_FLOAT_EQ(m.a.y, 0.5f);
}

TEST(PeerLayoutTest, EverythingLandsWhereTheScenePageSays) {
    PeerParams p = Small();
    PeerLayout l = PeerLayout::Draw(p);
    EXPECT_EQ(l.level.size(), 19u);
    ASSERT_EQ(l.triggers.size(), size_t(p.triggers));
    // On the loop, evenly: 5, 15, 25 and 35 m along it for four.
    const eng::vec3 onLoop[] = {{10, 1.1f, 5}, {15, 1.1f, 10}, {10, 1.1f, 15}, {5, 1.1f, 10}};
    for (int i = 0; i < p.triggersOnPath; ++i) {
        EXPECT_EQ(l.triggers[i].room, -1);
        EXPECT_NEAR(glm::distance(l.triggers[i].position, onLoop[i]), 0, 1e-4f) << "trigger " << i;
    }
    auto inRoom = [](int room, const eng::vec3& at, float margin) {
        const float ox = 10.0f * (room % 3), oz = 10.0f * (room / 3);
        return room >= 0 && room < 6 && at.x >= ox + margin && at.x <= ox + 10 - margin &&
               at.z >= oz + margin && at.z <= oz + 10 - margin;
    };
    for (size_t i = size_t(p.triggersOnPath); i < l.triggers.size(); ++i)
        EXPECT_TRUE(inRoom(l.triggers[i].room, l.triggers[i].position, 1)) << "trigger " << i;
    for (const PeerLayout::Patrol& m : l.patrollers) {
        EXPECT_TRUE(inRoom(m.room, m.a, 1) && inRoom(m.room, m.b, 1));
        EXPECT_TRUE(m.speed >= 0.5f && m.speed < 2.0f);
    }
    for (const PeerLayout::Drop& d : l.rigid) {
        EXPECT_TRUE(inRoom(d.room, d.position, 1));
        EXPECT_TRUE(d.position.y >= 2 && d.position.y < 5);
    }
    for (const PeerLayout::Spot& a : l.agents)
        EXPECT_TRUE(inRoom(a.room, a.position, 1.5f));
}

TEST(PeerParamsTest, ReadsKeysAndRefusesWhatItDoesNotKnow) {
    PeerParams p;
    std::string error;
    ASSERT_TRUE(
        p.Parse({"--n_scripted=7", "--n_rays=0", "--seed=4294967295", "--dump-layout=out.json"}, error))
        << error;
    EXPECT_EQ(p.scripted, 7);
    EXPECT_EQ(p.rays, 0);
    EXPECT_EQ(p.seed, 4294967295u);
    EXPECT_EQ(p.dumpLayout, "out.json");
    EXPECT_EQ(p.timers, 2000);

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case bad[] = {
        {{"--n_scripts=5"}, "unknown parameter --n_scripts"},
        {{"--frames=-1"}, "--frames=-1: expected a whole number"},
        {{"--frames=12x"}, "--frames=12x: expected a whole number"},
        {{"--frames="}, "--frames=: expected a whole number"},
        {{"--seed=4294967296"}, "--seed=4294967296: expected a whole number"},
        {{"frames=10"}, "is not of the form --key=value"},
        {{"--n_triggers=3", "--n_triggers_on_path=4"}, "--n_triggers_on_path=4 is more than --n_triggers=3"},
    };
    for (const Case& c : bad) {
        PeerParams q;
        error.clear();
        EXPECT_FALSE(q.Parse(c.args, error)) << c.args[0];
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

class PeerSceneTest : public ::testing::Test {
  protected:
    void SetUp() override { eng::Log::SetEcho(false); }
    void TearDown() override { eng::Log::SetEcho(true); }
};

TEST_F(PeerSceneTest, CountersMatchWhatTheLayoutImplies) {
    const PeerParams p = Small();
    PeerScene scene(p);
    ASSERT_TRUE(scene.Nav().IsReady());
    const int frames = 300;
    for (int i = 0; i < frames; ++i)
        scene.Tick();
    const PeerStats s = scene.Stats();

    long long flips = 0;
    for (const PeerLayout::Patrol& m : scene.Layout().patrollers)
        flips += ExpectedFlips(m, frames);
    EXPECT_GT(flips, 0);
    EXPECT_EQ(s.moverFlips, flips);
    EXPECT_EQ(s.timerToggles, ExpectedToggles(p.timers, frames));
    EXPECT_EQ(s.rays, static_cast<long long>(frames) * p.rays);
    // Rays pitched 0.5 and 0.25 rad down from the head meet the floor within their 15 m.
    EXPECT_GE(s.rayHits, s.rays * 2 / 5);
    EXPECT_LE(s.rayHits, s.rays);
    EXPECT_EQ(s.navQueries, static_cast<long long>(frames) * p.agents);
    EXPECT_GE(s.navAveragePoints, 2.0);
    EXPECT_EQ(s.rigidCount, p.rigid);
}

TEST_F(PeerSceneTest, PlayerWalksTheLoopThroughItsTriggers) {
    // Only the loop's triggers, at 5, 15, 25 and 35 m along it, and nothing else that could enter them.
    PeerParams p;
    p.scripted = p.timers = p.rigid = p.agents = p.rays = 0;
    p.triggers = p.triggersOnPath = 4;
    PeerScene scene(p);
    // Past the first trigger; round the first corner; past the second trigger; round the second corner.
    const struct {
        int frame, enters, exits;
    } checks[] = {{160, 1, 1}, {240, 1, 1}, {400, 2, 2}, {440, 2, 2}};
    // Nothing is in the way, so the walk is the plain one: 0.05 m a frame towards the next corner,
    // taking the one after once within 0.3 m.
    eng::vec3 walker = PeerLayout::kLoop[0];
    int corner = 1;
    int frame = 0;
    for (const auto& c : checks) {
        for (; frame < c.frame; ++frame) {
            scene.Tick();
            eng::vec3 to = PeerLayout::kLoop[corner] - walker;
            if (glm::length(to) < 0.3f) {
                corner = (corner + 1) % PeerLayout::kCorners;
                to = PeerLayout::kLoop[corner] - walker;
            }
            walker += glm::normalize(to) * 0.05f;
        }
        const PeerStats s = scene.Stats();
        const eng::vec3 at = s.playerPosition;
        EXPECT_LT(glm::distance(eng::vec3(at.x, 0, at.z), walker), 0.05f)
            << "frame " << c.frame << " at " << at.x << ", " << at.z << ", not " << walker.x << ", "
            << walker.z;
        EXPECT_NEAR(at.y, 0, 0.01f) << "frame " << c.frame;
        EXPECT_EQ(s.triggerEnters, c.enters) << "frame " << c.frame;
        EXPECT_EQ(s.triggerExits, c.exits) << "frame " << c.frame;
        EXPECT_EQ(s.playerLaps, 0);
    }
}
