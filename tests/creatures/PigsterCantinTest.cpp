// The canteen pig: its circuit, its kill and its freeze.
#include "creatures/PigsterCantin.h"
#include "tests/creatures/CreatureFixture.h"

namespace creaturetest {
namespace {

// Builds a canteen pig with its path and keeps pointers to the parts the tests read; each MakePig
// call points them at the newest pig.
class PigsterCantinTest : public CreatureFixture {
  protected:
    // A pig at `at` over a path with the given waypoints (the path may be left out).
    PigsterCantin& MakePig(const vec3& at, const std::vector<vec3>& waypoints, bool withPath = true,
                           int index = 0) {
        // Stays null when the path is left out, and the waypoints are then ignored.
        eng::SceneObject* pathObject = nullptr;
        if (withPath) {
            pathObject = &Object("Path");
            // Waypoints become children in list order, which is the order indexPath counts in.
            for (size_t i = 0; i < waypoints.size(); ++i)
                Object("Waypoint" + std::to_string(i), pathObject).GetTransform().SetPosition(waypoints[i]);
        }
        auto& o = world->CreateObject("Pig");
        // Kept off until the path, speeds and start index are set, so the pig does not run on
        // half-filled fields.
        o.SetActive(false);
        o.GetTransform().SetPosition(at);
        animator = &TriggerAnimator(o);
        sound = &o.AddComponent<eng::AudioSource>();
        sound->clip = Clip("pig");
        cameraAttack = &Object("PigCamera", nullptr, false);
        freezeFx = &Object("Freeze", nullptr, false);
        auto& p = o.AddComponent<PigsterCantin>();
        p.path = pathObject;
        p.ani = eng::AnimatorRef(animator);
        p.cameraAttack = cameraAttack;
        p.audioPig = sound;
        p.freeze = freezeFx;
        p.speedMove = 3;
        p.SpeedRotate = 6;
        p.indexPath = index;
        o.SetActive(true);
        world->Tick();
        return p;
    }
    eng::Animator* animator = nullptr;
    eng::AudioSource* sound = nullptr;
    eng::SceneObject* cameraAttack = nullptr;
    eng::SceneObject* freezeFx = nullptr;
};

// Waypoints at other heights: the pig keeps its own height, stays upright and loops the circuit.
TEST_F(PigsterCantinTest, WalksTheCircuitInALoopAtItsOwnHeight) {
    // The waypoints lie at heights 3, -2 and 0 while the pig stands at 0.5, so a pig that aimed at
    // their height would rise, sink or tilt.
    auto& pig = MakePig(vec3(0, 0.5f, 0), {{0, 3, 4}, {4, -2, 4}, {4, 0, 0}});
    world->Tick();
    EXPECT_EQ(animator->CurrentState(), "Walk");
    EXPECT_EQ(pig.indexPath, 0);
    RunFor(1);
    EXPECT_NEAR(pig.GetTransform().Position().z, 3, 0.1) << "3 units a second";
    EXPECT_EQ(pig.indexPath, 0);
    RunFor(0.5f);
    // The first leg is 4 units, about 1.33 s at speed 3, so by 1.5 s the pig is on its way to the
    // second waypoint.
    EXPECT_EQ(pig.indexPath, 1);
    EXPECT_FLOAT_EQ(pig.target.x, 4);
    // The index must be seen at 2 before a 0 counts as a wrap; a pig that merely turned back from
    // 1 to 0 would not pass.
    bool sawLast = false, wrapped = false;
    for (int i = 0; i < 600; ++i) {
        world->Tick();
        // Height and tilt are checked on every tick, so a brief dip at a corner is caught too.
        EXPECT_NEAR(pig.GetTransform().Position().y, 0.5f, 1e-5);
        EXPECT_NEAR(pig.GetTransform().Forward().y, 0, 1e-4);
        if (pig.indexPath == 2) sawLast = true;
        if (sawLast && pig.indexPath == 0) wrapped = true;
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(PigsterCantinTest, ShortOrBadPathsLeaveThePigStandingWithoutACrash) {
    // endsAt and logged are the expected results; the other fields are handed to MakePig.
    struct Case {
        const char* name;
        std::vector<vec3> waypoints;
        bool withPath;
        int index;
        vec3 endsAt;
        bool logged;
    };
    const Case cases[] = {
        {"single waypoint: walks there and stays", {{2, 0, 2}}, true, 0, {2, 0, 2}, false},
        {"no waypoints", {}, true, 0, {0, 0, 0}, true},
        {"no path", {}, false, 0, {0, 0, 0}, true},
        {"index past the children", {{2, 0, 2}, {4, 0, 4}}, true, 5, {0, 0, 0}, true},
        {"negative index", {{2, 0, 2}}, true, -1, {0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewCaseScene();
        // Errors from the previous case would otherwise count towards this one.
        eng::Log::ClearRecent();
        auto& pig = MakePig(vec3(0), c.waypoints, c.withPath, c.index);
        // The waypoint at (2, 0, 2) is about 2.8 units away, under 1 s at speed 3, so the rest of
        // the 4 s shows that the pig stays there.
        RunFor(4);
        vec3 p = pig.GetTransform().Position();
        // A waypoint counts as reached within kReachDistance, so the pig need not stand exactly on
        // it.
        EXPECT_NEAR(eng::FlatDistance(p, c.endsAt), 0, PigsterCantin::kReachDistance);
        EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "PigsterCantin") > 0, c.logged);
        // With a single waypoint the next index wraps back to 0. The bad cases are left out
        // because some of them start at 5 or -1.
        if (!c.logged) EXPECT_EQ(pig.indexPath, 0);
    }
}

TEST_F(PigsterCantinTest, ContactKillsOnlyAnUnfrozenPigWhileInPlay) {
    // The standard cases, and a frozen pig touched by the player in play, which does not kill.
    std::vector<ContactCase> cases = testkit::StandardContactCases();
    cases.push_back({"frozen pig", true, true, false, false});
    RunContactCases<PigsterCantin>(
        cases, vec3(0, 0, 6), 4,
        [&](size_t i) -> PigsterCantin& {
            auto& pig = MakePig(vec3(0, 0, 6), {{0, 0, 9}, {3, 0, 9}});
            // The builder is given only the case's index, so the frozen case must stay last in the
            // list.
            if (i + 1 == cases.size()) pig.EventFreeze();
            return pig;
        },
        [&](const ContactCase& c, PigsterCantin& pig) {
            EXPECT_EQ(pig.IsKilling(), c.kills);
            EXPECT_EQ(cameraAttack->ActiveSelf(), c.kills);
            if (c.kills) EXPECT_FALSE(game->isGamePlay);
        });
}

// From the contact on: the circuit stops at once, the bite and its sound come at 1 s, the camera
// shake at 1.3 s and the lose panel at 3.3 s. Each moment is bracketed by 0.05 s on either side.
TEST_F(PigsterCantinTest, KillTimeline) {
    auto& pig = MakePig(vec3(0, 0, 6), {{0, 0, 9}, {3, 0, 9}});
    // Lets the pig start walking, so that standing still after the contact means something.
    RunFor(0.2f);
    double t0 = Now();
    pig.OnTriggerEnter(*cc);
    vec3 stoppedAt = pig.GetTransform().Position();
    EXPECT_FALSE(panelGamePlay->ActiveSelf());
    EXPECT_TRUE(cameraAttack->ActiveSelf());
    EXPECT_FALSE(game->isGamePlay);
    world->Tick();
    EXPECT_EQ(animator->CurrentState(), "Idle");

    // Freezing during the kill must not cancel the lose panel.
    pig.EventFreeze();
    // The freeze is refused outright once a kill has begun, so its flag stays false and the kill
    // sequence runs on.
    EXPECT_FALSE(pig.isFreeze);

    RunUntil(t0, 0.95);
    EXPECT_NE(animator->CurrentState(), "Kill");
    EXPECT_FALSE(sound->IsPlaying());
    RunUntil(t0, 1.05);
    EXPECT_EQ(animator->CurrentState(), "Kill");
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(CameraShake::ins->ShakingCount(), 0);
    RunUntil(t0, 1.35);
    EXPECT_EQ(CameraShake::ins->ShakingCount(), 1);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    // The shake starts at 1.3 s and lasts 0.1 s, so it is over by 1.4 s.
    RunUntil(t0, 1.45);
    EXPECT_EQ(CameraShake::ins->ShakingCount(), 0) << "a 0.1 s shake";

    RunUntil(t0, 3.25);
    EXPECT_FALSE(panelLose->ActiveSelf());
    RunUntil(t0, 3.35);
    EXPECT_TRUE(panelLose->ActiveSelf());
    EXPECT_EQ(audio->audioSoundFx->clip, Clip("Lose"));
    EXPECT_NEAR(glm::length(pig.GetTransform().Position() - stoppedAt), 0, 1e-5) << "the circuit stops";
}

TEST_F(PigsterCantinTest, FreezeStopsThePigForGood) {
    // The first waypoint is 6 units off, 2 s at speed 3, so after 0.5 s the pig is frozen in the
    // middle of a leg.
    auto& pig = MakePig(vec3(0, 0, 6), {{0, 0, 12}, {3, 0, 12}});
    RunFor(0.5f);
    pig.EventFreeze();
    vec3 at = pig.GetTransform().Position();
    EXPECT_TRUE(pig.isFreeze);
    EXPECT_TRUE(freezeFx->ActiveSelf());
    RunFor(2);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_NEAR(glm::length(pig.GetTransform().Position() - at), 0, 1e-5);
    pig.OnTriggerEnter(*cc);
    // A kill would open the lose panel 3.3 s after the touch, so 4 s is long enough to rule it
    // out.
    RunFor(4);
    EXPECT_TRUE(game->isGamePlay);
    EXPECT_FALSE(panelLose->ActiveSelf());
}

} // namespace
} // namespace creaturetest
