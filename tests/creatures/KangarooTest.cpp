// The chapter-1 kangaroo's chase and kill, and the kangaroo trap.
#include "creatures/ChuotTui.h"
#include "creatures/KanguroChpater1.h"
#include "tests/creatures/CreatureFixture.h"

namespace creaturetest {
namespace {

// Builds one kangaroo per call and keeps plain pointers to the parts the tests read. A later
// MakeKangaroo overwrites them, so in a loop of cases they refer to the newest kangaroo.
class KangarooTest : public CreatureFixture {
  protected:
    // The object is switched off until its components and references are in place, so the kangaroo
    // goes live fully wired. The closing tick gives it one frame before a test touches it.
    KanguroChpater1& MakeKangaroo(const vec3& at) {
        auto& o = world->CreateObject("Kangaroo");
        o.SetActive(false);
        o.GetTransform().SetPosition(at);
        agent = &o.AddComponent<eng::NavMeshAgent>();
        agent->speed = 4;
        agent->acceleration = 0;
        agent->stoppingDistance = 2;
        animator = &TriggerAnimator(o);
        voice = &o.AddComponent<eng::AudioSource>();
        voice->clip = Clip("hop");
        blend = &o.AddComponent<eng::BlendShapes>();
        // Both weights start at 1, so a later reading of 0 for the first shows that the chase
        // start cleared it, while the second must keep its value.
        blend->weights = {1, 1};
        cameraAttack = &Object("KangarooCamera", nullptr, false);
        auto& k = o.AddComponent<KanguroChpater1>();
        k.nav = agent;
        k.ani = eng::AnimatorRef(animator);
        k.audioChuotTui = voice;
        k.clipAttack = Clip("attack");
        k.cameraAttack = cameraAttack;
        k.skinnedMesh = blend;
        o.SetActive(true);
        world->Tick();
        return k;
    }

    eng::NavMeshAgent* agent = nullptr;
    eng::Animator* animator = nullptr;
    eng::AudioSource* voice = nullptr;
    eng::BlendShapes* blend = nullptr;
    eng::SceneObject* cameraAttack = nullptr;
};

// The chase follows the agent: "Jump" when it starts moving, "Idle" when it comes to rest, and the
// kill is armed only while it moves.
TEST_F(KangarooTest, ChaseJumpsWhileMovingAndRestsOnArrival) {
    auto& k = MakeKangaroo(vec3(0, 0, 8));
    k.EventChasePlayer(true);
    // A second start (drone mission and end volume both) behaves as one chase.
    k.StartSequence(k.RunEventChasePlayer());
    // No frame has run since the start calls, so the blend weight has to change at once and not on
    // a later tick.
    EXPECT_FLOAT_EQ(blend->GetWeight(0), 0);
    EXPECT_FLOAT_EQ(blend->GetWeight(1), 1);
    RunFor(0.3f);
    EXPECT_TRUE(k.isChase);
    EXPECT_EQ(animator->CurrentState(), "Jump");
    ASSERT_TRUE(agent->Destination());
    EXPECT_NEAR(agent->Destination()->z, body->GetTransform().Position().z, 1e-4);
    // At speed 4 the agent can cover about 1.2 units in 0.3 s; asking for 0.5 leaves room for a
    // slow first frame.
    EXPECT_LT(k.GetTransform().Position().z, 8 - 0.5f);

    // From z = 8 to the stopping distance of 2 is 6 units, or 1.5 s at speed 4, so 4 s leaves the
    // agent well at rest.
    RunFor(4);
    EXPECT_FALSE(k.isChase) << "at rest by the player";
    EXPECT_EQ(animator->CurrentState(), "Idle");
    // Standing still, a touch does not kill.
    k.OnTriggerEnter(*cc);
    EXPECT_FALSE(k.IsKilling());
    EXPECT_TRUE(game->isGamePlay);

    // The player walks away: the kangaroo hops after it again.
    player->PlaceBody(vec3(0, kStandY, -8));
    RunFor(0.3f);
    EXPECT_TRUE(k.isChase);
    EXPECT_EQ(animator->CurrentState(), "Jump");

    // Stopping the chase leaves the agent heading for its last destination.
    k.EventChasePlayer(false);
    player->PlaceBody(vec3(5, kStandY, 5));
    RunFor(0.3f);
    // A chase that was still running would have sent the agent to z = 5, so a tolerance of 0.5
    // around -8 still tells the two apart.
    EXPECT_NEAR(agent->Destination()->z, -8, 0.5);
}

// A fresh kangaroo is built for each contact case, and the second lambda compares the outcome with
// what the case expects.
TEST_F(KangarooTest, ContactKillsOnlyAMovingKangarooWhileInPlay) {
    RunContactCases<KanguroChpater1>(
        testkit::StandardContactCases(), vec3(0, 0, 8), 4,
        [&](size_t) -> KanguroChpater1& {
            auto& k = MakeKangaroo(vec3(0, 0, 8));
            // The kill depends on this flag. Setting it directly spares the builder from running a
            // real chase first.
            k.isChase = true; // moving
            return k;
        },
        [&](const ContactCase& c, KanguroChpater1& k) {
            EXPECT_EQ(k.IsKilling(), c.kills);
            EXPECT_EQ(cameraAttack->ActiveSelf(), c.kills);
            EXPECT_EQ(panelGamePlay->ActiveSelf(), !c.kills);
            // Checked only after a kill, because a case with play already over has the flag false
            // without one.
            if (c.kills) EXPECT_FALSE(game->isGamePlay);
        });
}

// Checks the kill against the moment of contact: play, agent and cameras switch at once, the
// attack comes at 0.5 s and the lose panel at 3.5 s. Each delay is bracketed by a check 0.05 s
// before and one 0.05 s after.
TEST_F(KangarooTest, KillTimeline) {
    auto& k = MakeKangaroo(vec3(0, 0, 8));
    k.EventChasePlayer(true);
    RunFor(0.3f);
    ASSERT_TRUE(k.isChase);
    // Taken right before the contact with no tick between, so the later RunUntil times count from
    // the contact itself.
    double t0 = Now();
    k.OnTriggerEnter(*cc);
    vec3 stoppedAt = k.GetTransform().Position();

    EXPECT_FALSE(panelGamePlay->ActiveSelf());
    EXPECT_TRUE(cameraAttack->ActiveSelf());
    EXPECT_FALSE(agent->IsEnabled());
    EXPECT_FALSE(game->isGamePlay);
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_EQ(voice->clip, Clip("hop"));
    // The animator needs a tick to act on a trigger, so its state is read only after one.
    world->Tick();
    EXPECT_EQ(animator->CurrentState(), "Idle");

    RunUntil(t0, 0.45);
    EXPECT_EQ(voice->clip, Clip("hop"));
    EXPECT_NE(animator->CurrentState(), "Attack");
    RunUntil(t0, 0.55);
    EXPECT_EQ(voice->clip, Clip("attack"));
    EXPECT_EQ(animator->CurrentState(), "Attack");
    // A second contact, or a late chase order, changes nothing.
    game->isGamePlay = true;
    // Play is switched back on around these calls, so the kill already under way has to be what
    // turns them away, not the play flag.
    k.OnTriggerEnter(*cc);
    k.EventChasePlayer(true);
    k.EventChasePlayer(false);
    game->isGamePlay = false;

    RunUntil(t0, 3.45);
    EXPECT_FALSE(panelLose->ActiveSelf());
    // Had the second contact at 0.55 s restarted the sequence, the panel would come near 4.05 s
    // and this check would fail.
    RunUntil(t0, 3.55);
    EXPECT_TRUE(panelLose->ActiveSelf());
    EXPECT_EQ(audio->audioSoundFx->clip, Clip("Lose"));
    EXPECT_NEAR(glm::length(k.GetTransform().Position() - stoppedAt), 0, 1e-4) << "the kangaroo stops dead";
}

// Sets up the trap as a trigger box with the kangaroo as a separate object, since the trap hides
// and shows the kangaroo while its own sequence goes on running.
class KangarooTrapTest : public CreatureFixture {
  protected:
    ChuotTui& MakeTrap() {
        auto& o = Box("Trap", vec3(0, 1, 5), vec3(2), 0, true);
        o.SetActive(false);
        kangaroo = &Object("TrapKangaroo");
        // The kangaroo starts at z = 12 and lands at z = 1, so its z alone tells how far the leap
        // has come.
        kangaroo->GetTransform().SetPosition(vec3(0, 0, 12));
        animator = &TriggerAnimator(*kangaroo);
        land = &Object("Land");
        land->GetTransform().SetPosition(vec3(0, 0, 1));
        killView = &Object("KillView", nullptr, false);
        sound = &o.AddComponent<eng::AudioSource>();
        sound->clip = Clip("trap");
        auto& trap = o.AddComponent<ChuotTui>();
        trap.killPlayer = killView;
        trap.aniChuot = eng::AnimatorRef(animator);
        trap.posChuotKill = land;
        trap.audioKill = sound;
        o.SetActive(true);
        world->Tick();
        return trap;
    }
    eng::SceneObject* kangaroo = nullptr;
    eng::Animator* animator = nullptr;
    eng::SceneObject* land = nullptr;
    eng::SceneObject* killView = nullptr;
    eng::AudioSource* sound = nullptr;
};

// Entered twice: one sequence, one lose panel at 6.5 s.
TEST_F(KangarooTrapTest, TimelineAndOnce) {
    auto& trap = MakeTrap();
    double t0 = Now();
    trap.OnTriggerEnter(*cc);
    EXPECT_TRUE(trap.IsSprung());
    EXPECT_FALSE(game->isGamePlay);
    EXPECT_FALSE(kangaroo->ActiveSelf());
    EXPECT_FALSE(panelGamePlay->ActiveSelf());
    EXPECT_TRUE(sound->IsPlaying());

    RunUntil(t0, 1);
    // Play is reopened for the second entry, so only the trap's own sprung state can refuse it.
    game->isGamePlay = true;
    trap.OnTriggerEnter(*cc);
    game->isGamePlay = false;

    RunUntil(t0, 3.45);
    EXPECT_FALSE(kangaroo->ActiveSelf()) << "invisible for the first 3.5 s";
    EXPECT_FALSE(killView->ActiveSelf());
    RunUntil(t0, 3.55);
    EXPECT_TRUE(kangaroo->ActiveSelf());
    EXPECT_TRUE(killView->ActiveSelf());
    // At 3.55 s the leap has just begun and z is still above 1.5; by 4.05 s it has reached 1,
    // which puts the landing about half a second after the kangaroo appears.
    EXPECT_GT(kangaroo->GetTransform().Position().z, 1.5f);
    EXPECT_NE(animator->CurrentState(), "Attack");
    RunUntil(t0, 4.05);
    EXPECT_NEAR(kangaroo->GetTransform().Position().z, 1, 1e-4);
    EXPECT_EQ(animator->CurrentState(), "Attack");

    RunUntil(t0, 6.45);
    EXPECT_FALSE(panelLose->ActiveSelf());
    RunUntil(t0, 6.55);
    EXPECT_TRUE(panelLose->ActiveSelf());
    // No second run of the sequence opens it again.
    panelLose->SetActive(false);
    // A second sequence started at 1 s would open the panel at 7.5 s, so waiting until 11 s would
    // catch it.
    RunUntil(t0, 11);
    EXPECT_FALSE(panelLose->ActiveSelf());
}

TEST_F(KangarooTrapTest, FiresOnlyForThePlayerWhileInPlay) {
    RunContactCases<ChuotTui>(
        testkit::StandardContactCases(), vec3(0, 1, 5), 7, [&](size_t) -> ChuotTui& { return MakeTrap(); },
        [&](const ContactCase& c, ChuotTui& trap) {
            EXPECT_EQ(trap.IsSprung(), c.kills);
            // Holds only in the first 3.5 s after a contact, because a sprung trap then shows the
            // kangaroo again.
            EXPECT_EQ(kangaroo->ActiveSelf(), !c.kills);
            EXPECT_EQ(panelGamePlay->ActiveSelf(), !c.kills);
        });
}

} // namespace
} // namespace creaturetest
