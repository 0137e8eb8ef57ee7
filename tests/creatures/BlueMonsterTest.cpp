// The blue monster: the attack's timeline (view turned, cry, the move from 4 s, the strike, the lose
// panel 2 s later), where it heads and faces, the sinking monster that must still strike, the
// player stepping into its volume, and the one attack it makes.
#include "creatures/YeuTinhXanh.h"
#include "tests/creatures/CreatureFixture.h"

namespace creaturetest {
namespace {

// Parsed on first use and shared by the tests after that. It has a single state and no
// transitions, so the tests can read only the Attack parameter and the animator's speed, not a
// change of state.
inline eng::AnimatorControllerPtr MonsterController() {
    static eng::AnimatorControllerPtr controller = [] {
        std::string error;
        auto c = eng::AnimatorController::Parse(
            eng::Json::parse(R"({"parameters": {"Attack": "bool"}, "states": [{"name": "Asleep"}]})"),
            "monster test controller", error);
        EXPECT_TRUE(c) << error;
        return c;
    }();
    return controller;
}

// Places one fully wired monster in the player scene. Tests start it with EventAttack or
// OnTriggerEnter and then watch its body, its animator, the cry and the two panels as time runs.
class BlueMonsterTest : public CreatureFixture {
  protected:
    // The monster `height` above the floor at (0, height, 6), its look point ahead of the player and
    // a trigger sphere of `volume` metres.
    YeuTinhXanh& Monster(float height = 1, float volume = 0.5f) {
        // Kept off until every reference is set, then activated and ticked once, so a test
        // receives a monster that has already started up.
        auto& o = Object("Monster", nullptr, false);
        o.GetTransform().SetPosition(vec3(0, height, 6));
        animator = &o.AddComponent<eng::Animator>();
        animator->controller = MonsterController();
        // A stopped animator lets the timeline test see the attack set the speed to 1 when the
        // monster wakes.
        animator->speed = 0;
        auto& sphere = o.AddComponent<eng::SphereCollider>();
        sphere.radius = volume;
        sphere.isTrigger = true;
        cry = &o.AddComponent<eng::AudioSource>();
        cry->clip = Clip("monster breathing");
        // The loop and the breathing clip are the opposite of what the attack needs, so a missing
        // change to either one shows.
        cry->loop = true;
        cameraAttack = &Object("MonsterCamera", nullptr, false);
        look = &Object("MonsterLook");
        look->GetTransform().SetPosition(vec3(3, 1.7f, 4));
        auto& m = o.AddComponent<YeuTinhXanh>();
        m.ani = eng::AnimatorRef(animator);
        m.offsetPlayer = 1;
        m.audioYeuTinh = cry;
        m.clipAttack = Clip("monster cry");
        m.speedMove = 2;
        m.speedRotate = 6;
        m.posPlayerLook = look;
        m.cameraAttack = cameraAttack;
        o.SetActive(true);
        world->Tick();
        return m;
    }
    eng::Transform& Body() { return animator->GetTransform(); }
    eng::Transform& View() { return camera->GetTransform(); }

    eng::Animator* animator = nullptr;
    eng::AudioSource* cry = nullptr;
    eng::SceneObject* cameraAttack = nullptr;
    eng::SceneObject* look = nullptr;
};

TEST_F(BlueMonsterTest, TheAttackTurnsTheViewCriesMovesAfterFourSecondsAndLosesTwoSecondsAfterTheStrike) {
    auto& m = Monster();
    cry->Play();
    const vec3 startAt = Body().Position();
    const double start = Now();
    m.EventAttack();
    EXPECT_FALSE(panelGamePlay->ActiveSelf());
    EXPECT_EQ(cry->clip->Name(), "monster cry");
    EXPECT_FALSE(cry->loop);
    EXPECT_TRUE(cry->IsPlaying());
    // Every wait up to the strike is measured from `start`, so the rounding of one wait to whole
    // frames does not add to the next.
    RunUntil(start, YeuTinhXanh::kLookSeconds + 0.05);
    vec3 toLook = glm::normalize(look->GetTransform().Position() - View().Position());
    // A dot product of 0.999 allows about 2.6 degrees between the two directions.
    EXPECT_GT(glm::dot(View().Forward(), toLook), 0.999f) << "the view looks at posPlayerLook";

    // Checked 0.05 s before and after the wake-up, at 3.95 s and 4.05 s, which pins the moment
    // from both sides.
    RunUntil(start, YeuTinhXanh::kWakeDelay - 0.05);
    EXPECT_FALSE(animator->GetBool("Attack"));
    EXPECT_EQ(animator->speed, 0.0f);
    EXPECT_EQ(Body().Position(), startAt);
    RunUntil(start, YeuTinhXanh::kWakeDelay + 0.05);
    EXPECT_TRUE(animator->GetBool("Attack"));
    EXPECT_EQ(animator->speed, 1.0f);
    EXPECT_NE(Body().Position(), startAt);

    double struck = 0;
    // The time of the strike depends on the approach, so it is found by watching for the attack
    // camera, for at most ten seconds. Zero in `struck` means not yet.
    for (int i = 0; i < FramesFor(10) && !struck; ++i) {
        world->Tick();
        if (cameraAttack->ActiveSelf()) struck = Now();
    }
    ASSERT_GT(struck, 0) << "the monster comes within reach";
    EXPECT_TRUE(m.HasStruck());
    // The lose panel is timed from the strike, not from the start of the attack.
    RunUntil(struck, YeuTinhXanh::kLoseDelay - 0.05);
    EXPECT_FALSE(panelLose->ActiveSelf());
    RunUntil(struck, YeuTinhXanh::kLoseDelay + 0.05);
    EXPECT_TRUE(panelLose->ActiveSelf());
    EXPECT_EQ(audio->audioSoundFx->clip->Name(), "Lose");
}

TEST_F(BlueMonsterTest, ItHeadsForWhereThePlayerStoodAndFacesWhereThePlayerIs) {
    auto& m = Monster();
    const vec3 stood = body->GetTransform().Position();
    m.EventAttack();
    // The player moves before the next tick, so the target has to be taken inside EventAttack. A
    // monster that followed the player would drift from x = 0 towards x = 4.
    player->PlaceBody(vec3(4, kStandY, 6));
    RunFor(YeuTinhXanh::kWakeDelay + 0.5f);
    vec3 at = Body().Position();
    // Moving along the line from its start to where the player stood (x stays 0).
    EXPECT_NEAR(at.x, stood.x, 1e-3f);
    EXPECT_LT(at.z, 6.0f);
    EXPECT_LT(at.y, 1.0f) << "it sinks as it advances";
    vec3 toPlayer = body->GetTransform().Position() - at;
    // Height is dropped because the monster only has to turn about the vertical axis; 0.99 allows
    // about 8 degrees of lag.
    toPlayer.y = 0;
    EXPECT_GT(glm::dot(Body().Forward(), glm::normalize(toPlayer)), 0.99f);
}

TEST_F(BlueMonsterTest, AMonsterThatSinksPastItsTargetsHeightStillStrikes) {
    // Far above: by the time it stands over the target it has sunk well below the target's height,
    // so its 3-D distance never comes under the reach.
    auto& m = Monster(40);
    // Set after the start-up tick but before EventAttack, so the attack runs with the shorter
    // reach and the higher speed.
    m.offsetPlayer = 0.5f;
    m.speedMove = 20;
    m.EventAttack();
    RunFor(YeuTinhXanh::kWakeDelay + 3);
    EXPECT_TRUE(m.HasStruck());
    RunFor(YeuTinhXanh::kLoseDelay + 0.1f);
    EXPECT_TRUE(panelLose->ActiveSelf());
}

TEST_F(BlueMonsterTest, ThePlayerSteppingInStartsOneDeathAndOnlyWhilePlayed) {
    auto& m = Monster();
    auto& entry = *body->GetComponent<eng::CharacterController>();
    // The refusals come first, each with one thing wrong: the end flag, then the play flag, then
    // the collider. The accepted entry has to be last because it starts the attack.
    game->isEndGame = true;
    m.OnTriggerEnter(entry);
    EXPECT_FALSE(m.IsAttacking()) << "no death once the chapter end has started";
    game->isEndGame = false;
    game->isGamePlay = false;
    m.OnTriggerEnter(entry);
    EXPECT_FALSE(m.IsAttacking()) << "no death after another one";
    game->isGamePlay = true;
    auto& other = Box("NotThePlayer", vec3(0, 1, 6), vec3(0.2f));
    m.OnTriggerEnter(*other.GetComponent<eng::BoxCollider>());
    EXPECT_FALSE(m.IsAttacking());
    m.OnTriggerEnter(entry);
    EXPECT_TRUE(m.IsAttacking());
    EXPECT_FALSE(game->isGamePlay) << "play ends with the death";
}

TEST_F(BlueMonsterTest, ASecondCallDuringAnAttackChangesNothing) {
    auto& m = Monster();
    m.EventAttack();
    // Past the wake-up, so the monster is already moving when the second call comes.
    RunFor(YeuTinhXanh::kWakeDelay + 0.2f);
    vec3 at = Body().Position();
    float cryTime = cry->Time();
    m.EventAttack();
    EXPECT_NEAR(cry->Time(), cryTime, 1e-4f) << "the cry does not start again";
    world->Tick();
    // Had the second call started the wake-up delay again, the monster would stand still on this
    // tick.
    EXPECT_GT(glm::distance(Body().Position(), at), 0.0f) << "the first approach goes on";
}

} // namespace
} // namespace creaturetest
