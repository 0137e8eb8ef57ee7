// The chapter-1 controller: its instance, the chapter end started once by the train's crash, its
// wait and fade, the move to chapter 2 with the stored progress, and deaths shut out once it starts.
#include "tests/creatures/CreatureFixture.h"
#include "tests/player/PlayerChapter1Fixture.h"

namespace playertest {
namespace {

using creaturetest::CreatureFixture;

class GameManagerGame1Test : public PlayerChapter1Fixture {
  protected:
    void SetUp() override {
        PlayerChapter1Fixture::SetUp();
        menu->panelGamePlay = &Object("PanelGamePlay");
        pig = CreatureFixture::BuildPig(*world, {}, &camera->Object());
        train = CreatureFixture::BuildTrain(*world, vec3(6, 0, -20), 400, 50, 6, 3, pig.pig);
        game1->controlTrain = &train.train->Object();
        world->Tick();
        RunFor(GameManager::kStartDelay + 0.1f);
    }
    // The pig and the train as the player leaves on it: boarded, running, the pig's sounds on.
    void RideTheTrain() {
        train.train->PlayerOnTrain();
        RunFor(ControlTrain::kBoardDelay + 0.1f);
        ASSERT_TRUE(train.train->isMove);
        pig.runLoop->SetClip(Clip("pigRun"));
        pig.runLoop->Play();
    }
    creaturetest::PigRig pig;
    creaturetest::TrainRig train;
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
    RideTheTrain();
    game1->actionEndGame.Invoke();
    game1->actionEndGame.Invoke();
    EXPECT_TRUE(game1->IsEndGameStarted());
    EXPECT_FLOAT_EQ(pig.agent->speed, GameManagerGame1::kEndPigSpeed);

    RunFor(GameManagerGame1::kEndWait - 0.1f);
    EXPECT_FALSE(fade->Object().ActiveSelf());
    EXPECT_TRUE(game1->isGamePlay);
    RunFor(0.2f + GameManagerGame1::kEndFade * 0.5f);
    EXPECT_TRUE(fade->Object().ActiveSelf());
    EXPECT_GT(fade->Alpha(), 0.0f);
    EXPECT_LT(fade->Alpha(), 1.0f);
    // Play goes on through the wait and the fade: the train still runs and the pig keeps its speed.
    EXPECT_TRUE(game1->isGamePlay);
    EXPECT_TRUE(train.train->isMove);
    EXPECT_FLOAT_EQ(pig.agent->speed, GameManagerGame1::kEndPigSpeed);
    EXPECT_TRUE(loader->requests.empty());

    game1->EndGame1();
    RunFor(GameManagerGame1::kEndFade * 0.5f + 0.1f);
    EXPECT_FLOAT_EQ(fade->Alpha(), 1);
    EXPECT_FALSE(game1->isGamePlay);
    EXPECT_FALSE(train.train->isMove);
    EXPECT_FLOAT_EQ(pig.agent->speed, 0);
    EXPECT_FALSE(train.audioRun->IsPlaying());
    EXPECT_FALSE(pig.voice->IsPlaying());
    EXPECT_FALSE(pig.runLoop->IsPlaying());
    ASSERT_EQ(loader->requests.size(), 1u);
    EXPECT_EQ(loader->requests[0]->scene, "Game2");
    EXPECT_EQ(Stored("indexChapterPlayer"), 2);
    EXPECT_EQ(Stored("indexMissionPlayer"), 0);
    EXPECT_EQ(InfoPlayer::ins->indexChapterNow, 2);
}

TEST_F(GameManagerGame1Test, TheTrainsCrashStartsTheEnd) {
    RideTheTrain();
    auto& endBox = Box("EndBox", vec3(0, 0, 80), vec3(4), 0, true);
    endBox.SetTag("BoxEndGame");
    train.train->OnTriggerEnter(*endBox.GetComponent<eng::BoxCollider>());
    EXPECT_TRUE(game1->IsEndGameStarted());
    EXPECT_FLOAT_EQ(pig.agent->speed, GameManagerGame1::kEndPigSpeed);
    RunFor(GameManagerGame1::kEndWait + GameManagerGame1::kEndFade + 0.2f);
    EXPECT_EQ(loader->requests.size(), 1u);
}

// The pig still runs at 35 through the wait and the fade; touching the player then must not kill.
TEST_F(GameManagerGame1Test, APigContactDuringTheEndNeitherKillsNorStopsTheChapter) {
    for (float at : {0.5f, GameManagerGame1::kEndWait + 0.5f}) {
        SCOPED_TRACE(at);
        TearDown();
        SetUp();
        pig.pig->EventBreakGlass();
        game1->EndGame1();
        RunFor(at);
        pig.pig->OnTriggerEnter(*cc);
        EXPECT_FALSE(pig.pig->IsKilling());
        EXPECT_TRUE(camera->Object().ActiveSelf());
        RunFor(GameManagerGame1::kEndWait + GameManagerGame1::kEndFade + 4);
        EXPECT_FALSE(panelLose->ActiveSelf());
        EXPECT_EQ(loader->requests.size(), 1u);
    }
}

TEST_F(GameManagerGame1Test, DeathsAreShutOutOnceTheChapterEndStarts) {
    EXPECT_TRUE(GameManager::CanStartDeath());
    game1->EndGame1();
    EXPECT_TRUE(game1->isGamePlay);
    EXPECT_FALSE(GameManager::CanStartDeath());
    // The other creatures read the base controller's flag.
    EXPECT_TRUE(game1->isEndGame);
}

TEST_F(GameManagerGame1Test, NoDeathWhenPlayHasEnded) {
    game1->isGamePlay = false;
    EXPECT_FALSE(GameManager::CanStartDeath());
}

TEST_F(GameManagerGame1Test, WithoutAFadeImageTheChapterStillEndsAndSaysSo) {
    game1->fadeEndGame = nullptr;
    game1->EndGame1();
    RunFor(GameManagerGame1::kEndWait + 0.1f);
    EXPECT_FALSE(game1->isGamePlay);
    EXPECT_EQ(loader->requests.size(), 1u);
    EXPECT_GE(eng::Log::Count(eng::LogLevel::Error, "no fade image"), 1);
}

TEST_F(GameManagerGame1Test, WithoutATrainTheChapterStillEndsAndSaysSo) {
    game1->controlTrain = nullptr;
    game1->EndGame1();
    RunFor(GameManagerGame1::kEndWait + GameManagerGame1::kEndFade + 0.2f);
    EXPECT_FALSE(game1->isGamePlay);
    EXPECT_EQ(loader->requests.size(), 1u);
    EXPECT_GE(eng::Log::Count(eng::LogLevel::Error, "no train"), 1);
}

} // namespace
} // namespace playertest
