// Chapter 1's trigger volumes on the player: the door tutorials, the drone mission's end and its
// progress rule, the pig's idle sound, the train-barrier notice once per run, the start room's exit.
#include "tests/player/PlayerChapter1Fixture.h"

namespace playertest {
namespace {

using PlayerChapter1Test = PlayerChapter1Fixture;

struct ProgressCase {
    const char* name;
    int storedChapter, storedMission; // the saved furthest point
    int missionNow;                   // where the play stands in chapter 1
    bool advancesSave;
};

class FinishMission1Test : public PlayerChapter1Fixture,
                           public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(FinishMission1Test, TheEndVolumeRecordsProgressOnlyAtTheFurthestPoint) {
    const auto& c = GetParam();
    // Sets up two separate positions: the saved furthest point here, and below it where the
    // current play stands. The end volume moves the second every time and the first only when they
    // agree.
    InfoPlayer::SaveIndexChapterPlayer(c.storedChapter);
    InfoPlayer::SaveIndexMissionPlayer(c.storedMission);
    InfoPlayer::RewardMissionFlycam = 0;
    InfoPlayer::ins->indexChapterNow = 1;
    InfoPlayer::ins->indexMissionNow = c.missionNow;
    // Building the scene may already have sent events. Clearing them lets the test demand exactly
    // one from the volume.
    analytics.events.clear();

    Enter(*finishVolume);

    // The stored value and its copy in memory are both checked, since updating just one would
    // leave them apart.
    EXPECT_EQ(Stored("indexMissionPlayer"), c.advancesSave ? c.storedMission + 1 : c.storedMission);
    EXPECT_EQ(InfoPlayer::indexMissionPlayer, c.advancesSave ? c.storedMission + 1 : c.storedMission);
    EXPECT_EQ(noti->ActiveSelf(), c.advancesSave);
    EXPECT_EQ(InfoPlayer::RewardMissionFlycam, c.advancesSave ? 1 : 0);
    // Whatever the save, the play moves on.
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, c.missionNow + 1);
    EXPECT_FALSE(finishVolume->ActiveSelf());
    EXPECT_FALSE(uiFlycam->ActiveSelf());
    EXPECT_TRUE(uiSort->ActiveSelf());
    EXPECT_TRUE(KangarooChasing());
    EXPECT_EQ(Hint(), "Miss_2");
    // Stops the test here if nothing was sent, because the next line reads the first event.
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0], GameManager::ProgressEventName(1, c.missionNow + 1));
}

// A saved chapter 2 is ahead of chapter 1 even at mission 0, and saved mission 2 is ahead of
// mission 0 in the same chapter. Replaying from behind must leave both saves alone.
INSTANTIATE_TEST_SUITE_P(Progress, FinishMission1Test,
                         ::testing::Values(ProgressCase{"Furthest", 1, 0, 0, true},
                                           ProgressCase{"LaterChapterSaved", 2, 0, 0, false},
                                           ProgressCase{"LaterMissionSaved", 1, 2, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerChapter1Test, TheEndVolumeFiresOnce) {
    InfoPlayer::SaveIndexChapterPlayer(1);
    InfoPlayer::SaveIndexMissionPlayer(0);
    InfoPlayer::ins->indexMissionNow = 0;
    analytics.events.clear();
    Enter(*finishVolume);
    // The first entry switched the volume off, so this one must have no effect. If it fired again,
    // the mission would be 2 and a second event would be sent.
    Enter(*finishVolume);
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 1);
    EXPECT_EQ(Stored("indexMissionPlayer"), 1);
    EXPECT_EQ(analytics.Count("MAP_01_02_START"), 1);
    EXPECT_EQ(analytics.events.size(), 1u);
}

TEST_F(PlayerChapter1Test, TheBarrierNoticeOpensOncePerRun) {
    // A repeating popup, so only the trigger's own flag can keep it shut.
    popupList[PlayerChapter1::kPopupRaoChanTau]->isLoop = true;
    auto& barrier = Volume("RaoChanTau");
    Enter(barrier);
    EXPECT_TRUE(PopupOpen(8));
    EXPECT_TRUE(chapter1->isPopupRaoChanTau);
    // The popup has to be shut before the second entry, so that the last check can only see a
    // reopening.
    ClosePopups();
    Enter(barrier);
    EXPECT_FALSE(PopupOpen(8));
}

struct DoorCase {
    const char* name;
    bool droneUsable;
    bool doorOpened; // the drone has already opened the door once
    bool bubbleShown;
    bool droneTutorial;
};

class TutDoorTest : public PlayerChapter1Fixture, public ::testing::WithParamInterface<DoorCase> {};

TEST_P(TutDoorTest, TheDoorVolumeTeachesWhatThePlayerCanDoNext) {
    const auto& c = GetParam();
    game1->isFlycam = c.droneUsable;
    // Nothing is written in the other cases; they depend on the key being absent at the start.
    if (c.doorOpened) eng::PrefsStore::Main().SetInt(DoorManager::kKeyFinishFlyCamOpenDoor, 1);
    // Removes any earlier voice clip, so Voice reports only what entering the volume started.
    audio->audioMission->SetClip(nullptr);
    Enter(Volume("TutDoor"));
    // Either way the walk-to-the-door bubble counts as seen afterwards.
    EXPECT_TRUE(BubbleSeen(2));
    // Compares two truth values, so the cases without the bubble also fail if its voice is played.
    EXPECT_EQ(Voice() == "voice2", c.bubbleShown);
    EXPECT_EQ(DroneTutorialShown(), c.droneTutorial);
}

// All four combinations. Whether the door was opened before matters only with a usable drone: it
// turns the drone tutorial off, while without a drone the bubble is shown either way.
INSTANTIATE_TEST_SUITE_P(Door, TutDoorTest,
                         ::testing::Values(DoorCase{"NoDrone", false, false, true, false},
                                           DoorCase{"NoDroneDoorOpened", false, true, true, false},
                                           DoorCase{"DroneReady", true, false, false, true},
                                           DoorCase{"DroneReadyDoorOpened", true, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerChapter1Test, ThePigIdleVolumePlaysItsCue) {
    // Ensures that the cue read below comes from this volume and not from the scene's start.
    ClearCue();
    Enter(Volume("PigIdle"));
    EXPECT_EQ(Cue(), "PigIdle");
}

TEST_F(PlayerChapter1Test, LeavingTheStartRoomShowsBubbleOneAndEnteringItDoesNot) {
    auto& start = Volume("OutFirst");
    Enter(start);
    // Checked between entering and leaving, so that a bubble shown on the way in is not mistaken
    // for one shown on the way out.
    EXPECT_FALSE(BubbleSeen(1));
    Leave(start);
    EXPECT_TRUE(BubbleSeen(1));
}

TEST_F(PlayerChapter1Test, AnUntaggedVolumeDoesNothing) {
    auto& v = Volume("Untagged");
    v.SetTag("");
    Enter(v);
    Leave(v);
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(PopupOpen(i));
    EXPECT_FALSE(BubbleSeen(1));
    EXPECT_FALSE(BubbleSeen(2));
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 0);
}

TEST_F(PlayerChapter1Test, ThePlayerWalkingIntoTheEndVolumeFiresIt) {
    // Other tests call Enter themselves. Here the volume is put in the player's path so that the
    // physics has to report the contact.
    finishVolume->GetTransform().SetPosition(vec3(0, 1, 3));
    world->Tick();
    Stick(0, 1);
    // At the walking speed of 5 this covers about 7.5 units, well past the volume at z 3.
    RunFor(1.5f);
    Stick(0, 0);
    EXPECT_FALSE(finishVolume->ActiveSelf());
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 1);
}

} // namespace
} // namespace playertest
