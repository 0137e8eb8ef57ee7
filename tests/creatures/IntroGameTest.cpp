// Chapter 1's opening: the lights one by one, the door, the pig gone and the HUD back; a later mission
// starts in that end state at once.
#include "creatures/IntroGame.h"
#include "tests/creatures/CreatureFixture.h"

namespace creaturetest {
namespace {

// Sets up the opening with its lights off, the door open and the pig present, so each change it
// makes can be seen. The mission index has to be set before the intro's first tick.
class IntroGameTest : public CreatureFixture {
  protected:
    IntroGame& MakeIntro(int lights) {
        pig = &Object("IntroPig");
        auto& doorObject = Object("StartDoor", nullptr, false);
        doorAnimator = &AddAnimator(doorObject);
        door = &doorObject.AddComponent<DoorManager>();
        door->aniDoor = eng::AnimatorRef(doorAnimator);
        // Starts open, so the shutting can be seen in both the flag and the animator state.
        door->isOpen = true;
        doorObject.SetActive(true);
        auto& o = Object("Intro", nullptr, false);
        auto& intro = o.AddComponent<IntroGame>();
        // A test may call this again in a new scene; pointers to the old scene's lights must not
        // stay in the list that LightsOn() reads.
        lightList.clear();
        for (int i = 0; i < lights; ++i) {
            auto* light = &Object("DoorLight" + std::to_string(i), nullptr, false);
            lightList.push_back(light);
            intro.lightDoor.emplace_back(light);
        }
        intro.doorManager = door;
        intro.pig = pig;
        o.SetActive(true);
        return intro;
    }
    int LightsOn() const {
        int on = 0;
        for (auto* l : lightList)
            on += l->ActiveSelf();
        return on;
    }

    eng::SceneObject* pig = nullptr;
    DoorManager* door = nullptr;
    eng::Animator* doorAnimator = nullptr;
    std::vector<eng::SceneObject*> lightList;
};

TEST_F(IntroGameTest, AtMissionZeroTheLightsComeOnOneByOneThenTheDoorShuts) {
    InfoPlayer::ins->indexMissionNow = 0;
    MakeIntro(3);
    // The first activation runs at the start of the next frame.
    world->Tick();
    // The opening counts from the start of the frame that activated it, one deltaTime before the
    // time shown after the tick.
    double t0 = Now() - world->Time().deltaTime;
    EXPECT_FALSE(panelGamePlay->ActiveSelf());
    EXPECT_EQ(LightsOn(), 0);
    // 0.5 s, then one light every 0.3 s.
    const double lightAt[] = {0.5, 0.8, 1.1};
    for (int i = 0; i < 3; ++i) {
        // Looking 0.05 s before and after each light proves both that it came on time and that it
        // came alone.
        RunUntil(t0, lightAt[i] - 0.05);
        EXPECT_EQ(LightsOn(), i) << "before light " << i;
        RunUntil(t0, lightAt[i] + 0.05);
        EXPECT_EQ(LightsOn(), i + 1) << "after light " << i;
        EXPECT_TRUE(lightList[i]->ActiveSelf());
    }
    // The last light's 0.3 s, then 1 s: the door at 2.4 s.
    RunUntil(t0, 2.35);
    // 0.5 + 3 * 0.3 + 1 = 2.4 s, so the door is still open at 2.35 s and shut at 2.45 s.
    EXPECT_TRUE(door->isOpen);
    EXPECT_NE(doorAnimator->CurrentState(), "Close");
    RunUntil(t0, 2.45);
    EXPECT_FALSE(door->isOpen);
    EXPECT_EQ(doorAnimator->CurrentState(), "Close");
    EXPECT_TRUE(pig->ActiveSelf());
    EXPECT_FALSE(panelGamePlay->ActiveSelf());
    // 2.5 + 0.3 per light.
    RunUntil(t0, 3.35);
    // For three lights this is 2.5 + 0.9 = 3.4 s; the pig goes and the HUD returns between the two
    // checks.
    EXPECT_TRUE(pig->ActiveSelf());
    RunUntil(t0, 3.45);
    EXPECT_FALSE(pig->ActiveSelf());
    EXPECT_TRUE(panelGamePlay->ActiveSelf());
}

TEST_F(IntroGameTest, ALaterMissionStartsWithTheLightsOnAndThePigGone) {
    for (int mission : {1, 2}) {
        SCOPED_TRACE(mission);
        // Each mission gets a fresh scene, so the end state reached by the first cannot make the
        // second pass.
        world->UnloadCurrentScene();
        world->ActivateScene(world->NewScene("Case"));
        SetUpScene();
        InfoPlayer::ins->indexMissionNow = mission;
        MakeIntro(4);
        world->Tick();
        EXPECT_EQ(LightsOn(), 4);
        EXPECT_FALSE(pig->ActiveSelf());
        EXPECT_TRUE(panelGamePlay->ActiveSelf());
        EXPECT_TRUE(door->isOpen) << "the door is left as the scene has it";
        // At 60 frames a second this is 5 s, longer than the 2.5 + 4 * 0.3 = 3.7 s a played
        // opening would take. Checking on each tick also catches a HUD hidden for a single frame.
        for (int i = 0; i < 300; ++i) {
            world->Tick();
            ASSERT_TRUE(panelGamePlay->ActiveSelf()) << "the HUD is never hidden";
        }
    }
}

TEST_F(IntroGameTest, AnEmptyLightSlotIsReportedAndSkipped) {
    InfoPlayer::ins->indexMissionNow = 0;
    auto& intro = MakeIntro(2);
    // Inserted before the first tick, which is when the intro first activates. The gap sits
    // between two real lights, so the second one coming on shows that the sequence went past it.
    intro.lightDoor.insert(intro.lightDoor.begin() + 1, eng::Ref<eng::SceneObject>());
    eng::Log::ClearRecent();
    // Even if the empty slot took its 0.3 s, the opening would end at 2.5 + 3 * 0.3 = 3.4 s.
    RunFor(4);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "lightDoor[1] is empty"));
    EXPECT_EQ(LightsOn(), 2);
    EXPECT_FALSE(pig->ActiveSelf());
    EXPECT_TRUE(panelGamePlay->ActiveSelf());
}

} // namespace
} // namespace creaturetest
