// The bot's legs on the shipped chapter: over ground the navigation mesh leaves out.
#include <gtest/gtest.h>

#include "app/AutoplayHands.h"
#include "app/AutoplayWalker.h"
#include "core/InfoPlayer.h"
#include "core/LoadGameManager.h"
#include "core/PlayerHandle.h"
#include "platform/runtime/World.h"
#include "tests/app/GameHostFixture.h"

namespace {

class AutoplayWalkerTest : public gamerun::GameHostFixture {};

TEST_F(AutoplayWalkerTest, WalksOnOverAThresholdTheMeshLeavesOutInsteadOfDitheringAtIt) {
    // Chapter 1 continued at its box room mission, the box room's door open.
    InfoPlayer::SaveIndexMissionPlayer(2);
    host->World().FindObjectOfType<LoadGameManager>()->EventLoadGame();
    Run(10.9f);
    ASSERT_EQ(InfoPlayer::ins->indexMissionNow, 2);
    // The corridor into the box room, whose threshold strip has no mesh (it keeps the pig inside).
    PlayerHandle* player = PlayerHandle::Current();
    ASSERT_NE(player, nullptr);
    player->PlaceBody(eng::vec3(0, player->BodyHeight() * 0.5f + 0.05f, 76.0f));
    eng::SceneObject* volume = host->World().FindByPath("Level/BoxRoom/MissionBoxWood");
    ASSERT_NE(volume, nullptr);
    eng::vec3 goal = volume->GetTransform().Position();
    ASSERT_GT(goal.z, 79.5f);

    AutoplayHands hands(*host);
    AutoplayWalker walker(*host, hands);
    double start = host->World().Time().unscaledTime;
    // Two metres to the threshold strip: under a second at a walk, two allowed. (Past it the box
    // room's popup stops the clock.)
    while (walker.Feet().z < 78.2f && host->World().Time().unscaledTime - start < 2) {
        hands.NextFrame();
        walker.WalkTo(goal, 0.3f);
        host->Frame();
    }
    EXPECT_GE(walker.Feet().z, 78.2f)
        << "stood at z " << walker.Feet().z << " after " << host->World().Time().unscaledTime - start << " s";
}

} // namespace
