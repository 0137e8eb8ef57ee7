// The runner on the shipped game: aim rests the look ray on the item wherever the player starts
// from, so the pick button shows; slide drags a settings slider; dump shows where objects are.
#include "tests/app/GameRunFixture.h"

namespace {
using namespace gamerun;

struct RunnerGameTest : GameRunFixture {
    RunnerGameTest() : GameRunFixture("app/scripts") {}
};

TEST_F(RunnerGameTest, BatteriesFromTheStartRoomAndFromTheirOwnObject) {
    Outcome run = Play("aim_batteries_from_the_start_room.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_EQ(First(run.dumps[0], "MissionFlycam")["countMission"], 1);
    EXPECT_EQ(First(run.dumps[1], "MissionFlycam")["countMission"], 2);
}
TEST_F(RunnerGameTest, SlideDragsTheSensitivitySliderAsAFingerWould) {
    Outcome run = Play("slide_sensitivity.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_NEAR(run.dumps[0]["profile"]["SettingSensitivity"].get<double>(), 0.25, 0.01);
    EXPECT_NEAR(run.dumps[1]["profile"]["SettingSensitivity"].get<double>(), 1.0, 1e-6);
}

TEST_F(RunnerGameTest, DumpGivesEachInstancesWorldPositionAndWhetherItIsActive) {
    Outcome run = Play("aim_batteries_from_the_start_room.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    // Both batteries are out (taken ones go inactive), the mission object sits at its place.
    const Json& m = First(run.dumps[0], "MissionFlycam");
    EXPECT_EQ(m["object"], "Missions/MissionFlycam");
    ASSERT_TRUE(m["worldPosition"].is_array());
    EXPECT_EQ(m["worldPosition"].size(), 3u);
    EXPECT_TRUE(m["activeInHierarchy"].get<bool>());
}
} // namespace
