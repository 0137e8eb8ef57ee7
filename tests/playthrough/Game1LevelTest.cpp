// "Game1" as shipped: the giant pig's ground (its pen, the box room it breaks into, the platform and
// the tunnel it runs down after the train) is one walkable mesh, the train is wired to the pig and
// the chapter so that it outruns the pig to its crash, and every scripted camera takes the view
// from the player's.
#include <gtest/gtest.h>

#include <optional>

#include <glm/gtx/string_cast.hpp>

#include "core/GameManagerGame1.h"
#include "core/LoadGameManager.h"
#include "creatures/ControlPigster.h"
#include "creatures/ControlTrain.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/Camera.h"
#include "platform/runtime/Log.h"
#include "player/ControlPlayer.h"
#include "tests/app/GameHostFixture.h"

namespace {

using eng::vec3;

class Game1LevelTest : public gamerun::GameHostFixture {
  protected:
    void SetUp() override {
        GameHostFixture::SetUp();
        if (HasFatalFailure()) return;
        StartNewGame();
        if (HasFatalFailure()) return;
        ASSERT_NE(GameManagerGame1::ins, nullptr);
        auto* nav = eng::NavigationSystem::Of(host->World());
        ASSERT_NE(nav, nullptr);
        mesh = &nav->Mesh();
        ASSERT_TRUE(mesh->IsReady());
    }
    vec3 At(const std::string& path) {
        auto* o = host->World().FindByPath(path);
        if (!o) ADD_FAILURE() << "no " << path;
        return o ? o->GetTransform().Position() : vec3(0);
    }

    // Moves `from` up to `distance` along the mesh path towards `to`.
    vec3 Walk(vec3 from, const vec3& to, float distance) const {
        auto path = mesh->FindPath(from, to);
        for (size_t i = 1; i < path.size() && distance > 0; ++i) {
            float step = eng::FlatDistance(from, path[i]);
            if (step <= distance) {
                from = path[i];
                distance -= step;
            } else {
                from += (path[i] - from) * (distance / step);
                distance = 0;
            }
        }
        return from;
    }

    const eng::NavMesh* mesh = nullptr;
};

TEST_F(Game1LevelTest, ThePigsGroundIsOneWalkableMeshFromBehindTheGlassToTheCrash) {
    struct Place {
        const char* what;
        vec3 at;
    };
    const Place places[] = {
        {"the pen", {14, 0, 88}},
        {"the box room", {-4, 0, 88}},
        {"the platform", {-3, 0, 110}},
        {"the tunnel by the crash", {4, 0, 800}},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        auto on = mesh->ClosestPoint(p.at, vec3(0.5f, 1.0f, 0.5f));
        ASSERT_TRUE(on.has_value()) << "no floor under " << p.what;
        EXPECT_LT(std::abs(on->y - p.at.y), 0.3f);
    }
    // Once through the glass the pig can follow the train all the way down the tunnel.
    vec3 behind = At("Level/PigPen/PigPoints/BehindGlass");
    eng::NavPathStatus status = eng::NavPathStatus::None;
    auto path = mesh->FindPath(behind, vec3(4, 0, 800), &status);
    EXPECT_EQ(status, eng::NavPathStatus::Complete);
    ASSERT_FALSE(path.empty());
    EXPECT_LT(glm::length(path.back() - vec3(4, 0, 800)), 0.5f);
    // Behind the glass the pen stays the pig's until it breaks out.
    auto* pig = host->World().FindObjectOfType<ControlPigster>();
    ASSERT_NE(pig, nullptr);
    EXPECT_LT(pig->navAgent->speed, ControlTrain::kBoardedPigSpeed);
}

TEST_F(Game1LevelTest, TheTrainOutrunsTheBoardedPigToACrashShortOfTheTracksEnd) {
    auto* train = GameManagerGame1::ins->Train();
    ASSERT_NE(train, nullptr);
    ASSERT_TRUE(train->controlPigster);
    EXPECT_EQ(train->controlPigster->controlTrain.Get(), train);
    EXPECT_GT(train->speedMove, ControlTrain::kBoardedPigSpeed) << "the boarded pig runs at 45";
    ASSERT_FALSE(train->toaTau.empty());
    EXPECT_EQ(train->toaTau[0].Get(), &train->Object()) << "the player rides the car with the volume";

    // The crash box stands on the track, well short of its end, so the run reaches it.
    vec3 crash = At("Train/BoxEndGame");
    vec3 end = At("Train/Track/End");
    vec3 start = At("Train/Track/Start");
    EXPECT_NEAR(crash.x, start.x, 0.5f);
    EXPECT_GE(end.z - crash.z, 100.0f);
    // From the moment of boarding the pig (at 45, then 35 through the 3 s of the end) stays behind
    // the cars all the way to the fade, even starting at the platform's edge beside them.
    float ride = (crash.z - start.z) / train->speedMove + ControlTrain::kBoardDelay;
    float pigRun = ControlTrain::kBoardedPigSpeed * ride +
                   GameManagerGame1::kEndPigSpeed * (GameManagerGame1::kEndWait + GameManagerGame1::kEndFade);
    EXPECT_LT(start.z + pigRun, crash.z) << "the pig reaches the wreck before the fade";
}

// Where the first car stands when the player boards: parked, or where the box mission's short run
// left it (the usual case once the pig is loose).
std::vector<float> BoardingDistances(const ControlTrain& train) {
    return {0.0f, ControlTrain::kShortRunSeconds * ControlTrain::kShortRunSpeedShare * train.speedMove};
}

// A pig standing beside the car as the player boards, chasing at 45 u/s from then on while the
// train waits its half second: walked along the mesh towards the player every step, it never
// comes within contact of the player before the crash.
TEST_F(Game1LevelTest, APigBesideTheBoardedCarNeverReachesTheRide) {
    auto* train = GameManagerGame1::ins->Train();
    ASSERT_NE(train, nullptr);
    const vec3 parked = train->Object().GetTransform().Position();
    const float crash = At("Train/BoxEndGame").z;
    constexpr float kBoardedPig = ControlTrain::kBoardedPigSpeed, kBoardDelay = ControlTrain::kBoardDelay;
    constexpr float kContact = 2.4f, kStep = 0.05f;
    for (float run : BoardingDistances(*train)) {
        SCOPED_TRACE("boarded " + std::to_string(run) + " m down the track");
        const float car = parked.z + run;
        vec3 pig(0.5f, 0, car);
        float closest = 1e9f, closestAt = 0;
        for (float t = 0;; t += kStep) {
            vec3 player(parked.x, 0, car + std::max(0.0f, t - kBoardDelay) * train->speedMove);
            if (player.z >= crash) break;
            float d = eng::FlatDistance(pig, player);
            if (d < closest) closest = d, closestAt = player.z;
            pig = Walk(pig, player, kBoardedPig * kStep);
        }
        EXPECT_GT(closest, kContact) << "the pig touches the player at z " << closestAt;
    }
}

// When the board offer is declined the pig, through the glass, waits its pause and then hunts at
// its own speed. From the rack, where the last box was placed, from the revive point and from the
// entrance, the player walks to the barrier beside the first car (parked, or where the short run
// left it) and takes a second to look at it and board, without the pig catching up on the way.
TEST_F(Game1LevelTest, FromTheBoxRoomsWestSideThePlayerReachesTheTrainAheadOfThePig) {
    auto* train = GameManagerGame1::ins->Train();
    ASSERT_NE(train, nullptr);
    auto* pig = train->controlPigster.Get();
    ASSERT_NE(pig, nullptr);
    auto* control = host->World().FindObjectOfType<ControlPlayer>();
    ASSERT_NE(control, nullptr);
    const vec3 car = train->Object().GetTransform().Position();
    constexpr float kContact = 2.4f, kStep = 0.05f, kBoarding = 1.0f;
    const vec3 starts[] = {{-7.6f, 0, 86.4f}, {-7.6f, 0, 89.6f}, {-6.5f, 0, 81.5f}, {0, 0, 80}};
    for (float run : BoardingDistances(*train))
        for (const vec3& start : starts) {
            SCOPED_TRACE(glm::to_string(start) + ", the car " + std::to_string(run) + " m down the track");
            const vec3 board(0.6f, 0, car.z + run);
            vec3 player = start;
            vec3 chaser = At("Level/PigPen/PigPoints/BehindGlass");
            float closest = 1e9f, reached = -1, aboard = -1;
            for (float t = 0; t < 90 && aboard < 0; t += kStep) {
                closest = std::min(closest, eng::FlatDistance(player, chaser));
                if (eng::FlatDistance(player, board) < 0.2f) {
                    if (reached < 0) reached = t;
                    if (t - reached >= kBoarding) aboard = t;
                } else {
                    player = Walk(player, board, control->speedMove * kStep);
                }
                if (t >= ControlPigster::kChasePause)
                    chaser = Walk(chaser, player, pig->navAgent->speed * kStep);
            }
            EXPECT_GT(aboard, 0.0f) << "the player never gets to the train";
            EXPECT_GT(closest, kContact) << "the pig catches the player on the way";
        }
}

TEST_F(Game1LevelTest, EveryScriptedCameraOutranksThePlayers) {
    auto* player = host->World().FindByPath("Player/Camera");
    ASSERT_NE(player, nullptr);
    int own = player->GetComponent<eng::Camera>()->priority;
    auto cameras = host->World().FindObjectsOfType<eng::Camera>(true);
    ASSERT_GT(cameras.size(), 3u);
    for (auto* camera : cameras) {
        if (&camera->Object() == player) continue;
        EXPECT_GT(camera->priority, own) << camera->Object().Path();
    }
}

} // namespace
