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

} // namespace
} // namespace playthrough
