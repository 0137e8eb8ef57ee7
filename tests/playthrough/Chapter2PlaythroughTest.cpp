// Chapter 2 played by the scripted runner the way a player would: from a store at its first mission
// through the intro, the syringes, the lab and the jester's rooms to the win panel and back to the
// menu, with the stored progress left as the last mission put it.
#include "tests/playthrough/PlaythroughFixture.h"

namespace playthrough {
namespace {

class Chapter2PlaythroughTest : public PlaythroughFixture {
  protected:
    static const Json* Of(const Json& dump, const std::string& cls, const std::string& object) {
        for (auto& c : dump["components"][cls])
            if (c["object"] == object) return &c;
        return nullptr;
    }
};

TEST_F(Chapter2PlaythroughTest, FromItsFirstMissionThroughTheTowerRoomToTheWin) {
    Store("indexChapterPlayer", 2);
    Store("indexMissionPlayer", 0);
    Outcome run = Play("chapter2.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 15u) << run.errors;

    // The ward, the intro under way: no HUD; then over, the player's view back with the HUD.
    EXPECT_EQ(run.dumps[0]["scene"], "Game2");
    EXPECT_EQ(run.dumps[0]["hint"], "Miss_4");
    EXPECT_FALSE(PlayHud(run.dumps[0]));
    EXPECT_EQ(First(run.dumps[1], "IntroGame2")["countPath"], -1);
    EXPECT_TRUE(PlayHud(run.dumps[1]));
    EXPECT_EQ(Stored("FinishIntro2"), 1);

    // The drone's preview and its popup, then the doctor's talk and the one-syringe offer.
    EXPECT_TRUE(First(run.dumps[2], "PlayerChapter2")["FirstControlFly"]);
    EXPECT_TRUE(Button(run.dumps[2], "GetRemote.EventGetVideo"));
    EXPECT_TRUE(First(run.dumps[3], "MissionKimTiem")["isMissionStart"]);
    EXPECT_TRUE(Button(run.dumps[3], "GetKimTiemx1.EventGetVideo"));
    EXPECT_EQ(Stored("StartMissionKimTiem"), 1);

    // The paper read, the code typed, the cabinet door open; the fourth syringe in.
    EXPECT_TRUE(Panel(run.dumps[4], "HUD/InstructionPaper"));
    EXPECT_EQ(First(run.dumps[5], "MissionPassWord")["password"], "40718");
    const Json& syringes = run.dumps[6];
    EXPECT_TRUE(First(syringes, "MissionKimTiem")["isFinishMission"]);
    EXPECT_EQ(First(syringes, "MissionKimTiem")["countKimTiemPut"], 4);
    EXPECT_EQ(syringes["hint"], "Miss_5");
    EXPECT_EQ(syringes["profile"]["indexMissionNow"], 1);

    // Three monsters given their potion and their light: the closing scene hands out the key card.
    EXPECT_EQ(First(run.dumps[8], "MissionColor")["countItemKimTiem"], 3);
    EXPECT_TRUE(First(run.dumps[8], "MissionColor")["isFinishMission"]);
    const Json& card = run.dumps[9];
    EXPECT_EQ(card["hint"], "Miss_6");
    EXPECT_EQ(card["profile"]["indexMissionNow"], 2);
    EXPECT_TRUE(PlayHud(card));
    const Json* door = Of(run.dumps[10], "DoorManager", "Level/Vestibule/KeyCardDoorWay/KeyCardDoor");
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE((*door)["isOpen"]);

    // The jester's room and the tower room, then the finish: the win panel over the black screen.
    EXPECT_TRUE(First(run.dumps[12], "RoomJester2")["isStartMission"]);
    const Json& win = run.dumps[13];
    EXPECT_TRUE(Panel(win, "HUD/PanelWin"));
    EXPECT_FALSE(Panel(win, "HUD/PanelLose"));
    EXPECT_TRUE(First(win, "GameManager2")["isEndGame"]);
    EXPECT_FALSE(First(win, "GameManager2")["isGamePlay"]);
    EXPECT_EQ(run.dumps[14]["scene"], "MenuGame");

    const std::vector<std::string> progress = {"MAP_02_01_START", "MAP_02_02_START", "MAP_02_03_START"};
    EXPECT_EQ(ProgressEvents(), progress);
    // The win stores nothing: chapter 2 at the mission the jester's rooms began.
    EXPECT_EQ(Stored("indexChapterPlayer"), 2);
    EXPECT_EQ(Stored("indexMissionPlayer"), 2);
}

// One death of chapter2_deaths.txt: the dump at the contact, the seconds from it to the lose panel
// (at least, at most), the dumps before and after the panel, the revive that follows and where it
// stands the player.
struct DeathCase {
    const char* danger;
    int contact, before, after;
    double loseAfterMin, loseAfterMax;
    int revived;
    int mission;
    const char* hint;
    float revive[3];
};

TEST_F(Chapter2PlaythroughTest, EachDangerKillsAndTheReviveReturnsToTheCurrentMission) {
    Store({{"indexChapterPlayer", 2}, {"indexMissionPlayer", 1}, {"FinishIntro2", 1}});
    Outcome run = Play("chapter2_deaths.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 17u) << run.errors;
    EXPECT_LT(Distance(run.dumps[0], -6.5f, 1.08f, 2.2f), 0.1f);

    const DeathCase cases[] = {
        // A wrong potion: the lose panel 3 s after the injection.
        {"wrong potion", 1, 2, 3, 3.0, 3.5, 4, 1, "Miss_5", {-6.5f, 1.08f, 2.2f}},
        // A lamp left wrong: the monster sits up, comes for the player and strikes.
        {"blue monster", 5, 5, 6, 4.0, 12.5, 7, 1, "Miss_5", {-6.5f, 1.08f, 2.2f}},
        // The jester behind its door: the lose panel 3.5 s after the contact.
        {"jester", 9, 10, 11, 3.5, 4.0, 12, 2, "Miss_6", {0, 1.08f, 29.8f}},
        // Out of the tower room during the countdown: the jester is set on the player, about 6.5 s.
        {"tower room exit", 13, 14, 15, 6.3, 7.5, 16, 2, "Miss_6", {0, 1.08f, 29.8f}},
    };
    for (const DeathCase& c : cases) {
        SCOPED_TRACE(c.danger);
        const Json& contact = run.dumps[c.contact];
        EXPECT_FALSE(First(contact, "GameManager")["isGamePlay"]);
        EXPECT_FALSE(Panel(contact, "HUD/PanelLose"));
        if (c.before != c.contact) {
            EXPECT_LT(Time(run.dumps[c.before]) - Time(contact), c.loseAfterMin);
            EXPECT_FALSE(Panel(run.dumps[c.before], "HUD/PanelLose"));
        }
        const Json& after = run.dumps[c.after];
        EXPECT_TRUE(Panel(after, "HUD/PanelLose"));
        EXPECT_LT(Time(after) - Time(contact), c.loseAfterMax);
        EXPECT_FALSE(Panel(after, "HUD/PanelWin"));

        const Json& revived = run.dumps[c.revived];
        EXPECT_EQ(revived["scene"], "Game2");
        EXPECT_FALSE(Panel(revived, "HUD/PanelLose"));
        EXPECT_TRUE(PlayHud(revived));
        EXPECT_EQ(revived["profile"]["indexMissionNow"], c.mission);
        EXPECT_EQ(revived["hint"], c.hint);
        EXPECT_LT(Distance(revived, c.revive[0], c.revive[1], c.revive[2]), 0.1f);
    }
    // No death stores anything; the lab played through in between stored its mission.
    EXPECT_EQ(Stored("indexChapterPlayer"), 2);
    EXPECT_EQ(Stored("indexMissionPlayer"), 2);
    const std::vector<std::string> progress = {"MAP_02_02_START", "MAP_02_02_START", "MAP_02_02_START",
                                               "MAP_02_03_START", "MAP_02_03_START", "MAP_02_03_START"};
    EXPECT_EQ(ProgressEvents(), progress);
}

// A continued game at each mission of chapter 2: the earlier missions are replayed into their
// finished state and the player stands at the mission's revive point.
TEST_F(Chapter2PlaythroughTest, AContinuedGameStartsAtItsMissionsReviveWithTheEarlierOnesDone) {
    struct Resume {
        int mission;
        float revive[3];
        const char* hint;
        const char* counter;
    };
    const Resume cases[] = {
        {0, {0, 1.08f, -17}, "Miss_4", "HUD/Counters/Syringes"},
        {1, {-6.5f, 1.08f, 2.2f}, "Miss_5", "HUD/Counters/Potions"},
        {2, {0, 1.08f, 29.8f}, "Miss_6", nullptr},
    };
    const char* counters[] = {"HUD/Counters/Syringes", "HUD/Counters/Potions"};
    for (const Resume& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.mission));
        FreshData();
        Store({{"indexChapterPlayer", 2}, {"indexMissionPlayer", c.mission}, {"FinishIntro2", 1}});
        Outcome run = Play("chapter2_resume.txt");
        ASSERT_EQ(run.status, 0) << run.errors;
        ASSERT_EQ(run.dumps.size(), 5u) << run.errors;
        const Json& at = run.dumps[2];
        EXPECT_EQ(at["scene"], "Game2");
        EXPECT_TRUE(PlayHud(at));
        EXPECT_EQ(at["profile"]["indexMissionNow"], c.mission);
        EXPECT_EQ(at["hint"], c.hint);
        EXPECT_LT(Distance(at, c.revive[0], c.revive[1], c.revive[2]), 0.1f);
        EXPECT_TRUE(First(at, "GameManager2")["isGamePlay"]);
        // The syringe mission's replay readies the drone and opens the way to the lab.
        EXPECT_EQ(First(at, "GameManager2")["isFlycam"], c.mission > 0);
        EXPECT_EQ(First(run.dumps[3], "MissionKimTiem")["isFinishMission"], c.mission > 0);
        const Json* labDoor = Of(run.dumps[1], "DoorManager", "Level/DoctorRoom/MissionDoorWay/MissionDoor");
        ASSERT_NE(labDoor, nullptr);
        EXPECT_EQ((*labDoor)["isOpen"], c.mission > 0);
        // The lab's replay hands over the key card.
        EXPECT_EQ(First(at, "GameManager2")["isKeyCard"], c.mission > 1);
        EXPECT_EQ(First(run.dumps[4], "MissionColor")["isFinishMission"], c.mission > 1);
        for (const char* counter : counters) {
            bool shown = false;
            for (auto& image : run.dumps[0]["components"]["Image"])
                if (image["object"] == counter) shown = image["active"];
            EXPECT_EQ(shown, c.counter && std::string(counter) == c.counter) << counter;
        }
    }
}

TEST_F(Chapter2PlaythroughTest, ChapterOneStraightOnIntoChapterTwoAndTheWin) {
    Outcome run = Play("chapters.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 26u) << run.errors;
    EXPECT_EQ(run.dumps[10]["scene"], "Game1");
    EXPECT_EQ(run.dumps[11]["scene"], "Game2");
    EXPECT_EQ(First(run.dumps[12], "IntroGame2")["countPath"], -1);
    EXPECT_EQ(run.dumps[17]["profile"]["indexMissionNow"], 1);
    EXPECT_EQ(run.dumps[20]["profile"]["indexMissionNow"], 2);
    EXPECT_TRUE(Panel(run.dumps[24], "HUD/PanelWin"));
    EXPECT_EQ(run.dumps[25]["scene"], "MenuGame");
    const std::vector<std::string> progress = {"MAP_01_01_START", "MAP_01_02_START", "MAP_01_03_START",
                                               "MAP_02_01_START", "MAP_02_02_START", "MAP_02_03_START"};
    EXPECT_EQ(ProgressEvents(), progress);
    EXPECT_EQ(Stored("indexChapterPlayer"), 2);
    EXPECT_EQ(Stored("indexMissionPlayer"), 2);
    EXPECT_EQ(Stored("FinishIntro2"), 1);
}

} // namespace
} // namespace playthrough
