// The chapter-1 controller: its instance, the chapter end started once by the train's crash, its
// wait and fade, the move to chapter 2 with the stored progress, and deaths shut out once it starts.
#include "tests/player/PlayerChapter1Fixture.h"

namespace playertest {
namespace {

class GameManagerGame1Test : public PlayerChapter1Fixture {
protected:
    void SetUp() override {
        PlayerChapter1Fixture::SetUp();
        game1->actionEndSpeedUpPig.Add(nullptr, [this] { ++speedUps; });
        game1->actionEndStopCreatures.Add(nullptr, [this] { ++stops; });
        RunFor(GameManager::kStartDelay + 0.1f);
    }
    int speedUps = 0;
    int stops = 0;
};

TEST_F(GameManagerGame1Test, TheInstanceIsTheChapterController) {
    EXPECT_EQ(GameManagerGame1::ins, game1);
    EXPECT_EQ(GameManager::ins, game1);
    EXPECT_TRUE(game1->isGamePlay);
    EXPECT_EQ(Hint(), "Miss_1-1");
}

TEST_F(GameManagerGame1Test, TheCrashInvokedTwiceEndsTheChapterOnceAfterTheWaitAndFade) {
    InfoPlayer::SaveIndexChapterPlayer(1);
    InfoPlayer::SaveIndexMissionPlayer(2);
    InfoPlayer::ins->indexChapterNow = 1;
    InfoPlayer::ins->indexMissionNow = 2;
    game1->actionEndGame.Invoke();
    game1->actionEndGame.Invoke();
    EXPECT_EQ(speedUps, 1);
    EXPECT_TRUE(game1->IsEndGameStarted());

    RunFor(GameManagerGame1::kEndWait - 0.1f);
    EXPECT_FALSE(fade->Object().ActiveSelf());
    EXPECT_TRUE(game1->isGamePlay);
    RunFor(0.2f + GameManagerGame1::kEndFade * 0.5f);
    EXPECT_TRUE(fade->Object().ActiveSelf());
    EXPECT_GT(fade->Alpha(), 0.0f);
    EXPECT_LT(fade->Alpha(), 1.0f);
    // Play goes on through the wait and the fade.
    EXPECT_TRUE(game1->isGamePlay);
    EXPECT_TRUE(loader->requests.empty());

    game1->EndGame1();
    RunFor(GameManagerGame1::kEndFade * 0.5f + 0.1f);
    EXPECT_FLOAT_EQ(fade->Alpha(), 1);
    EXPECT_FALSE(game1->isGamePlay);
    EXPECT_EQ(stops, 1);
    ASSERT_EQ(loader->requests.size(), 1u);
    EXPECT_EQ(loader->requests[0]->scene, "Game2");
    EXPECT_EQ(Stored("indexChapterPlayer"), 2);
    EXPECT_EQ(Stored("indexMissionPlayer"), 0);
    EXPECT_EQ(InfoPlayer::ins->indexChapterNow, 2);
}

TEST_F(GameManagerGame1Test, DeathsAreShutOutOnceTheChapterEndStarts) {
    EXPECT_TRUE(GameManagerGame1::CanDie());
    game1->EndGame1();
    EXPECT_TRUE(game1->isGamePlay);
    EXPECT_FALSE(GameManagerGame1::CanDie());
}

TEST_F(GameManagerGame1Test, NoDeathWhenPlayHasEnded) {
    game1->isGamePlay = false;
    EXPECT_FALSE(GameManagerGame1::CanDie());
}

TEST_F(GameManagerGame1Test, WithoutAFadeImageTheChapterStillEndsAndSaysSo) {
    game1->fadeEndGame = nullptr;
    game1->EndGame1();
    RunFor(GameManagerGame1::kEndWait + 0.1f);
    EXPECT_FALSE(game1->isGamePlay);
    EXPECT_EQ(loader->requests.size(), 1u);
    EXPECT_GE(eng::Log::Count(eng::LogLevel::Error, "no fade image"), 1);
}

}  // namespace
}  // namespace playertest
