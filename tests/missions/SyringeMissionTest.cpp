// The syringe mission: the start in the doctor's room, the doctor's talk, picking and delivering
// the syringes into the doctor's slots, the store door's button, the one-syringe offer, the finish
// with the doctor's walk-off, the replay of the finished mission, and short content.
#include "tests/missions/Chapter2Fixture.h"

namespace ch2test {
namespace {

using SyringeMissionTest = Chapter2Fixture;

// The talk is bracketed: checks just short of its end still see the player held, and checks just
// past it see the controls handed back.
TEST_F(SyringeMissionTest, EnteringTheRoomOpensTheDoorsShowsTheSyringesAndTheDoctorTalksForFiveSeconds) {
    EnterRoom();
    world->Tick();
    EXPECT_TRUE(mission->isMissionStart);
    for (auto* s : syringes)
        EXPECT_TRUE(s->Object().ActiveSelf());
    EXPECT_EQ(State(buttonAnimator), "Open");
    EXPECT_EQ(State(droneDoorAnimator), "Close");
    EXPECT_TRUE(mission->cameraStartMission->ActiveSelf());
    EXPECT_EQ(State(doctorAnimator), "Talk");
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_FALSE(Controls());
    // Written as one negated condition, so it holds as soon as one of the three is off: the menu
    // away from the canvas, the HUD faded, or the HUD not taking input.
    EXPECT_FALSE(menu->IsOnCanvas() && hudGroup->alpha == 1.0f && hudGroup->interactable);

    // Both runs below are measured from this one moment, so the second ends 0.05 s past the talk's
    // length and not a further whole talk after the first.
    const double start = Now();
    RunUntil(start, DoctorMission::kTalkSeconds - 0.05);
    EXPECT_FALSE(Controls());
    // The stored flag turns from 0 to 1 with the end of the talk, not with the entry into the
    // room.
    EXPECT_EQ(Stored(DoctorMission::kKeyStartMissionKimTiem), 0);
    RunUntil(start, DoctorMission::kTalkSeconds + 0.05);
    EXPECT_EQ(Stored(DoctorMission::kKeyStartMissionKimTiem), 1);
    EXPECT_FALSE(mission->cameraStartMission->ActiveSelf());
    EXPECT_EQ(State(doctorAnimator), "ChiaTay");
    EXPECT_TRUE(Controls());
    EXPECT_EQ(hudGroup->alpha, 1.0f);
    EXPECT_TRUE(PopupOpen(MissionKimTiem::kPopupGetKimTiem));

    // A second entry starts nothing again.
    ClosePopups();
    EnterRoom();
    // A restarted talk would show here: he would be back in "Talk" and the controls would be gone
    // again.
    EXPECT_EQ(State(doctorAnimator), "ChiaTay");
    EXPECT_TRUE(Controls());
}

TEST_F(SyringeMissionTest, ADeathDuringTheTalkGetsNothingBack) {
    EnterRoom();
    Die();
    // Runs past the moment the talk would have ended, since that is when the controls, the HUD and
    // the popup come back for a living player.
    RunFor(DoctorMission::kTalkSeconds + 0.1f);
    EXPECT_FALSE(Controls());
    EXPECT_EQ(hudGroup->alpha, 0.0f);
    EXPECT_FALSE(PopupOpen(MissionKimTiem::kPopupGetKimTiem));
    EXPECT_FALSE(mission->cameraStartMission->ActiveSelf());
}

TEST_F(SyringeMissionTest, CountsPicksFillsSlotsInOrderAndTheLastDeliveryFinishes) {
    // The saved index and the one in memory both start at 0, so the step to 1 at the finish can be
    // seen in each.
    InfoPlayer::SaveIndexChapterPlayer(2);
    InfoPlayer::SaveIndexMissionPlayer(0);
    InfoPlayer::ins->indexMissionNow = 0;
    StartAndTalk();
    // Events from the start are dropped here, so the count of MAP_02_02_START after the loop
    // covers the deliveries alone.
    analytics.events.clear();
    for (int i = 0; i < kSyringes; ++i) {
        // Each round is one full carry, because a pickup turns canPick off and only the delivery
        // turns it on again. The counter reads "1/4" at i = 0 and "4/4" at i = 3.
        Use(*syringes[i]);
        EXPECT_EQ(txtKim->text, std::to_string(i + 1) + "/4");
        EXPECT_FALSE(syringes[i]->Object().ActiveSelf());
        EXPECT_TRUE(hand->ActiveSelf());
        EXPECT_FALSE(player->canPick);
        // Comparing two booleans checks both directions: the hint has to appear with the fourth
        // pickup and must not be there after the first three.
        EXPECT_EQ(tut->strAction == "Tut_2_5", i == kSyringes - 1);
        Use(*delivery);
        EXPECT_FALSE(hand->ActiveSelf());
        EXPECT_TRUE(player->canPick);
        // The delivered syringe sits in the slot of its turn, showing.
        auto* slot = slots->GetTransform().Child(i);
        // Asserted, not expected, because the next line reads child 0 and an empty slot has none.
        ASSERT_EQ(slot->ChildCount(), 1);
        EXPECT_EQ(&slot->Child(0)->Object(), &syringes[i]->Object());
        EXPECT_EQ(mission->countKimTiemPut, i + 1);
        bool last = i == kSyringes - 1;
        // The first three deliveries open the popup and the fourth finishes the mission without
        // it. Popups are closed at the end of each round, so the check sees what its own delivery
        // opened.
        EXPECT_EQ(PopupOpen(MissionKimTiem::kPopupGetKimTiem), !last) << "delivery " << i;
        ClosePopups();
    }
    EXPECT_TRUE(mission->isFinishMission);
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 1);
    EXPECT_EQ(Stored("indexMissionPlayer"), 1);
    EXPECT_EQ(Hint(), "Miss_5");
    EXPECT_EQ(analytics.Count("MAP_02_02_START"), 1);
    EXPECT_TRUE(uiColor->ActiveSelf());
    world->Tick();
    // The doctor takes his hand back, the door opens, and after a second he walks off.
    EXPECT_EQ(State(doctorAnimator), "RutTay");
    EXPECT_FALSE(slots->ActiveSelf());
    EXPECT_FALSE(tray->ActiveSelf());
    EXPECT_TRUE(missionDoor->isOpen);
    RunFor(DoctorMission::kWalkDelay + 0.05f);
    EXPECT_EQ(State(doctorAnimator), "Walk");
    EXPECT_FALSE(uiKim->ActiveSelf());
}

TEST_F(SyringeMissionTest, HandsFullOpensTheNoticeAndLeavesTheSecondSyringe) {
    StartAndTalk();
    Use(*syringes[0]);
    // Tried with the first syringe still in hand. The refusal has to leave the second one
    // untouched: visible, unpicked and uncounted.
    Use(*syringes[1]);
    EXPECT_TRUE(PopupOpen(ItemMissionKimTiem::kPopupHandsFull));
    EXPECT_TRUE(syringes[1]->Object().ActiveSelf());
    EXPECT_FALSE(syringes[1]->isPick);
    EXPECT_EQ(mission->countItemKimTiem, 1);
    EXPECT_EQ(txtKim->text, "1/4");
}

TEST_F(SyringeMissionTest, TheDeliveryPointWithEmptyHandsChangesNothing) {
    StartAndTalk();
    Use(*delivery);
    EXPECT_TRUE(player->canPick);
    EXPECT_EQ(mission->countKimTiemPut, 0);
    EXPECT_FALSE(PopupOpen(MissionKimTiem::kPopupGetKimTiem));
    // The label still shows its wording from before the first pickup; an empty delivery must not
    // turn it into a count.
    EXPECT_EQ(txtKim->text, "Syringes");
}

TEST_F(SyringeMissionTest, TheDoorButtonIsLockedUntilTheMissionStarts) {
    Use(*doorButton);
    EXPECT_FALSE(storeDoor->isOpen);
    EXPECT_TRUE(PopupOpen(ItemMissionKimTiem::kPopupLockedDoor));
    EXPECT_EQ(tut->strAction, "Tut_2_4");
    ClosePopups();
    StartAndTalk();
    // The same button again, with the mission now started. The earlier popup was closed first, so
    // the last check would catch a new one.
    Use(*doorButton);
    EXPECT_TRUE(storeDoor->isOpen);
    EXPECT_FALSE(PopupOpen(ItemMissionKimTiem::kPopupLockedDoor));
}

TEST_F(SyringeMissionTest, TheOfferHandsOverTheFirstUnpickedSyringeOrNothing) {
    StartAndTalk();
    // Syringe 0 is picked and delivered, which leaves the hands free and makes index 1 the first
    // unpicked one.
    Use(*syringes[0]);
    Use(*delivery);
    ClosePopups();
    offer->Object().SetActive(true);
    ads.rewardedReady = true;
    offer->EventGetVideo();
    ads.RewardGranted();
    world->Tick();
    EXPECT_TRUE(syringes[1]->isPick);
    EXPECT_FALSE(syringes[2]->isPick);
    EXPECT_EQ(txtKim->text, "2/4");
    EXPECT_FALSE(offer->Object().ActiveSelf());

    // With every syringe picked the offer just closes.
    Use(*delivery);
    // Starts at 2: syringe 0 was delivered at the beginning, and syringe 1 came from the offer and
    // has just been delivered.
    for (int i = 2; i < kSyringes; ++i)
        Deliver(i);
    ClosePopups();
    offer->Object().SetActive(true);
    ads.rewardedReady = true;
    offer->EventGetVideo();
    ads.RewardGranted();
    world->Tick();
    EXPECT_FALSE(offer->Object().ActiveSelf());
    // Still 4 after the second reward: with nothing left to hand over, the count must not reach 5.
    EXPECT_EQ(mission->countItemKimTiem, 4);
}

TEST_F(SyringeMissionTest, TheOfferWithoutTheRewardPicksNothing) {
    StartAndTalk();
    offer->Object().SetActive(true);
    ads.rewardedReady = true;
    offer->EventGetVideo();
    ads.RewardedClosesEarly();
    world->Tick();
    // Unlike after a reward, the offer stays open when the video is closed early.
    EXPECT_TRUE(offer->Object().ActiveSelf());
    EXPECT_EQ(mission->countItemKimTiem, 0);
}

TEST_F(SyringeMissionTest, TheDoctorWalksTheWholePathOnceAndTurnsAside) {
    StartAndTalk();
    for (int i = 0; i < kSyringes; ++i)
        Deliver(i);
    ClosePopups();
    // A bound event asking again while he walks, and again after, changes nothing.
    RunFor(DoctorMission::kWalkDelay + 0.5f);
    // This call falls half a second into the walk, as the run above outlasts the delay by that
    // much.
    doctor->PlayerFinishMission();
    RunFor(5);
    vec3 at = doctor->GetTransform().Position();
    EXPECT_NEAR(at.x, 3, 0.1);
    EXPECT_NEAR(at.z, 24, 0.1);
    // The path has two waypoints, so 2 means both were passed; a second walk would move the count
    // or the animation state.
    EXPECT_EQ(doctor->countPath, 2);
    RunFor(DoctorMission::kFinalTurnSeconds + 0.1f);
    EXPECT_EQ(State(doctorAnimator), "Idle");
    // The angle is wrapped before comparing, since the same heading may read as 270 or as -90.
    EXPECT_NEAR(eng::WrapAngle180(doctor->GetTransform().LocalEulerAngles().y), DoctorMission::kFinalYaw,
                0.5);
    doctor->EventFinishMissionPickKimTiem();
    RunFor(1);
    EXPECT_EQ(State(doctorAnimator), "Idle");
    EXPECT_EQ(doctor->countPath, 2);
}

TEST_F(SyringeMissionTest, AWalkOffPathWithoutWaypointsEndsAtOnceWithAnError) {
    // Child 0 is detached twice because the remaining waypoint moves down to index 0 after the
    // first removal.
    walkPath->GetTransform().Child(0)->Object().SetParent(nullptr);
    walkPath->GetTransform().Child(0)->Object().SetParent(nullptr);
    doctor->StartFinishMission();
    RunFor(DoctorMission::kWalkDelay + 0.1f);
    EXPECT_EQ(State(doctorAnimator), "Idle");
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "has no waypoints"));
}

TEST_F(SyringeMissionTest, ShortSlotsStillCountTheDelivery) {
    // Slot 3 is the last, so deliveries 0 to 2 find their slots and the fourth finds none. It must
    // still count, or the mission could never finish.
    slots->GetTransform().Child(3)->Object().SetParent(nullptr);
    StartAndTalk();
    for (int i = 0; i < kSyringes; ++i)
        Deliver(i);
    EXPECT_TRUE(mission->isFinishMission);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "no slot 3"));
}

TEST_F(SyringeMissionTest, TheReplayPutsTheLevelAfterTheMission) {
    doorButton->Object().SetActive(false);
    // Called directly on a mission that was never started, so the replay has to set the started
    // flag as well as the finished one.
    mission->FinishMission();
    world->Tick();
    EXPECT_TRUE(mission->isMissionStart);
    EXPECT_TRUE(mission->isFinishMission);
    EXPECT_EQ(State(buttonAnimator), "Open");
    EXPECT_EQ(State(droneDoorAnimator), "Close");
    EXPECT_TRUE(game2->isFlycam);
    EXPECT_TRUE(player->controlFlyCam->ActiveSelf());
    EXPECT_TRUE(btnFlycam->ActiveSelf());
    EXPECT_TRUE(drone->Object().ActiveSelf());
    EXPECT_FALSE(uiKim->ActiveSelf());
    EXPECT_TRUE(uiColor->ActiveSelf());
    EXPECT_EQ(Hint(), "Miss_5");
    EXPECT_TRUE(missionDoor->isOpen);
    // None of them was picked in this test; the replay itself has to hide them.
    for (auto* s : syringes)
        EXPECT_FALSE(s->Object().ActiveSelf());
    RunFor(DoctorMission::kWalkDelay + 0.05f);
    EXPECT_EQ(State(doctorAnimator), "Walk");
    // The chapter's progress is the replay's business, not the mission's.
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 0);
}

TEST_F(SyringeMissionTest, TheFindJesterLinePlaysOnTheDoctorsVoice) {
    doctor->EventAudioFindJester();
    // Asserted because the next line reads the clip's name.
    ASSERT_TRUE(voice->clip);
    EXPECT_EQ(voice->clip->Name(), "find the jester");
    EXPECT_TRUE(voice->IsPlaying());
}

} // namespace
} // namespace ch2test
