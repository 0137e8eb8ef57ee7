// The colour potion mission: choosing and mixing colours, the potion rule, taking the potion,
// injecting the monsters, their countdowns and lights, the wrong colour, the auto-inject offer, the
// closing scene, the replay, the room preview, the symbols, and content the mission must survive.
#include "core/InfoPlayer.h"
#include "platform/store/PrefsStore.h"
#include "tests/missions/ColorFixture.h"

namespace colortest {
namespace {

using ColorMissionTest = ColorFixture;

// Follows the potion from the machine to the stored progress: one colour from each of two columns
// starts a mix, the bottle hands the result over as a syringe, and an injected monster counts if
// potion and light both fit when its countdown ends. The last count starts the closing scene,
// which saves the next mission. ColorFixture builds monsters of colours 4 and 0, so the tests use
// 0 with 2 for the first and 0 with 0 for the second. Times are measured from a noted start and
// checked shortly before and after each due moment.
TEST(PotionRuleTest, EveryPairOfColumnColoursGivesItsPotion) {
    // Equal colours keep their own number, and the mixed pairs give 3, 4 and 5 in either order.
    // The nine rows are the full table for three colours per column.
    struct Case {
        int c1, c2, potion;
    } cases[] = {
        {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 1, 3}, {1, 0, 3}, {0, 2, 4}, {2, 0, 4}, {1, 2, 5}, {2, 1, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MissionColor::PotionColor(c.c1, c.c2), c.potion) << c.c1 << " with " << c.c2;
}

// The fraction is cut off, not rounded, so 0.99 shows 0. The text before the number is fixed,
// which is why ten seconds give "00:010" and not "00:10".
TEST(CountdownTextTest, ShowsTheWholeSecondsLeftAfterZeroZeroColonZero) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {
        {4.7f, "00:04"},  {0.01f, "00:00"},  {0.99f, "00:00"},  {1.0f, "00:01"},
        {9.99f, "00:09"}, {10.0f, "00:010"}, {12.5f, "00:012"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ItemMissionColor::CountdownText(c.seconds), c.text) << c.seconds;
}

TEST_F(ColorMissionTest, MixingEachPairFillsTheBottleWithItsPotionAfterOneSecond) {
    for (int c1 = 0; c1 < kColumnColours; ++c1) {
        for (int c2 = 0; c2 < kColumnColours; ++c2) {
            SCOPED_TRACE(std::to_string(c1) + " with " + std::to_string(c2));
            // The potion of the previous pair still waits in the machine and would block the
            // presses, so each round starts with a reset.
            Use(*reset);
            Press(1, c1);
            Press(2, c2);
            // Set as soon as both columns have a choice, when the mix begins; the bottle stays
            // empty until the mix time has passed.
            EXPECT_TRUE(color->isFinishMakeColor);
            // Stops just short of the mix time, then steps just past it, so the filling is pinned
            // to within a tenth of a second.
            RunFor(MissionColor::kMixSeconds - 0.05f);
            EXPECT_FALSE(bottleMesh->enabled);
            RunFor(0.1f);
            int potion = MissionColor::PotionColor(c1, c2);
            EXPECT_EQ(color->idColorNow, potion);
            EXPECT_TRUE(bottleMesh->enabled);
            EXPECT_TRUE(tubeMesh->enabled);
            EXPECT_EQ(bottleMesh->material, potions[potion]);
            EXPECT_EQ(tubeMesh->material, potions[potion]);
            EXPECT_EQ(display->sprite.path, "potion" + std::to_string(potion));
            EXPECT_TRUE(display->enabled);
            EXPECT_TRUE(bottleAnimator->GetBool("Run"));
            // The symbol belongs to the finished potion, not to the two colours that went into it.
            EXPECT_EQ(bottleSymbolText->text, colours_[potion].symbol);
        }
    }
}

// Column 1 goes through a choice, a move to another colour and a second press on the same colour,
// which clears it to -1. One column alone must not start a mix.
TEST_F(ColorMissionTest, APressChoosesMovesOrClearsTheColumnsChoice) {
    Press(1, 1);
    EXPECT_EQ(color->color1, 1);
    EXPECT_TRUE(Selected(1, 1));
    EXPECT_FALSE(Selected(1, 0));
    Press(1, 2);
    EXPECT_EQ(color->color1, 2);
    EXPECT_TRUE(Selected(1, 2));
    EXPECT_FALSE(Selected(1, 1));
    Press(1, 2);
    EXPECT_EQ(color->color1, -1);
    for (int c = 0; c < kColumnColours; ++c)
        EXPECT_FALSE(Selected(1, c));
    // Column 2 is its own.
    Press(2, 0);
    EXPECT_EQ(color->color2, 0);
    EXPECT_EQ(color->color1, -1);
    EXPECT_TRUE(Selected(2, 0));
    EXPECT_FALSE(color->isFinishMakeColor);
}

TEST_F(ColorMissionTest, PressesDuringTheMixAndWhileAPotionWaitsDoNothing) {
    Press(1, 0);
    Press(2, 2);
    RunFor(0.5f);
    // Half a second into the mix, the first press would move column 1 and the second would clear
    // column 2. Both must be ignored, so the mix still ends as 0 with 2, potion 4.
    Press(1, 1);
    Press(2, 2);
    EXPECT_EQ(color->color1, 0);
    EXPECT_EQ(color->color2, 2);
    RunFor(0.6f);
    EXPECT_EQ(color->idColorNow, 4);
    // The potion now waits in the bottle, and the columns stay locked until it is taken or reset.
    Press(1, 1);
    EXPECT_EQ(color->color1, 0);
    EXPECT_TRUE(Selected(1, 0));
}

TEST_F(ColorMissionTest, AResetCallsOffTheMixUnderWay) {
    Press(1, 0);
    Press(2, 1);
    RunFor(0.5f);
    Use(*reset);
    EXPECT_FALSE(color->isFinishMakeColor);
    // Long enough to pass the moment when the called-off mix would have ended.
    RunFor(1.0f);
    EXPECT_FALSE(bottleMesh->enabled) << "the called-off mix never fills the bottle";
    EXPECT_FALSE(color->IsPotionReady());
    // A new mix right after gives its own colours, not the called-off ones.
    Press(1, 2);
    Press(2, 2);
    RunFor(0.5f);
    Use(*reset);
    // The called-off mix was 2 with 2, potion 2; the new one is 1 with 2, potion 5. The called-off
    // one would have come due halfway through the new mix, so a leftover timer could show here.
    Press(1, 1);
    Press(2, 2);
    RunFor(1.05f);
    EXPECT_EQ(color->idColorNow, 5);
    EXPECT_EQ(bottleMesh->material, potions[5]);
}

// A finished potion is thrown away together with both choices, the picture and the symbol, so the
// machine is as it was before the first press.
TEST_F(ColorMissionTest, AResetEmptiesTheMachine) {
    Mix(0, 1);
    Use(*reset);
    EXPECT_EQ(color->color1, -1);
    EXPECT_EQ(color->color2, -1);
    EXPECT_FALSE(bottleMesh->enabled);
    EXPECT_FALSE(tubeMesh->enabled);
    EXPECT_TRUE(display->sprite.empty());
    EXPECT_FALSE(display->enabled);
    EXPECT_FALSE(bottleAnimator->GetBool("Run"));
    EXPECT_EQ(bottleSymbolText->text, "");
    for (int column = 1; column <= 2; ++column)
        for (int c = 0; c < kColumnColours; ++c)
            EXPECT_FALSE(Selected(column, c));
}

TEST_F(ColorMissionTest, TheBottleGivesTheWaitingPotionAsASyringeAndAlwaysOpensTheOffer) {
    // Nothing mixed: the offer opens, no syringe.
    Use(*bottle);
    EXPECT_TRUE(PopupOpen(MissionColor::kPopupAutoTiem));
    EXPECT_FALSE(handSyringeParent->ActiveSelf());
    EXPECT_FALSE(color->isCanTiem);
    ClosePopups();
    // Still mixing: no potion yet either.
    Press(1, 0);
    Press(2, 2);
    // Both colours are chosen, so isFinishMakeColor is already set, but the potion is not ready.
    // The bottle must wait for the readiness, not for that flag.
    Use(*bottle);
    ClosePopups();
    EXPECT_FALSE(color->isCanTiem);
    RunFor(1.05f);
    Use(*bottle);
    EXPECT_TRUE(PopupOpen(MissionColor::kPopupAutoTiem));
    EXPECT_TRUE(handSyringeParent->ActiveSelf());
    EXPECT_EQ(handSyringe->material, potions[4]);
    EXPECT_TRUE(color->isCanTiem);
    // The injection comes later and still needs this colour: the monster's own syringe then shows
    // it.
    EXPECT_EQ(color->idColorNow, 4) << "the taken colour is kept";
    EXPECT_FALSE(color->isFinishMakeColor) << "the machine is free for the next mix";
    EXPECT_FALSE(bottleMesh->enabled);
}

TEST_F(ColorMissionTest, AMonsterTakesAnInjectionOnlyFromAHeldSyringe) {
    auto& m = monsters[0];
    Use(*m.item);
    EXPECT_FALSE(m.item->isDaTiem);
    EXPECT_FALSE(m.syringe->Object().Parent()->ActiveSelf());
    // 0 with 2 gives potion 4, the colour of monster 0.
    TakePotion(0, 2);
    Use(*m.item);
    EXPECT_TRUE(m.item->isDaTiem);
    // One potion serves one injection: the hand's syringe disappears and the monster's own appears
    // in the same colour.
    EXPECT_FALSE(color->isCanTiem);
    EXPECT_FALSE(handSyringeParent->ActiveSelf());
    EXPECT_TRUE(m.syringe->Object().Parent()->ActiveSelf());
    EXPECT_EQ(m.syringe->material, potions[4]);
}

TEST_F(ColorMissionTest, ARightPotionAndLightCountTheMonsterWhenItsCountdownEnds) {
    auto& m = monsters[0];
    TakePotion(0, 2);
    // Noted before the injection, so the moments below are measured from the countdown's start
    // however long the steps in between take.
    const double start = Now();
    Use(*m.item);
    EXPECT_EQ(m.txtTime->text, "00:04");
    SetLight(0, 4);
    EXPECT_EQ(m.light->material, potions[4]);
    RunUntil(start, 2.5);
    EXPECT_EQ(m.txtTime->text, "00:02");
    EXPECT_EQ(State(m.animator), "Nam");
    // Potion and light have been right for a while by now, yet the monster is not counted early;
    // the decision falls when the countdown ends.
    RunUntil(start, kTimeSelectLight - 0.05);
    EXPECT_FALSE(m.item->isFinish);
    RunUntil(start, kTimeSelectLight + 0.05);
    EXPECT_TRUE(m.item->isFinish);
    EXPECT_EQ(State(m.animator), "NgoiDay");
    EXPECT_EQ(color->countItemKimTiem, 1);
    EXPECT_EQ(txtColor->text, "1/2");
    EXPECT_FALSE(m.body->IsAttacking());
    EXPECT_TRUE(game2->isGamePlay);
    // The light is fixed once the countdown has ended.
    Use(*m.lightSwitch);
    // The switch would have moved the light from 4 to 5; after the countdown it must leave it
    // alone.
    EXPECT_EQ(m.item->indexLight, 4);
}

TEST_F(ColorMissionTest, TheLightChangesOnlyBetweenTheInjectionAndTheCountdownsEnd) {
    auto& m = monsters[0];
    // The light starts at 0, and before the injection the switch does nothing.
    Use(*m.lightSwitch);
    EXPECT_EQ(m.item->indexLight, 0) << "not injected yet";
    TakePotion(0, 2);
    Use(*m.item);
    // Six presses go through 1, 2, 3, 4, 5 and back to 0, so the run covers the wrap from the last
    // colour to the first.
    for (int k = 1; k <= 6; ++k) {
        Use(*m.lightSwitch);
        EXPECT_EQ(m.item->indexLight, k % 6);
        EXPECT_EQ(m.light->material, potions[k % 6]);
    }
}

TEST_F(ColorMissionTest, ARightPotionWithTheLightLeftWrongWakesTheMonster) {
    auto& m = monsters[0];
    TakePotion(0, 2);
    Use(*m.item);
    // The light is still 0 while this monster needs 4. The countdown's end marks the monster
    // finished in either case, but here it attacks and is not counted.
    RunFor(kTimeSelectLight + 0.05f);
    EXPECT_TRUE(m.item->isFinish);
    EXPECT_EQ(State(m.animator), "NgoiDay");
    EXPECT_TRUE(m.body->IsAttacking());
    // Play ends at once, before the lose screen, which waits until the monster has reached the
    // player.
    EXPECT_FALSE(game2->isGamePlay);
    EXPECT_EQ(color->countItemKimTiem, 0);
    EXPECT_TRUE(Await([&] { return LoseShown(); }, 20)) << "the monster reaches the player";
}

TEST_F(ColorMissionTest, AWrongPotionLosesThreeSecondsLaterWhateverTheLight) {
    auto& m = monsters[0];
    // 1 with 1 gives potion 1, while monster 0 needs 4.
    TakePotion(1, 1);
    const double start = Now();
    Use(*m.item);
    EXPECT_FALSE(game2->isGamePlay);
    EXPECT_EQ(m.txtTime->text, "00:04") << "the countdown starts all the same";
    // The fitting light is set on purpose: it must not save a monster that got the wrong potion.
    SetLight(0, 4);
    RunUntil(start, MissionColor::kWrongAttackDelay - 0.05);
    EXPECT_EQ(State(m.animator), "Nam");
    EXPECT_FALSE(m.body->IsAttacking());
    RunUntil(start, MissionColor::kWrongAttackDelay + 0.05);
    EXPECT_EQ(State(m.animator), "NgoiDay");
    EXPECT_TRUE(m.body->IsAttacking());
    // The two delays follow one another: the monster first lies still, then gets up and attacks,
    // and only after the second delay is the loss shown.
    const double losesAt = MissionColor::kWrongAttackDelay + MissionColor::kWrongLoseDelay;
    RunUntil(start, losesAt - 0.05);
    EXPECT_FALSE(LoseShown());
    RunUntil(start, losesAt + 0.05);
    EXPECT_TRUE(LoseShown());
    EXPECT_TRUE(audio->audioSoundFx->clip && audio->audioSoundFx->clip->Name() == "Lose");
    // The countdown still ran out, but counts nothing after the death.
    RunUntil(start, kTimeSelectLight + 0.1);
    EXPECT_EQ(color->countItemKimTiem, 0);
}

// The second monster needs colour 0, which its light shows from the start. The wrong potion is
// then the one thing that keeps it from counting.
class LastMonsterOfColourZeroTest : public ColorFixture {
  protected:
    // Spelled out although the fixture has the same colours, so that this case holds if the
    // default is changed.
    std::vector<int> MonsterColours() const override { return {4, 0}; }
};

TEST_F(LastMonsterOfColourZeroTest, AWrongPotionOnItLosesWithoutTheClosingSceneOrProgress) {
    // The stored mission and the one held in memory are set separately, and both are read back at
    // the end.
    InfoPlayer::SaveIndexMissionPlayer(1);
    InfoPlayer::ins->indexMissionNow = 1;
    // Brings the count to one of two, so counting the next monster would start the closing scene.
    Solve(0);
    ASSERT_EQ(color->countItemKimTiem, 1);
    // Its light already shows colour 0, the one it needs, but the potion is wrong.
    auto& last = monsters[1];
    // Guards the case itself: if the light did not fit already, the test would pass for the wrong
    // reason.
    ASSERT_EQ(last.item->indexLight, last.item->idColorMonster);
    TakePotion(2, 2);
    const double start = Now();
    Use(*last.item);
    RunUntil(start, 3.05);
    EXPECT_TRUE(LoseShown());
    // Waits through the countdown and the closing scene's start delay, so a scene started by
    // mistake would be visible.
    RunFor(kTimeSelectLight + MissionColor::kFinishStartDelay + 1);
    EXPECT_EQ(color->countItemKimTiem, 1);
    EXPECT_FALSE(color->isFinishMission);
    EXPECT_FALSE(color->cameraFinishMission->ActiveSelf());
    EXPECT_EQ(Stored("indexMissionPlayer"), 1);
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 1);
}

TEST_F(ColorMissionTest, TheSameMonsterInjectedTwiceCountsOnceAndItsCountdownStartsAgain) {
    auto& m = monsters[1]; // colour 0: its light is right from the start
    TakePotion(0, 0);
    Use(*m.item);
    RunFor(2.0f);
    EXPECT_EQ(m.txtTime->text, "00:02");
    TakePotion(0, 0);
    Use(*m.item);
    EXPECT_EQ(m.txtTime->text, "00:04") << "the second injection starts the countdown again";
    // Two seconds have already passed, so this ends one second after the first countdown was due
    // and one second before the second is.
    RunFor(kTimeSelectLight - 1.0f);
    EXPECT_FALSE(m.item->isFinish) << "the first countdown no longer runs";
    RunFor(1.1f);
    EXPECT_EQ(color->countItemKimTiem, 1);
    // Injected once more after its countdown ended: still one.
    TakePotion(0, 0);
    Use(*m.item);
    RunFor(kTimeSelectLight + 0.1f);
    EXPECT_EQ(color->countItemKimTiem, 1);
    EXPECT_EQ(txtColor->text, "1/2");
}

TEST_F(ColorMissionTest, TheOfferInjectsTheNextMonsterNotYetInjected) {
    // Monster 0 is injected by hand; the offer takes monster 1 and drops the held syringe.
    TakePotion(0, 2);
    // Monster 0 now counts as injected, but its countdown is still running and its light is still
    // wrong.
    Use(*monsters[0].item);
    TakePotion(1, 1);
    color->AutoTiem();
    EXPECT_FALSE(color->isCanTiem);
    EXPECT_FALSE(handSyringeParent->ActiveSelf());
    EXPECT_TRUE(monsters[1].item->isDaTiem);
    world->Tick();
    EXPECT_EQ(State(monsters[1].animator), "NgoiDay");
    // This one is monster 1: the offer counts it straight away, without a countdown or a light.
    // Monster 0 has not been counted.
    EXPECT_EQ(color->countItemKimTiem, 1);
    EXPECT_EQ(txtColor->text, "1/2");
    EXPECT_TRUE(monsters[1].txtTime->text.empty()) << "no countdown for an offered monster";
    // Every monster injected: nothing more.
    color->AutoTiem();
    EXPECT_EQ(color->countItemKimTiem, 1);
    EXPECT_FALSE(color->isFinishMission);
}

TEST_F(ColorMissionTest, TheOfferPopupInjectsOnlyWithTheReward) {
    auto& o = Object("AutoTiemPopup", popups, false);
    // The mission is wired in while the popup is still inactive.
    auto& offer = o.AddComponent<AutoTiemMonster>();
    offer.missionColor = color;
    o.SetActive(true);
    ads.rewardedReady = true;
    offer.EventGetVideo();
    ads.RewardedClosesEarly();
    EXPECT_FALSE(monsters[0].item->isDaTiem);
    EXPECT_TRUE(o.ActiveSelf());
    // The video is marked ready again after the one that was closed early.
    ads.rewardedReady = true;
    offer.EventGetVideo();
    ads.RewardGranted();
    RunFor(0.1f);
    EXPECT_TRUE(monsters[0].item->isDaTiem);
    EXPECT_EQ(color->countItemKimTiem, 1);
    EXPECT_FALSE(o.ActiveSelf());
}

TEST_F(ColorMissionTest, TheClosingSceneRunsOnItsTimelineAndFinishesTheMission) {
    InfoPlayer::SaveIndexMissionPlayer(1);
    InfoPlayer::ins->indexMissionNow = 1;
    uiColor->SetActive(true);
    // The first monster is solved by hand and the second through the offer, which brings the count
    // to two of two and starts the closing scene.
    Solve(0);
    color->AutoTiem();
    const double start = Now();
    analytics.events.clear();
    EXPECT_TRUE(color->isFinishMission);
    // The mission is marked finished immediately, but the player keeps the controls until the
    // start delay has passed.
    EXPECT_TRUE(Controls());
    RunUntil(start, MissionColor::kFinishStartDelay + 0.05);
    EXPECT_FALSE(Controls());
    EXPECT_EQ(hudGroup->alpha, 0.0f);
    EXPECT_TRUE(color->cameraFinishMission->ActiveSelf());
    EXPECT_NE(State(doctorAnimator), "Talk");
    RunUntil(start, 2.05);
    EXPECT_EQ(State(doctorAnimator), "Talk");
    EXPECT_EQ(voice->clip, doctor->audioFindJester);
    EXPECT_TRUE(voice->IsPlaying());
    RunUntil(start, 8.95);
    EXPECT_FALSE(color->keyCard->ActiveSelf());
    RunUntil(start, 9.05);
    EXPECT_EQ(State(doctorAnimator), "ChiaTay");
    EXPECT_TRUE(color->keyCard->ActiveSelf());
    // Just before the hand-back nothing has been given yet: the controls are off and the mission
    // in memory is still 1.
    RunUntil(start, 10.95);
    EXPECT_FALSE(Controls());
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 1);
    RunUntil(start, 11.05);
    EXPECT_TRUE(Controls());
    EXPECT_EQ(hudGroup->alpha, 1.0f);
    EXPECT_FALSE(color->cameraFinishMission->ActiveSelf());
    EXPECT_FALSE(tray->ActiveSelf());
    EXPECT_TRUE(color->jesterStartMission3->ActiveSelf());
    for (auto& light : color->lightHanhLang)
        EXPECT_TRUE(light->ActiveSelf());
    EXPECT_FALSE(color->lightHanhLangNhay->ActiveSelf());
    EXPECT_FALSE(color->chuotTuiHanhLang1->ActiveSelf());
    EXPECT_FALSE(uiColor->ActiveSelf());
    // Progress moves from mission 1 to 2 both in the store and in memory, and the start event of
    // that mission, numbered one higher, is sent once.
    EXPECT_EQ(Stored("indexMissionPlayer"), 2);
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 2);
    EXPECT_EQ(Hint(), "Miss_6");
    EXPECT_EQ(analytics.Count("MAP_02_03_START"), 1);
    // The card is taken, after the mission too.
    Use(*keyCardItem);
    EXPECT_FALSE(keyCardItem->Object().ActiveSelf());
    EXPECT_TRUE(game2->isKeyCard);
    // Nothing of the lab reacts any more.
    Press(1, 0);
    EXPECT_EQ(color->color1, -1);
}

TEST_F(ColorMissionTest, ADeathDuringTheClosingSceneGivesNothingBackAndSavesNothing) {
    InfoPlayer::SaveIndexMissionPlayer(1);
    InfoPlayer::ins->indexMissionNow = 1;
    Solve(0);
    color->AutoTiem();
    const double start = Now();
    // Second 5 lies in the doctor's talk, before the key card is due at 9 and the hand-back at 11.
    RunUntil(start, 5);
    Die();
    RunUntil(start, 12);
    // By second 12 the scene would have ended. The camera is released, but the controls stay off,
    // the card stays hidden and the progress stays where it was.
    EXPECT_FALSE(Controls());
    EXPECT_EQ(hudGroup->alpha, 0.0f);
    EXPECT_FALSE(color->cameraFinishMission->ActiveSelf());
    EXPECT_FALSE(color->keyCard->ActiveSelf());
    EXPECT_EQ(Stored("indexMissionPlayer"), 1);
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 1);
    EXPECT_NE(Hint(), "Miss_6");
}

TEST_F(ColorMissionTest, TheClosingSceneStartsOnce) {
    analytics.events.clear();
    color->EventFinishMission();
    RunFor(0.5f);
    // Called again while the first call's scene is under way. The 12 seconds that follow cover a
    // whole scene, so a second one would show as a second step or event.
    color->EventFinishMission();
    RunFor(12);
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 1) << "one progress step, from mission 0";
    EXPECT_EQ(Stored("indexMissionPlayer"), 1);
    EXPECT_EQ(analytics.Count("MAP_02_02_START"), 1);
}

TEST_F(ColorMissionTest, TheReplayLeavesTheLabDoneWithoutProgress) {
    InfoPlayer::SaveIndexMissionPlayer(2);
    InfoPlayer::ins->indexMissionNow = 2;
    uiColor->SetActive(true);
    analytics.events.clear();
    // Leads straight to the lab's final state, with no scene and no wait: the card is already
    // held, the monsters are up and the corridor has its later lights.
    color->ActionFinishMission.Invoke();
    world->Tick();
    EXPECT_TRUE(color->isFinishMission);
    EXPECT_TRUE(game2->isKeyCard);
    for (auto& m : monsters)
        EXPECT_EQ(State(m.animator), "NgoiDay");
    for (auto& light : color->lightHanhLang)
        EXPECT_TRUE(light->ActiveSelf());
    EXPECT_FALSE(color->lightHanhLangNhay->ActiveSelf());
    EXPECT_FALSE(color->chuotTuiHanhLang1->ActiveSelf());
    EXPECT_FALSE(uiColor->ActiveSelf());
    EXPECT_EQ(Hint(), "Miss_6");
    // The lab counted before, so neither the progress nor the analytics may change.
    EXPECT_EQ(Stored("indexMissionPlayer"), 2);
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 2);
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(ColorMissionTest, MonstersLieAsleepUntilTheMissionIsDone) {
    for (auto& m : monsters)
        EXPECT_EQ(State(m.animator), "Nam");
    // Set by hand so that the closing scene does not run; the monster made next has to choose its
    // pose from this flag when it starts.
    color->isFinishMission = true;
    auto& late = Usable("LateMonster", vec3(0, 1, 9), [](ItemMissionColor& it) {
        it.isMonster = true;
        it.materialLightMonster = {nullptr};
    });
    auto& a = ColorAnimated(late.Object());
    // The animator is assigned before activation, because the pose is set once the monster starts.
    late.aniMonster = eng::AnimatorRef(&a);
    late.Object().SetActive(true);
    world->Tick();
    EXPECT_EQ(State(&a), "NgoiDay");
}

TEST_F(ColorMissionTest, TheRoomPreviewShowsOncePerInstall) {
    auto& entry = *body->GetComponent<eng::CharacterController>();
    color->OnTriggerEnter(entry);
    EXPECT_TRUE(color->camTut->ActiveSelf());
    // Stored when the preview begins, not when it ends, so leaving halfway still counts as shown.
    EXPECT_EQ(Stored(MissionColor::kKeyTutorial), 1);
    RunFor(MissionColor::kPreviewSeconds - 0.05f);
    EXPECT_TRUE(color->camTut->ActiveSelf());
    RunFor(0.1f);
    EXPECT_FALSE(color->camTut->ActiveSelf());
    color->OnTriggerEnter(entry);
    EXPECT_FALSE(color->camTut->ActiveSelf());
    // A later launch reads the stored flag.
    InfoPlayer::LoadSaved();
    color->OnTriggerEnter(entry);
    EXPECT_FALSE(color->camTut->ActiveSelf());
}

TEST_F(ColorMissionTest, SymbolsFollowTheColoursAndTheSetting) {
    auto& m = monsters[0];
    auto& text = Object("LightSymbol", &m.item->Object()).AddComponent<eng::Text3D>();
    auto& symbol = text.Object().AddComponent<ColorSymbol>();
    symbol.missionColor = color;
    symbol.txtSymbol = &text;
    // Links the symbol to the light, so turning the switch also updates the letter.
    m.item->symbolLight = &symbol;
    TakePotion(0, 2);
    Use(*m.item);
    Use(*m.lightSwitch);
    // One press moves the light from 0 to 1, whose symbol is B.
    EXPECT_EQ(text.text, "B");
    Mix(1, 2);
    // 1 with 2 gives potion 5, and the symbol joins the letters of its two colours.
    EXPECT_EQ(bottleSymbolText->text, "BC");
    InfoPlayer::SettingColorSymbol = 1;
    // Changing the setting does not touch the texts by itself; the refresh clears them and, with
    // the setting back at 0, writes the same letters again.
    ColorSymbol::RefreshAll(*world);
    EXPECT_EQ(text.text, "");
    EXPECT_EQ(bottleSymbolText->text, "");
    InfoPlayer::SettingColorSymbol = 0;
    ColorSymbol::RefreshAll(*world);
    EXPECT_EQ(text.text, "B");
    EXPECT_EQ(bottleSymbolText->text, "BC");
}

TEST_F(ColorMissionTest, ContentOutOfRangeIsLoggedAndDoesNothing) {
    auto& m = monsters[0];
    // Emptied after the monster has started, so the switch is what meets the missing list. It must
    // log the problem and leave the light at 0.
    m.item->materialLightMonster.clear();
    TakePotion(0, 2);
    Use(*m.item);
    eng::Log::ClearRecent();
    Use(*m.lightSwitch);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "no light colours"));
    EXPECT_EQ(m.item->indexLight, 0);
    // A colour list too short for the mix.
    Use(*reset);
    // Three entries leave the indices 0 to 2. 0 with 2 gives potion 4, which has no entry, so the
    // mix must end without a potion and without filling the bottle.
    color->dataColors.resize(3);
    Mix(0, 2);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "potion colour 4 is not one of the 3 colours"));
    EXPECT_FALSE(color->IsPotionReady());
    EXPECT_FALSE(bottleMesh->enabled);
}

} // namespace
} // namespace colortest
