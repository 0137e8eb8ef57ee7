// Chapter 1 played by the scripted runner from a fresh data folder, the way a player would: from
// the menu through its three missions and the train ride into chapter 2; a death to each creature
// with the lose panel on its timeline and a revive at the mission being played; a continued game
// at each mission.
#include "tests/playthrough/PlaythroughFixture.h"

namespace playthrough {
namespace {

class PlaythroughTest : public PlaythroughFixture {};

// One death of deaths.txt: the dump taken at the contact, the seconds from the contact to the lose
// panel, the dump after the revive that follows it, and the mission it revives at.
struct DeathCase {
    const char* creature;
    int contact;
    double loseAfter;
    int revived;
    int mission;
    const char* hint;
    float revive[3];
    bool hudGoes; // the chase pig's kill leaves the play HUD up until the lose panel
};

TEST_F(PlaythroughTest, EachCreatureKillsOnItsTimelineAndTheReviveReturnsToTheCurrentMission) {
    Outcome run = Play("deaths.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 16u) << run.errors;

    // The disk mission revives beyond the drone door, the box mission in the box room.
    const DeathCase cases[] = {
        {"kangaroo", 0, 3.5, 3, 1, "Miss_2", {0, 1.08f, 14.5f}, true},
        {"kangaroo trap", 4, 6.5, 7, 1, "Miss_2", {0, 1.08f, 14.5f}, true},
        {"canteen pig", 8, 3.3, 11, 1, "Miss_2", {0, 1.08f, 14.5f}, true},
        {"chase pig", 12, 3.3, 15, 2, "Miss_3", {-6.5f, 1.08f, 81.5f}, false},
    };
    for (const DeathCase& c : cases) {
        SCOPED_TRACE(c.creature);
        const Json& contact = run.dumps[c.contact];
        const Json& before = run.dumps[c.contact + 1];
        const Json& after = run.dumps[c.contact + 2];
        // Play stops at the contact; the lose panel waits for its moment.
        EXPECT_FALSE(First(contact, "GameManager")["isGamePlay"]);
        if (c.hudGoes) EXPECT_FALSE(PlayHud(contact));
        EXPECT_FALSE(Panel(contact, "HUD/PanelLose"));
        EXPECT_LT(Time(before) - Time(contact), c.loseAfter);
        EXPECT_FALSE(Panel(before, "HUD/PanelLose"));
        EXPECT_GE(Time(after) - Time(contact), c.loseAfter);
        EXPECT_LT(Time(after) - Time(contact), c.loseAfter + 0.5);
        EXPECT_TRUE(Panel(after, "HUD/PanelLose"));

        // The revive reloads the chapter at the mission being played: its revive point, its hint,
        // the play HUD back.
        const Json& revived = run.dumps[c.revived];
        EXPECT_EQ(revived["scene"], "Game1");
        EXPECT_FALSE(Panel(revived, "HUD/PanelLose"));
        EXPECT_TRUE(PlayHud(revived));
        EXPECT_EQ(revived["profile"]["indexMissionNow"], c.mission);
        EXPECT_EQ(revived["hint"], c.hint);
        EXPECT_LT(Distance(revived, c.revive[0], c.revive[1], c.revive[2]), 0.1f);
    }
    // The drone mission's end, one start of the disk mission per revive, the box mission's start
    // and its start again at the last revive.
    const std::vector<std::string> progress = {"MAP_01_01_START", "MAP_01_02_START", "MAP_01_02_START",
                                               "MAP_01_02_START", "MAP_01_02_START", "MAP_01_03_START",
                                               "MAP_01_03_START"};
    EXPECT_EQ(ProgressEvents(), progress);
    EXPECT_EQ(Stored("indexMissionPlayer"), 2);
}

TEST_F(PlaythroughTest, ChapterOneFromTheMenuToChapterTwo) {
    Outcome run = Play("chapter1.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 12u) << run.errors;

    EXPECT_EQ(run.dumps[0]["scene"], "Game1");
    EXPECT_EQ(run.dumps[0]["hint"], "Miss_1-1");
    EXPECT_TRUE(PlayHud(run.dumps[0]));

    // Two batteries make the drone usable.
    EXPECT_EQ(run.dumps[1]["hint"], "Miss_1-3");
    EXPECT_TRUE(First(run.dumps[1], "GameManagerGame1")["isFlycam"]);
    EXPECT_TRUE(Button(run.dumps[1], "PlayerManager.EventMoveFlyCam"));

    // The drone opened its door, and walking through it ends the mission.
    EXPECT_TRUE(First(run.dumps[2], "DoorManager")["isOpen"]);
    EXPECT_EQ(run.dumps[3]["hint"], "Miss_2");
    EXPECT_EQ(run.dumps[3]["profile"]["indexMissionNow"], 1);
    EXPECT_TRUE(First(run.dumps[3], "KanguroChpater1")["isChase"]);

    // The kangaroo is left behind: still in play at the disk room's door.
    const Json& door = run.dumps[4];
    EXPECT_TRUE(PlayHud(door));
    EXPECT_TRUE(First(door, "GameManagerGame1")["isGamePlay"]);
    EXPECT_FALSE(Panel(door, "HUD/PanelLose"));

    // The disks sorted, the card read: the disk room's door opens onto the box mission.
    EXPECT_EQ(First(run.dumps[5], "MissionSort")["countMission"], 5);
    bool exitOpen = false;
    for (auto& door : run.dumps[6]["components"]["DoorManager"])
        if (door["object"] == "Level/DiskRoom/ExitDoorWay/ExitDoor") exitOpen = door["isOpen"];
    EXPECT_TRUE(exitOpen);
    EXPECT_EQ(run.dumps[6]["hint"], "Miss_3");
    EXPECT_EQ(run.dumps[6]["profile"]["indexMissionNow"], 2);

    // Every box and duck on its spot; after the cut-scene the pig is out and the board offer up.
    EXPECT_EQ(First(run.dumps[7], "MissionBoxWood")["countFinishMission"], 5);
    const Json& offer = run.dumps[8];
    EXPECT_TRUE(First(offer, "ControlPigster")["isTargetPlayer"]);
    EXPECT_TRUE(Button(offer, "OnboardNow.EventGetVideo"));

    // Aboard: the player rides the first car, the run under way.
    const Json& aboard = run.dumps[9];
    EXPECT_TRUE(First(aboard, "ControlTrain")["isMove"]);
    EXPECT_GT(First(aboard, "ControlTrain")["distanceTravelled"].get<double>(), 0);
    EXPECT_TRUE(Panel(aboard, "Train/Cars/Car0/Player/LookHud/LookArea"));

    // The crash starts the chapter's end; play holds until the fade, then chapter 2 loads.
    const Json& crash = run.dumps[10];
    EXPECT_TRUE(First(crash, "GameManagerGame1")["isEndGame"]);
    EXPECT_TRUE(First(crash, "GameManagerGame1")["isGamePlay"]);
    EXPECT_FALSE(PlayHud(crash));
    EXPECT_FALSE(Panel(crash, "HUD/PanelLose")) << "the pig never reaches the wreck";
    const Json& next = run.dumps[11];
    EXPECT_EQ(next["scene"], "Game2");
    EXPECT_EQ(next["profile"]["indexChapterNow"], 2);
    EXPECT_EQ(next["profile"]["indexMissionNow"], 0);

    const std::vector<std::string> progress = {"MAP_01_01_START", "MAP_01_02_START", "MAP_01_03_START",
                                               "MAP_02_01_START"};
    EXPECT_EQ(ProgressEvents(), progress);
    EXPECT_EQ(Stored("indexChapterPlayer"), 2);
    EXPECT_EQ(Stored("indexMissionPlayer"), 0);
    EXPECT_EQ(Stored("TutorialPick"), 1);
    EXPECT_EQ(Stored("FinishFlyCamOpenDoor"), 1);
}

// The board offer declined: the player makes for the train on foot past the barrier notice and
// boards by picking a car while the pig hunts.
TEST_F(PlaythroughTest, TheOfferDeclinedThePlayerBoardsByPickingACar) {
    Store("indexChapterPlayer", 1);
    Store("indexMissionPlayer", 2);
    Outcome run = Play("escape.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 4u) << run.errors;
    EXPECT_TRUE(First(run.dumps[0], "ControlPigster")["isTargetPlayer"]);
    EXPECT_TRUE(First(run.dumps[1], "PlayerChapter1")["isPopupRaoChanTau"]);
    EXPECT_TRUE(Button(run.dumps[1], "PopupManager.EventContinue")) << "the barrier notice is up";
    EXPECT_TRUE(First(run.dumps[2], "ControlTrain")["isMove"]);
    EXPECT_FALSE(Panel(run.dumps[2], "HUD/PanelLose"));
    EXPECT_EQ(run.dumps[3]["scene"], "Game2");
    const std::vector<std::string> progress = {"MAP_01_03_START", "MAP_02_01_START"};
    EXPECT_EQ(ProgressEvents(), progress);
    EXPECT_EQ(Stored("indexChapterPlayer"), 2);
    EXPECT_EQ(Stored("indexMissionPlayer"), 0);
}

// A continued game at each mission of chapter 1: the earlier missions are replayed into their
// finished state and the player stands at the mission's revive point.
TEST_F(PlaythroughTest, AContinuedGameStartsAtItsMissionsReviveWithTheEarlierOnesDone) {
    struct Resume {
        int mission;
        float revive[3];
        const char* hint;
        const char* counter;
        bool droneReady;
    };
    const Resume cases[] = {
        {0, {0, 1.08f, -4}, "Miss_1-1", "HUD/Counters/Batteries", false},
        {1, {0, 1.08f, 14.5f}, "Miss_2", "HUD/Counters/Disks", true},
        {2, {-6.5f, 1.08f, 81.5f}, nullptr, "HUD/Counters/Boxes", true},
    };
    const char* counters[] = {"HUD/Counters/Batteries", "HUD/Counters/Disks", "HUD/Counters/Boxes"};
    for (const Resume& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.mission));
        FreshData();
        Store("indexChapterPlayer", 1);
        Store("indexMissionPlayer", c.mission);
        Outcome run = Play("resume.txt");
        ASSERT_EQ(run.status, 0) << run.errors;
        ASSERT_EQ(run.dumps.size(), 3u) << run.errors;
        const Json& at = run.dumps[2];
        EXPECT_EQ(at["scene"], "Game1");
        // At mission 0 the chapter's opening has the HUD hidden for its first seconds; later missions
        // start in its end state, HUD up.
        EXPECT_EQ(PlayHud(at), c.mission > 0);
        EXPECT_EQ(at["profile"]["indexMissionNow"], c.mission);
        EXPECT_LT(Distance(at, c.revive[0], c.revive[1], c.revive[2]), 0.1f);
        if (c.hint) EXPECT_EQ(at["hint"], c.hint);
        EXPECT_TRUE(First(at, "GameManagerGame1")["isGamePlay"]);
        // The drone mission's replay readies the drone without the batteries.
        EXPECT_EQ(First(at, "GameManagerGame1")["isFlycam"], c.droneReady);
        EXPECT_EQ(Button(at, "PlayerManager.EventMoveFlyCam"), c.droneReady);

        // Only the current mission's counter shows.
        for (const char* counter : counters) {
            bool shown = false;
            for (auto& image : run.dumps[0]["components"]["Image"])
                if (image["object"] == counter) shown = image["active"];
            EXPECT_EQ(shown, std::string(counter) == c.counter) << counter;
        }

        // The disk mission's replay opens its room's door onto the box room.
        bool exitOpen = false;
        for (auto& door : run.dumps[1]["components"]["DoorManager"])
            if (door["object"] == "Level/DiskRoom/ExitDoorWay/ExitDoor") exitOpen = door["isOpen"];
        EXPECT_EQ(exitOpen, c.mission >= 2);

        const std::string start = "MAP_01_0" + std::to_string(c.mission + 1) + "_START";
        EXPECT_EQ(ProgressEvents(), std::vector<std::string>{start});
        EXPECT_EQ(Stored("indexMissionPlayer"), c.mission) << "a continue stores no progress";
    }
}

} // namespace
} // namespace playthrough
