// The built game from a fresh data folder, driven by the scripted runner through chapter 1's first
// rooms: walking, jumping and the pause, the look ray and the pick, the drone flown into its door,
// and the death pit with revive and retry.
#include "platform/runtime/Math.h"
#include "tests/app/GameRunFixture.h"

namespace {

using gamerun::Json;
using gamerun::Outcome;

class PlayerEndToEndTest : public gamerun::GameRunFixture {
  protected:
    PlayerEndToEndTest() : GameRunFixture("player/scripts") {}

    static float Yaw(const Json& dump) { return dump["player"]["camera"][1].get<float>(); }
};

TEST_F(PlayerEndToEndTest, WalkingJumpingAndStandingStillWhilePaused) {
    Outcome run = Play("walk_jump_pause.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 6u) << run.errors;
    const Json& start = run.dumps[0];
    EXPECT_EQ(start["scene"], "Game1");
    float speed = First(start, "ControlPlayer")["speedMove"];
    eng::vec3 p0 = Position(start);

    // Two seconds of full stick: 2 x speedMove along the camera's yaw (0: +z).
    eng::vec3 walked = Position(run.dumps[1]) - p0;
    EXPECT_NEAR(walked.z, 2 * speed, 0.3f);
    EXPECT_NEAR(walked.x, 0, 0.05f);
    EXPECT_NEAR(walked.y, 0, 0.02f);

    // About half of jumpHeight up after the rise (6 frames), then down on the floor again.
    float rise = Position(run.dumps[2]).y - Position(run.dumps[1]).y;
    EXPECT_GT(rise, 0.35f);
    EXPECT_LT(rise, 0.55f);
    EXPECT_NEAR(Position(run.dumps[3]).y, p0.y, 0.02f);

    // After a drag to the right the walk (backwards) follows the camera's new yaw.
    float yaw = Yaw(run.dumps[4]);
    EXPECT_GT(yaw, 5);
    eng::vec3 turned = Position(run.dumps[3]) - Position(run.dumps[4]);
    EXPECT_NEAR(std::atan2(turned.x, turned.z) * eng::kRad2Deg, yaw, 1.0f);
    EXPECT_NEAR(glm::length(eng::vec2(turned.x, turned.z)), speed, 0.3f);

    // The pause panel holds time scale 0: the stick moves nothing.
    EXPECT_EQ(run.dumps[5]["timeScale"], 0.0);
    EXPECT_LT(glm::length(Position(run.dumps[5]) - Position(run.dumps[4])), 1e-4f);
}

TEST_F(PlayerEndToEndTest, TheLookRayShowsThePickButtonAndTheFirstPickTeachesIt) {
    Outcome run = Play("pick.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 4u) << run.errors;

    const Json& onRemote = run.dumps[0];
    EXPECT_TRUE(Button(onRemote, "PlayerManager.PickItem"));
    EXPECT_TRUE(Panel(onRemote, "Tutorials/TutPick"));
    EXPECT_TRUE(First(onRemote, "PlayerManager")["isRay"]);
    EXPECT_EQ(First(onRemote, "PlayerManager")["itemMissionManager"], "Level/Room1/Remote");

    const Json& picked = run.dumps[1];
    bool cue = false;
    for (auto& s : picked["components"]["AudioSource"])
        if (s["object"] == "Audio/SoundFx") cue = s["clip"] == "audio/sfx/pick_item.wav";
    EXPECT_TRUE(cue);
    EXPECT_FALSE(Panel(picked, "Tutorials/TutPick"));
    // The remote alone does not ready the drone: it still needs its batteries.
    EXPECT_FALSE(Button(picked, "PlayerManager.EventMoveFlyCam"));

    // A battery: only the button this time; looking away hides it in the first frame.
    EXPECT_TRUE(Button(run.dumps[2], "PlayerManager.PickItem"));
    EXPECT_FALSE(Panel(run.dumps[2], "Tutorials/TutPick"));
    EXPECT_FALSE(Button(run.dumps[3], "PlayerManager.PickItem"));

    EXPECT_EQ(Stored("TutorialPick"), 1);
    EXPECT_EQ(Stored("TutAction13"), 1);
}

TEST_F(PlayerEndToEndTest, TheDroneFliesIntoItsDoorAndOpensIt) {
    Outcome run = Play("drone_door.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 3u) << run.errors;
    EXPECT_NEAR(First(run.dumps[0], "ControlFlycam")["target"][2].get<float>(), 6.925f, 0.01f);
    const Json& doors = run.dumps[1]["components"]["DoorManager"];
    ASSERT_GE(doors.size(), 1u);
    EXPECT_EQ(doors[0]["object"], "Level/Room1/DroneDoorWay/DroneDoor");
    EXPECT_TRUE(doors[0]["isOpen"]);
    for (size_t i = 1; i < doors.size(); ++i)
        EXPECT_FALSE(doors[i]["isOpen"]) << doors[i]["object"];
    EXPECT_EQ(Stored("FinishFlyCamOpenDoor"), 1);
}

TEST_F(PlayerEndToEndTest, ThePitEndsPlayAndTheLosePanelRevivesOrRetries) {
    Outcome run = Play("death_pit.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 5u) << run.errors;
    eng::vec3 start{0, 1.08f, -4};

    EXPECT_FALSE(First(run.dumps[0], "GameManager")["isGamePlay"]);
    EXPECT_TRUE(Panel(run.dumps[0], "HUD/PanelLose"));
    // With the reward the chapter reloads behind the loading screen.
    EXPECT_TRUE(run.dumps[1]["loading"]["shown"]);
    EXPECT_FALSE(Panel(run.dumps[2], "HUD/PanelLose"));
    EXPECT_LT(glm::length(Position(run.dumps[2]) - start), 0.05f);
    // After a second fall, a video closed without its reward changes nothing.
    EXPECT_TRUE(Panel(run.dumps[3], "HUD/PanelLose"));
    EXPECT_EQ(run.dumps[3]["scene"], "Game1");
    EXPECT_GT(glm::length(Position(run.dumps[3]) - start), 5);
    // Retry reloads the chapter.
    EXPECT_FALSE(Panel(run.dumps[4], "HUD/PanelLose"));
    EXPECT_LT(glm::length(Position(run.dumps[4]) - start), 0.05f);
}

} // namespace
