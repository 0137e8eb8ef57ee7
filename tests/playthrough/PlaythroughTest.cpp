// Chapter 1 played by the scripted runner from a fresh data folder, the way a player would: the
// drone mission end to end, and a death to each creature with the lose panel on its timeline and a
// revive at the mission being played.
#include "tests/playthrough/PlaythroughFixture.h"

namespace playthrough {
namespace {

class PlaythroughTest : public PlaythroughFixture {};

// One death of deaths.txt: the dump taken at the contact, the seconds from the contact to the lose
// panel, and the dump after the revive that follows it.
struct DeathCase {
    const char* creature;
    int contact;
    double loseAfter;
    int revived;
};

TEST_F(PlaythroughTest, EachCreatureKillsOnItsTimelineAndTheReviveReturnsToTheCurrentMission) {
    Outcome run = Play("deaths.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 12u) << run.errors;

    const DeathCase cases[] = {
        {"kangaroo", 0, 3.5, 3},
        {"kangaroo trap", 4, 6.5, 7},
        {"canteen pig", 8, 3.3, 11},
    };
    for (const DeathCase& c : cases) {
        SCOPED_TRACE(c.creature);
        const Json& contact = run.dumps[c.contact];
        const Json& before = run.dumps[c.contact + 1];
        const Json& after = run.dumps[c.contact + 2];
        // The play HUD goes at the contact; the lose panel waits for its moment.
        EXPECT_FALSE(PlayHud(contact));
        EXPECT_FALSE(Panel(contact, "HUD/PanelLose"));
        EXPECT_LT(Time(before) - Time(contact), c.loseAfter);
        EXPECT_FALSE(Panel(before, "HUD/PanelLose"));
        EXPECT_GE(Time(after) - Time(contact), c.loseAfter);
        EXPECT_LT(Time(after) - Time(contact), c.loseAfter + 0.5);
        EXPECT_TRUE(Panel(after, "HUD/PanelLose"));

        // The revive reloads the chapter at the disk mission: its revive point beyond the drone
        // door, its hint, the play HUD back.
        const Json& revived = run.dumps[c.revived];
        EXPECT_EQ(revived["scene"], "Game1");
        EXPECT_FALSE(Panel(revived, "HUD/PanelLose"));
        EXPECT_TRUE(PlayHud(revived));
        EXPECT_EQ(revived["profile"]["indexMissionNow"], 1);
        EXPECT_EQ(revived["hint"], "Miss_2");
        EXPECT_LT(Distance(revived, 0, 1.08f, 14.5f), 0.1f);
    }
    // The drone mission's end, then one start of the disk mission per revive.
    const std::vector<std::string> progress = {"MAP_01_01_START", "MAP_01_02_START", "MAP_01_02_START",
                                               "MAP_01_02_START", "MAP_01_02_START"};
    EXPECT_EQ(ProgressEvents(), progress);
    EXPECT_EQ(Stored("indexMissionPlayer"), 1);
}

TEST_F(PlaythroughTest, ChapterOneFromTheMenuThroughTheDroneMissionToTheDiskRoom) {
    Outcome run = Play("chapter1.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 5u) << run.errors;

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

    const std::vector<std::string> progress = {"MAP_01_01_START", "MAP_01_02_START"};
    EXPECT_EQ(ProgressEvents(), progress);
    EXPECT_EQ(Stored("indexMissionPlayer"), 1);
    EXPECT_EQ(Stored("TutorialPick"), 1);
    EXPECT_EQ(Stored("FinishFlyCamOpenDoor"), 1);
}

} // namespace
} // namespace playthrough
