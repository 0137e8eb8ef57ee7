// Chapter 2's controller and its finish volume: the end sequence's timeline, one end and one carry
// however often the volume is entered, no win for a dead player, no death after the end, and the
// stored progress left as it was by the win.
#include "player/FinshChapter2.h"
#include "tests/missions/Chapter2Fixture.h"

namespace ch2test {
namespace {

class GameManager2Test : public Chapter2Fixture {
  protected:
    void SetUp() override {
        Chapter2Fixture::SetUp();
        auto& v = Box("FinishVolume", vec3(0, 1, 40), vec3(3, 3, 3), 0, true);
        v.SetActive(false);
        finish = &v.AddComponent<FinshChapter2>();
        carryTo = &Object("PosMoveFinish");
        carryTo->GetTransform().SetPosition(vec3(2, 5, 50));
        finish->posMoveFinish = carryTo;
        v.SetActive(true);
        world->Tick();
    }
    void EnterFinish() { finish->OnTriggerEnter(*body->GetComponent<eng::CharacterController>()); }

    FinshChapter2* finish = nullptr;
    eng::SceneObject* carryTo = nullptr;
};

TEST_F(GameManager2Test, TheEndHidesTheHudAtOnceThenFadesAndShowsTheWin) {
    InfoPlayer::SaveIndexChapterPlayer(2);
    InfoPlayer::SaveIndexMissionPlayer(2);
    InfoPlayer::ins->indexMissionNow = 2;
    EnterFinish();
    EXPECT_FALSE(panelGamePlay->ActiveSelf());
    EXPECT_FALSE(game2->isGamePlay);
    EXPECT_TRUE(game2->IsEndGameStarted());
    EXPECT_FALSE(GameManager::CanStartDeath());

    const double start = Now();
    RunUntil(start, GameManager2::kEndWait - 0.05);
    EXPECT_FALSE(fade->Object().ActiveSelf());
    RunUntil(start, GameManager2::kEndWait + 0.05);
    EXPECT_TRUE(fade->Object().ActiveSelf());
    RunUntil(start, GameManager2::kEndWait + GameManager2::kEndFade - 0.05);
    EXPECT_FALSE(panelWin->ActiveSelf());
    EXPECT_LT(fade->Alpha(), 1.0f);
    RunUntil(start, GameManager2::kEndWait + GameManager2::kEndFade + 0.05);
    EXPECT_TRUE(panelWin->ActiveSelf());
    EXPECT_EQ(fade->Alpha(), 1.0f);
    EXPECT_EQ(Cue(), "Win");
    // The win stores nothing and loads nothing.
    EXPECT_EQ(Stored("indexChapterPlayer"), 2);
    EXPECT_EQ(Stored("indexMissionPlayer"), 2);
    EXPECT_TRUE(loader->Names().empty());
}

TEST_F(GameManager2Test, EnteringTwiceStartsOneEndAndOneCarry) {
    const vec3 from = BodyPosition();
    EnterFinish();
    RunFor(3);
    EnterFinish();
    RunFor(FinshChapter2::kCarrySeconds - 3 + 0.1f);
    const vec3 at = BodyPosition();
    // One 10-second carry: at the point's x and z, at the body's own height, on time.
    EXPECT_NEAR(at.x, 2, 0.05);
    EXPECT_NEAR(at.z, 50, 0.05);
    EXPECT_NEAR(at.y, from.y, 0.05);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "GameManager2"), 0);
    EXPECT_EQ(Cue(), "Win");
}

TEST_F(GameManager2Test, TheCarryTakesTenSeconds) {
    EnterFinish();
    RunFor(FinshChapter2::kCarrySeconds * 0.5f);
    const vec3 mid = BodyPosition();
    EXPECT_GT(mid.z, 1);
    EXPECT_LT(mid.z, 49);
}

TEST_F(GameManager2Test, ADeadPlayerPushedIntoTheFinishDoesNotWin) {
    const vec3 from = BodyPosition();
    Die();
    EnterFinish();
    RunFor(FinshChapter2::kCarrySeconds + 0.5f);
    EXPECT_FALSE(game2->IsEndGameStarted());
    EXPECT_FALSE(panelWin->ActiveSelf());
    EXPECT_FALSE(fade->Object().ActiveSelf());
    EXPECT_NEAR(BodyPosition().z, from.z, 0.05);
}

TEST_F(GameManager2Test, OtherVolumesAndCollidersStartNothing) {
    auto& other = Box("NotThePlayer", vec3(0, 1, 40), vec3(1), 0, false);
    finish->OnTriggerEnter(*other.GetComponent<eng::BoxCollider>());
    EXPECT_FALSE(game2->IsEndGameStarted());
    EXPECT_TRUE(game2->isGamePlay);
}

TEST_F(GameManager2Test, WithoutAFadeImageTheWinStillShows) {
    game2->fadeEndGame = nullptr;
    game2->EndGame2();
    RunFor(GameManager2::kEndWait + 0.1f);
    EXPECT_TRUE(panelWin->ActiveSelf());
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "no fade image"));
}

} // namespace
} // namespace ch2test
