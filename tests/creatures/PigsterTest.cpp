// The chase pig: its patrol, its greeting, the glass run, the chase on its agent and the kill.
#include "creatures/ControlPigster.h"
#include "platform/content/Template.h"
#include "tests/creatures/CreatureFixture.h"

namespace creaturetest {
namespace {

// Holds the rig that BuildPig returns and reads the pig through it, so the helpers follow the
// newest pig after each rebuild. MakePig must run before any of them, since they dereference the
// rig's pointers unchecked.
class PigsterTest : public CreatureFixture {
  protected:
    PigRig& MakePig(const PigLayout& layout = {}) {
        // Registers the clip for the breaking glass under its sound type; the glass run test later
        // expects it as the current cue.
        audio->allSounds.push_back({TypeSound::KinhTuongVo, Clip("KinhTuongVo")});
        rig = BuildPig(*world, layout, &camera->Object());
        world->Tick();
        return rig;
    }
    ControlPigster& Pig() { return *rig.pig; }
    vec3 PigAt() const { return rig.pig->GetTransform().Position(); }
    std::string State() const { return rig.animator->CurrentState(); }
    // Ticks until `done` holds, at most `seconds` of game time; false if it never did.
    bool TickUntil(const std::function<bool()>& done, float seconds) {
        // The limit is game time, which moves only with the ticks below, so a slow machine does
        // not shorten the wait.
        double end = Now() + seconds;
        while (Now() < end) {
            if (done()) return true;
            world->Tick();
        }
        // Asks once more after the last tick, so a condition met on the final frame still counts.
        return done();
    }
    // Both conditions are needed: a pig still running in is already within reach of the point
    // before it settles to Idle, and an Idle pig may be standing elsewhere.
    bool ArrivedBehindTheGlass() {
        return State() == "Idle" && eng::FlatDistance(PigAt(), rig.posRunKinhVo2->GetTransform().Position()) <
                                        ControlPigster::kReachDistance;
    }
    PigRig rig;
};

// Follows one full round of the patrol through isMoveFirt, which is true while the pig heads for
// posStart and flips when it arrives at either point.
TEST_F(PigsterTest, PatrolsBetweenItsPointsAtItsOwnHeightAfterAWait) {
    PigLayout layout;
    layout.at = vec3(0, 0.5f, 8);
    layout.start = vec3(-4, 3, 8);
    layout.end = vec3(4, -2, 8);
    MakePig(layout);
    // Checks 0.1 s before and 0.1 s after the end of the wait, so a wait that is too short or too
    // long shows.
    RunFor(ControlPigster::kPatrolWait - 0.1f);
    EXPECT_NEAR(glm::length(PigAt() - layout.at), 0, 1e-5) << "stands for the first 2 s";
    EXPECT_NE(State(), "Walk");
    RunFor(0.2f);
    EXPECT_EQ(State(), "Walk");
    EXPECT_LT(PigAt().x, 0) << "the first point is posStart";

    ASSERT_TRUE(TickUntil([&] { return !Pig().isMoveFirt; }, 3));
    // TickUntil returns on the frame where the flag flips, so the pig is still within reach of the
    // point it has just arrived at.
    EXPECT_NEAR(eng::FlatDistance(PigAt(), layout.start), 0, ControlPigster::kReachDistance);
    EXPECT_FLOAT_EQ(Pig().target.x, layout.end.x);
    ASSERT_TRUE(TickUntil([&] { return Pig().isMoveFirt; }, 4));
    EXPECT_NEAR(eng::FlatDistance(PigAt(), layout.end), 0, ControlPigster::kReachDistance);
    // The patrol points lie at heights 3 and -2, yet the pig must stay at its own 0.5 and upright.
    EXPECT_NEAR(PigAt().y, 0.5f, 1e-5);
    EXPECT_NEAR(Pig().GetTransform().Forward().y, 0, 1e-4);
}

// A touch on patrol leads to a turn, a wait of kPatrolWait and then the same walk again. The pig
// must not move during the first two, and its patrol target must survive them.
TEST_F(PigsterTest, AGreetingTurnsToThePlayerThenWalksOnToTheSamePoint) {
    MakePig();
    // Ends 0.3 s into the walk towards posStart, so the touch interrupts a moving pig.
    RunFor(ControlPigster::kPatrolWait + 0.3f);
    ASSERT_TRUE(Pig().isMoveFirt);
    double t0 = Now();
    Pig().OnTriggerEnter(*cc);
    vec3 stoppedAt = PigAt();
    EXPECT_TRUE(Pig().isHello);

    // Touching again during the turn or the wait after it changes nothing.
    RunUntil(t0, 0.5);
    Pig().OnTriggerEnter(*cc);
    RunUntil(t0, ControlPigster::kHelloTurnSeconds + 0.05);
    EXPECT_EQ(State(), "Hello");
    // The player stands at x = z = 0, so the flat direction to him is the pig's own position
    // negated.
    vec3 toPlayer = glm::normalize(vec3(-stoppedAt.x, 0, -stoppedAt.z));
    // A dot product above 0.999 means within about 2.6 degrees of the player.
    EXPECT_GT(glm::dot(Pig().GetTransform().Forward(), toPlayer), 0.999f);
    RunUntil(t0, 2);
    Pig().OnTriggerEnter(*cc);
    RunUntil(t0, ControlPigster::kHelloTurnSeconds + ControlPigster::kPatrolWait - 0.05);
    EXPECT_NEAR(glm::length(PigAt() - stoppedAt), 0, 1e-5);
    EXPECT_TRUE(Pig().isHello);

    // Had the touch at 0.5 s or the one at 2 s restarted the greeting, it would end at least 0.5 s
    // late and still be going on at this check, 0.3 s after its proper end.
    RunUntil(t0, ControlPigster::kHelloTurnSeconds + ControlPigster::kPatrolWait + 0.3);
    EXPECT_FALSE(Pig().isHello);
    EXPECT_EQ(State(), "Walk");
    // The greeting must not flip the flag, or the pig would turn round for posEnd.
    EXPECT_TRUE(Pig().isMoveFirt);
    EXPECT_LT(PigAt().x, stoppedAt.x) << "on towards posStart";
    EXPECT_TRUE(game->isGamePlay);
}

// Takes the pig through its hostile stages in order: the run to the glass, the break, the stop
// behind it, the pause, and the chase by the agent.
TEST_F(PigsterTest, TheGlassRunBreaksTheGlassThenTheChaseFollowsThePlayer) {
    MakePig();
    // Still inside the 2 s patrol wait, so the break call has to take over from a patrol that has
    // not begun to walk.
    RunFor(1);
    Pig().EventBreakGlass();
    EXPECT_TRUE(Pig().isTargetPlayer);
    // The flag is set by the call itself, but the animator shows "Run" only after a tick.
    world->Tick();
    EXPECT_EQ(State(), "Run");
    EXPECT_TRUE(rig.runLoop->IsPlaying());
    EXPECT_TRUE(rig.runLoop->loop);
    EXPECT_EQ(rig.runLoop->clip, Clip("pigRun"));
    for (auto* shard : rig.shards)
        EXPECT_TRUE(shard->isKinematic);

    // Stops on the very frame of the break, while the shake is running and the shards have barely
    // moved.
    ASSERT_TRUE(TickUntil([&] { return Pig().IsGlassBroken(); }, 3));
    EXPECT_NEAR(eng::FlatDistance(PigAt(), rig.posRunKinhVo1->GetTransform().Position()), 0,
                ControlPigster::kReachDistance);
    EXPECT_EQ(Cue(), "KinhTuongVo");
    EXPECT_EQ(CameraShake::ins->ShakingCount(), 1);
    // Each shard flies along its own forward axis, so shards facing apart fly apart.
    for (auto* shard : rig.shards) {
        // A kinematic body does not respond to impulses, so the shards have to be released for the
        // push to move them.
        EXPECT_FALSE(shard->isKinematic);
        vec3 v = shard->Velocity();
        EXPECT_NEAR(glm::length(v), ControlPigster::kShardImpulse, 1);
        EXPECT_GT(glm::dot(glm::normalize(v), shard->GetTransform().Forward()), 0.99f);
    }
    // At speeds near 50, a dot product below half of 50 * 50, which is 1250, means the two shards
    // fly more than 60 degrees apart.
    EXPECT_LT(glm::dot(rig.shards[0]->Velocity(), rig.shards[2]->Velocity()), 0.5f * 50 * 50);

    ASSERT_TRUE(TickUntil([&] { return ArrivedBehindTheGlass(); }, 2));
    EXPECT_FALSE(rig.runLoop->IsPlaying());
    vec3 behind = PigAt();
    double t0 = Now();
    RunUntil(t0, ControlPigster::kChasePause - 0.1);
    EXPECT_NEAR(glm::length(PigAt() - behind), 0, 1e-4) << "stands behind the glass";
    // The glass run does not go through the agent; it gets its first destination only when the
    // pause is over.
    EXPECT_FALSE(rig.agent->Destination().has_value());
    RunUntil(t0, ControlPigster::kChasePause + 0.1);
    EXPECT_EQ(State(), "Run");
    EXPECT_TRUE(rig.runLoop->IsPlaying());
    ASSERT_TRUE(rig.agent->Destination().has_value());
    EXPECT_NEAR(glm::length(*rig.agent->Destination() - BodyPosition()), 0, 1e-4);
}

// With both run points in one place the pig ends its run without the break, so the shards, the
// flag and the cue stay as they were. The chase must still start after the usual pause.
TEST_F(PigsterTest, RunPointsInOnePlaceEndTheRunWithoutBreakingTheGlass) {
    PigLayout layout;
    layout.behind = layout.glass;
    MakePig(layout);
    Pig().EventBreakGlass();
    ASSERT_TRUE(TickUntil([&] { return ArrivedBehindTheGlass(); }, 3));
    EXPECT_FALSE(Pig().IsGlassBroken());
    for (auto* shard : rig.shards)
        EXPECT_TRUE(shard->isKinematic);
    EXPECT_NE(Cue(), "KinhTuongVo");
    RunFor(ControlPigster::kChasePause + 0.1f);
    EXPECT_TRUE(rig.agent->Destination().has_value());
}

// Touches a pig once in each stage. On patrol that is a greeting; from the break call on it is a
// kill, whose timeline is then followed to the lose panel.
TEST_F(PigsterTest, AContactKillsOnlyOnceThePigIsHostileOnItsTimeline) {
    enum class Stage { Patrol, GlassRun, Pause, Chase };
    struct Case {
        const char* name;
        Stage stage;
        bool kills;
        // Expected both at the touch and at the end of the timeline, so a kill before the glass
        // must also stop the glass from breaking later.
        bool glassBroken;
    };
    const Case cases[] = {
        {"patrol: a greeting", Stage::Patrol, false, false},
        {"glass run before the glass: kills, the glass stays whole", Stage::GlassRun, true, false},
        {"pause behind the broken glass", Stage::Pause, true, true},
        {"chase", Stage::Chase, true, true},
    };
    PigLayout layout;
    // Far from the player, so the chase is still under way when the test touches.
    layout.glass = vec3(6, 0, 6);
    layout.behind = vec3(8, 0, 8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewCaseScene();
        // The footsteps are made to play, so that their silence after a kill shows the kill
        // stopped them.
        footsteps->SetClip(Clip("footStep"));
        footsteps->Play();
        MakePig(layout);
        // Runs past the patrol wait in every case, so the break call finds the pig already
        // walking.
        RunFor(ControlPigster::kPatrolWait + 0.5f);
        if (c.stage != Stage::Patrol) {
            Pig().EventBreakGlass();
            // A single frame is enough to start the run while the pig is still well short of the
            // glass.
            world->Tick();
        }
        if (c.stage == Stage::Pause || c.stage == Stage::Chase) {
            ASSERT_TRUE(TickUntil([&] { return ArrivedBehindTheGlass(); }, 5));
            // The 1 s has to stay below kChasePause, or the pause case would really be testing the
            // chase.
            RunFor(c.stage == Stage::Pause ? 1.0f : ControlPigster::kChasePause + 0.1f);
        }
        // Makes sure that the pig has not already caught the player on its own, which would make
        // the touch below meaningless.
        ASSERT_FALSE(Pig().IsKilling());

        double t0 = Now();
        Pig().OnTriggerEnter(*cc);
        EXPECT_EQ(Pig().IsKilling(), c.kills);
        EXPECT_EQ(Pig().IsGlassBroken(), c.glassBroken);
        EXPECT_EQ(camera->Object().ActiveSelf(), !c.kills);
        EXPECT_EQ(rig.cameraAttack->ActiveSelf(), c.kills);
        EXPECT_EQ(game->isGamePlay, !c.kills);
        if (!c.kills) {
            EXPECT_TRUE(Pig().isHello);
            // A kill would show the lose panel at 3.3 s, so 4 s rules out a late one after a
            // greeting.
            RunFor(4);
            EXPECT_FALSE(panelLose->ActiveSelf());
            continue;
        }
        EXPECT_FALSE(rig.runLoop->IsPlaying());
        EXPECT_FALSE(footsteps->IsPlaying());
        // A second touch, or the cut-scene's break call arriving now, changes nothing.
        Pig().OnTriggerEnter(*cc);
        Pig().EventBreakGlass();
        world->Tick();
        EXPECT_EQ(State(), "Idle");

        RunUntil(t0, 0.95);
        EXPECT_NE(State(), "Kill");
        // Here the bite animation comes first, at 1 s; the voice and the shake follow together at
        // 1.3 s, and the lose panel 2 s after them.
        RunUntil(t0, 1.05);
        EXPECT_EQ(State(), "Kill");
        EXPECT_FALSE(rig.voice->IsPlaying());
        EXPECT_EQ(CameraShake::ins->ShakingCount(), 0);
        RunUntil(t0, 1.35);
        EXPECT_TRUE(rig.voice->IsPlaying());
        EXPECT_EQ(rig.voice->clip, Clip("pigBite"));
        EXPECT_FALSE(rig.voice->loop);
        EXPECT_EQ(CameraShake::ins->ShakingCount(), 1);
        EXPECT_EQ(State(), "Idle");
        RunUntil(t0, 3.25);
        EXPECT_FALSE(panelLose->ActiveSelf());
        RunUntil(t0, 3.35);
        EXPECT_TRUE(panelLose->ActiveSelf());
        EXPECT_EQ(Cue(), "Lose");
        EXPECT_EQ(Pig().IsGlassBroken(), c.glassBroken) << "the glass never breaks after the kill";
    }
}

TEST_F(PigsterTest, AHostilePigKillsOnlyThePlayerWhileTheChapterIsPlayed) {
    RunContactCases<ControlPigster>(
        testkit::StandardContactCases(), vec3(0, 0, 8), 4,
        [&](size_t) -> ControlPigster& {
            MakePig();
            // Without the break call the pig would be on patrol, and a touch by the player would
            // only be greeted.
            Pig().EventBreakGlass();
            return Pig();
        },
        [&](const ContactCase& c, ControlPigster& pig) {
            EXPECT_EQ(pig.IsKilling(), c.kills);
            EXPECT_EQ(rig.cameraAttack->ActiveSelf(), c.kills);
        });
}

// The whole chase on the navigation mesh: the agent reaches the player and the trigger volume kills.
TEST_F(PigsterTest, TheChasingPigCatchesAPlayerWhoStandsStill) {
    // The run ends 5 units from the player at the origin, so the agent still has ground to cover
    // after the pause.
    PigLayout layout;
    layout.glass = vec3(0, 0, 6);
    layout.behind = vec3(0, 0, 5);
    MakePig(layout);
    Pig().EventBreakGlass();
    // The test does not call OnTriggerEnter itself, so the kill has to come from the pig's trigger
    // volume meeting the player.
    ASSERT_TRUE(TickUntil([&] { return Pig().IsKilling(); }, 10));
    EXPECT_FALSE(game->isGamePlay);
    EXPECT_LT(eng::FlatDistance(PigAt(), BodyPosition()), 2.0f);
    // Longer than the 3.3 s from contact to lose panel.
    RunFor(3.5f);
    EXPECT_TRUE(panelLose->ActiveSelf());
}

// Takes away one point per case. A missing patrol point leaves the glass run intact, while a
// missing run point skips the break; in either case the pig still ends up hunting the player.
TEST_F(PigsterTest, MissingPointsAreLoggedAndLeaveNoCrash) {
    struct Case {
        const char* name;
        bool dropStart, dropFront, dropBehind;
        bool breaks;
    };
    const Case cases[] = {
        {"no posStart: stands, the glass run still works", true, false, false, true},
        {"no glass front point", false, true, false, false},
        {"no point behind the glass", false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewCaseScene();
        eng::Log::ClearRecent();
        // Built without MakePig, whose closing tick would let the pig run a frame with its points
        // still in place before they are taken away below.
        rig = BuildPig(*world, {}, &camera->Object());
        if (c.dropStart) Pig().posStart = nullptr;
        if (c.dropFront) Pig().posRunKinhVo1 = nullptr;
        if (c.dropBehind) Pig().posRunKinhVo2 = nullptr;
        RunFor(ControlPigster::kPatrolWait + 0.5f);
        Pig().EventBreakGlass();
        RunFor(ControlPigster::kChasePause + 0.5f);
        EXPECT_GE(eng::Log::Count(eng::LogLevel::Error, "ControlPigster"), 1);
        EXPECT_EQ(Pig().IsGlassBroken(), c.breaks);
        // Exactly one message, although the pig stands without a point for many frames, so the
        // error must not be repeated each tick.
        if (c.dropStart) EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "no patrol point"), 1);
        // The pig that does break the glass has a run to finish before its pause starts, so it
        // needs 3 s more to reach the chase. The others are already due to hunt.
        RunFor(c.breaks ? 3.0f : 0.0f);
        EXPECT_TRUE(rig.agent->Destination().has_value()) << "still hunts the player";
    }
}

// The pen as the level places it: its pig, points and glass wired inside the template, its animator
// moving the pig's parts on every trigger the code fires, the greeting through the glass, the run.
class PigPenTemplateTest : public CreatureFixture {
  protected:
    // The level is completed while switched off, then activated, and only then is the pen placed
    // in it. The references that the template cannot hold are filled in before the first tick.
    void SetUp() override {
        CreatureFixture::SetUp();
        audio->allSounds.push_back({TypeSound::KinhTuongVo, Clip("KinhTuongVo")});
        level = &Object("Level", nullptr, false);
        level->AddComponent<eng::NavMeshSurface>();
        level->GetTransform().SetPosition(kAt);
        // The box room's floor beyond the glass, where the run ends.
        Box("BoxRoomFloor", kAt + vec3(-9, -0.1f, 0), vec3(10, 0.2f, 18), 0, false, level);
        level->SetActive(true);
        // Cleared once the level is up, so the error count below covers only the pen's own
        // loading.
        eng::Log::ClearRecent();
        pen = eng::Instantiate("templates/game1/pig_pen.json", *level, assets);
        // In GoogleTest a fatal failure during set-up skips the test body, so the tests can use
        // pen and pig without checking them.
        ASSERT_NE(pen, nullptr);
        EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, ""), 0);
        pig = pen->GetTransform().Find("Pig")->Object().GetComponent<ControlPigster>();
        ASSERT_NE(pig, nullptr);
        pig->cameraPlayer = &camera->Object();
        world->Tick();
    }
    // A wrong path is recorded as a failure and the pen itself is returned, so the test goes on
    // without following a null pointer.
    eng::SceneObject& At(const std::string& path) {
        eng::Transform* t = pen->GetTransform().Find(path);
        if (!t) ADD_FAILURE() << "no " << path << " in the pen";
        return t ? t->Object() : *pen;
    }
    vec3 PigAt() const { return pig->GetTransform().Position(); }

    // The pen sits 50 units along x, so places inside it must be offset by this; the glass at -4
    // is at 46 in the world.
    static constexpr vec3 kAt{50, 0, 0};
    eng::AssetCache assets{FACILITY_SOURCE_DIR "/content"};
    eng::SceneObject* level = nullptr;
    eng::SceneObject* pen = nullptr;
    ControlPigster* pig = nullptr;
};

// Checks the references stored in the template itself: the pig must point at its own body, agent,
// shards, clips and camera, with the train left for the scene to set.
TEST_F(PigPenTemplateTest, ThePigIsWiredInsideThePen) {
    EXPECT_EQ(pig->modelPig.Get(), &pig->Object());
    EXPECT_EQ(pig->navAgent.Get(), pig->Object().GetComponent<eng::NavMeshAgent>());
    EXPECT_LT(pig->navAgent->speed, control->speedMove) << "the player can outrun the pig until it boards";
    ASSERT_EQ(pig->allManhVo.size(), 6u);
    for (auto& shard : pig->allManhVo) {
        ASSERT_TRUE(shard);
        EXPECT_TRUE(shard->isKinematic);
        // The glass is on the pen's negative x side, and a shard flies along its forward axis, so
        // this keeps it within about 26 degrees of straight out.
        EXPECT_LT(shard->GetTransform().Forward().x, -0.9f) << "flies into the box room";
    }
    for (auto* clip : {&pig->clipRun, &pig->clipAttack, &pig->clipHuHet})
        EXPECT_TRUE(*clip);
    ASSERT_TRUE(pig->cameraAttack);
    EXPECT_FALSE(pig->cameraAttack->ActiveSelf());
    EXPECT_GT(pig->cameraAttack->GetComponent<eng::Camera>()->priority, camera->priority);
    EXPECT_FALSE(pig->controlTrain) << "the scene sets the train";
    auto* volume = pig->Object().GetComponent<eng::SphereCollider>();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->isTrigger);
}

// Fires the triggers one after another on the same animator, so each also has to lead out of the
// state before it. The trigger "Kill" leads to a state called "Attack".
TEST_F(PigPenTemplateTest, EveryTriggerTheCodeFiresMovesThePigsParts) {
    struct Case {
        const char* trigger;
        const char* state;
        const char* part;
    };
    const Case cases[] = {
        {"Walk", "Walk", "Pig/Body/Model/LegFL"},  {"Run", "Run", "Pig/Body/Model/LegFR"},
        {"Hello", "Hello", "Pig/Body/Model/Head"}, {"Kill", "Attack", "Pig/Body/Model/Head/Jaw"},
        {"Idle", "Idle", "Pig/Body/Model/Body"},
    };
    auto& animator = *At("Pig/Body").GetComponent<eng::Animator>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trigger);
        auto& part = At(c.part).GetTransform();
        // The pose is noted before the trigger fires, because the check measures the change from
        // it.
        vec3 position = part.LocalPosition();
        eng::quat rotation = part.LocalRotation();
        vec3 scale = part.LocalScale();
        animator.SetTrigger(c.trigger);
        RunFor(0.15f);
        EXPECT_EQ(animator.CurrentState(), c.state);
        // Adds up the change in position, scale and rotation, so a clip may move the part in
        // whichever way it likes. The absolute value is there because q and -q are the same
        // rotation. For rotation alone, 5e-4 is a turn of about 3.6 degrees.
        float moved = glm::length(part.LocalPosition() - position) + glm::length(part.LocalScale() - scale) +
                      (1 - std::abs(glm::dot(part.LocalRotation(), rotation)));
        EXPECT_GT(moved, 5e-4f) << c.part << " did not move";
    }
}

TEST_F(PigPenTemplateTest, APlayerAtTheGlassIsGreetedThroughIt) {
    // The player stands 0.6 outside the glass at x = -4, and the pig has to come to him on its own
    // patrol.
    body->GetTransform().SetPosition(kAt + vec3(-4.6f, kStandY, 0));
    ASSERT_TRUE([&] {
        // Ticks until the greeting starts, for 8 s at most; no touch is simulated, so the trigger
        // volume has to find the player through the glass.
        for (int i = 0; i < FramesFor(8); ++i) {
            world->Tick();
            if (pig->isHello) return true;
        }
        return false;
    }());
    RunFor(ControlPigster::kHelloTurnSeconds + 0.1f);
    EXPECT_EQ(At("Pig/Body").GetComponent<eng::Animator>()->CurrentState(), "Hello");
    // The volume reaches the player's capsule well before the pig draws level, so it turns
    // half-sideways: it must face where the player stands, not straight across the glass.
    vec3 toPlayer = body->GetTransform().Position() - PigAt();
    // The pig turns only about the vertical, so the height difference is dropped before the
    // directions are compared.
    toPlayer.y = 0;
    // Above 0.99 means within about 8 degrees.
    EXPECT_GT(glm::dot(pig->GetTransform().Forward(), glm::normalize(toPlayer)), 0.99f) << "faces the player";
    EXPECT_LT(pig->GetTransform().Forward().x, -0.5f) << "turned towards the glass";
    EXPECT_FALSE(pig->IsKilling());
}

TEST_F(PigPenTemplateTest, TheRunBreaksTheGlassBesideThePigAndEndsInTheBoxRoom) {
    RunFor(1);
    pig->EventBreakGlass();
    ASSERT_TRUE([&] {
        for (int i = 0; i < FramesFor(6); ++i) {
            world->Tick();
            if (pig->IsGlassBroken()) return true;
        }
        return false;
    }());
    // The pig's flank is at the glass (x = -4 in the pen, 6 m wide) when it breaks.
    EXPECT_LT(PigAt().x - (kAt.x - 4), 1.5f);
    // The pane is 6 m wide and centred on z = 0, so the pig must be within 3 of its middle.
    EXPECT_LT(std::abs(PigAt().z), 3.0f);
    // Long enough to finish the run, but it must end before the pause does, or the pig would
    // already have left the point checked next.
    RunFor(2);
    vec3 behind = At("PigPoints/BehindGlass").GetTransform().Position();
    EXPECT_LT(eng::FlatDistance(PigAt(), behind), ControlPigster::kReachDistance);
    RunFor(ControlPigster::kChasePause + 1);
    EXPECT_TRUE(pig->navAgent->Destination().has_value());
    // A destination alone does not prove movement; the pig must also have left the point by more
    // than 1 unit, which takes a navigation mesh under the box room.
    EXPECT_GT(eng::FlatDistance(PigAt(), behind), 1.0f) << "the agent walks the box room's floor";
}

} // namespace
} // namespace creaturetest
