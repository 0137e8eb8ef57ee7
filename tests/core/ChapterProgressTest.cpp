// The chapter start, the progress rule of a finished mission, and the move to the next chapter: what
// the saved store and the current play hold afterwards, from several starting stores.
#include "tests/core/ChapterFixture.h"

namespace coretest {
namespace {

// Drives the chapter flow through the progress rule and through played chapters, and compares the
// places that must agree: the saved store, the static copy of it in InfoPlayer, and the profile's
// current chapter and mission. StartAt seeds the saved point before Play brings a chapter up at a
// given mission, and FinishChange carries a requested scene change through to the next chapter's
// start. Missions count from 0 in the store and in the play, but from 1 in the event names.
class ChapterProgressTest : public ChapterFixture {};

TEST_F(ChapterProgressTest, TheProgressEventNameHasTwoDigitChapterAndMission) {
    // The chapter is printed as it stands and the mission plus one, each padded to two digits: (1,
    // 0) gives 01_01, and (12, 9) gives 12_10, where the added one carries into a second digit.
    EXPECT_EQ(GameManager::ProgressEventName(1, 0), "MAP_01_01_START");
    EXPECT_EQ(GameManager::ProgressEventName(2, 1), "MAP_02_02_START");
    EXPECT_EQ(GameManager::ProgressEventName(1, 2), "MAP_01_03_START");
    EXPECT_EQ(GameManager::ProgressEventName(12, 9), "MAP_12_10_START");
}

TEST_F(ChapterProgressTest, StartingChapterOneAtItsFirstMission) {
    StartAt(1, 0);
    StartLocalisation();
    auto& c = Play(1, 0);
    EXPECT_TRUE(c.game->isGamePlay);
    EXPECT_FALSE(LoadingGame::ins->loading->ActiveSelf());
    EXPECT_EQ(analytics.Count("MAP_01_01_START"), 1);
    EXPECT_EQ(c.hint->CurrentKey(), "Miss_1-1");
    EXPECT_EQ(c.hint->localizeStringEvent->Shown(), "Search the rooms for the drone's remote.");
    // Mission 0 has nothing before it to replay, so no revive point is used and the player is not
    // moved.
    EXPECT_TRUE(c.player->placed.empty());
    for (auto* m : c.missions)
        EXPECT_EQ(m->replays, 0);
}

TEST_F(ChapterProgressTest, TheChapterStartWaitsHalfASecondThenHidesTheLoadingPanel) {
    StartAt(1, 0);
    SceneChange::Start("Game1");
    RunFor(LoadingGame::kFillSeconds + 0.02f); // released and swapped in
    ASSERT_NE(last.game, nullptr);
    // At 0.4 s the half second is not yet over; the further 0.15 s makes 0.55 s and passes it. The
    // start event must come with the hiding of the panel, not with the scene swap.
    RunFor(0.4f);
    EXPECT_TRUE(LoadingGame::ins->loading->ActiveSelf());
    EXPECT_TRUE(analytics.events.empty());
    RunFor(0.15f);
    EXPECT_FALSE(LoadingGame::ins->loading->ActiveSelf());
    EXPECT_EQ(analytics.Count("MAP_01_01_START"), 1);
}

TEST_F(ChapterProgressTest, ContinuingChapterTwoAtMissionOneReplaysMissionZeroAndStandsAtTheRevivePoint) {
    StartAt(2, 1);
    auto& c = Play(2, 1);
    // Missions below the starting index are replayed once each to bring the scene up to date; the
    // mission at the index is the one to be played, so it is not.
    EXPECT_EQ(c.missions[0]->replays, 1);
    EXPECT_EQ(c.missions[1]->replays, 0);
    EXPECT_EQ(c.missions[2]->replays, 0);
    ASSERT_EQ(c.player->placed.size(), 1u);
    EXPECT_FLOAT_EQ(c.player->placed[0].x, 20);
    // The expected height is the point's 1 plus half the player's height, as the position is that
    // of the body's middle and not of its feet.
    EXPECT_FLOAT_EQ(c.player->placed[0].y, 1 + c.player->height / 2);
    EXPECT_FLOAT_EQ(c.player->placed[0].z, 5);
    EXPECT_EQ(analytics.Count("MAP_02_02_START"), 1);
    EXPECT_EQ(c.hint->CurrentKey(), ""); // the replayed mission loads the current hint itself
}

TEST_F(ChapterProgressTest, ChapterTwoAtItsFirstMissionShowsItsOwnHint) {
    StartAt(2, 0);
    auto& c = Play(2, 0);
    EXPECT_EQ(c.hint->CurrentKey(), "Miss_4");
    EXPECT_EQ(analytics.Count("MAP_02_01_START"), 1);
}

TEST_F(ChapterProgressTest, AMissionIndexPastTheListReplaysWhatExistsAndUsesTheLastRevivePoint) {
    // An index of 3 is a value the game itself stores: finishing mission 2, the last of three,
    // leaves 3. The start must therefore cope with it, and falls back to the last revive point, at
    // x 30.
    StartAt(2, 3);
    auto& c = Play(2, 3);
    for (auto* m : c.missions)
        EXPECT_EQ(m->replays, 1);
    ASSERT_EQ(c.player->placed.size(), 1u);
    EXPECT_FLOAT_EQ(c.player->placed[0].x, 30);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "past the chapter's 3 missions"));
    EXPECT_EQ(Stored("indexMissionPlayer", 0), 3); // checked where used, never rewritten
}

TEST_F(ChapterProgressTest, TheProgressRuleAdvancesTheStoreOnlyAtTheFurthestPoint) {
    struct Case {
        const char* name;
        int storedChapter, storedMission, chapter, mission;
        int expectStored;
    };
    // The numbers are the saved chapter and mission, the played chapter and mission, and the saved
    // mission expected afterwards. The store moves only when both pairs match: 1/1 played at 1/1
    // becomes 2, while 2/1 played at 1/1 stays 1, since an equal mission number in another chapter
    // does not count.
    const Case cases[] = {
        {"at the furthest point", 1, 1, 1, 1, 2},
        {"fresh install, first mission", 1, 0, 1, 0, 1},
        {"behind in the furthest chapter (new game)", 1, 2, 1, 0, 2},
        {"an earlier chapter", 2, 0, 1, 0, 0},
        {"an earlier chapter, same mission number", 2, 1, 1, 1, 1},
        {"last mission of the last chapter", 2, 2, 2, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is emptied and filled before the profile is made, so that each row starts from
        // its own saved point and not from what the row above left.
        eng::PrefsStore::Main().DeleteAll();
        eng::PrefsStore::Main().SetInt("indexChapterPlayer", c.storedChapter);
        eng::PrefsStore::Main().SetInt("indexMissionPlayer", c.storedMission);
        auto& profile = MakeProfile();
        profile.indexChapterNow = c.chapter;
        profile.indexMissionNow = c.mission;
        analytics.events.clear();
        GameManager::FinishMissionProgress();
        EXPECT_EQ(Stored("indexMissionPlayer", 0), c.expectStored);
        EXPECT_EQ(InfoPlayer::indexMissionPlayer, c.expectStored);
        // The current play steps on in each row, even where the store stands still, and the one
        // event logged names the mission now entered, not the one finished.
        EXPECT_EQ(profile.indexMissionNow, c.mission + 1);
        ASSERT_EQ(analytics.events.size(), 1u);
        EXPECT_EQ(analytics.events[0], GameManager::ProgressEventName(c.chapter, c.mission + 1));
        world->Destroy(profile.Object());
        Frames(1);
    }
}

TEST_F(ChapterProgressTest, TheChapterEndFromEachStartingStore) {
    struct Case {
        const char* name;
        int storedChapter, storedMission, chapter;
        const char* loads; // "" for the win panel
        int expectChapter, expectMission, expectPig;
    };
    // The saved point moves to the next chapter's mission 0, and the pig reward is given, only
    // when the furthest chapter ends and another follows. In the second row the store keeps 2/2,
    // yet the play enters chapter 2 at mission 0. The last chapter has no successor, so it shows
    // the win panel and leaves 2/3 saved.
    const Case cases[] = {
        {"furthest chapter 1 completed", 1, 3, 1, "Game2", 2, 0, 1},
        {"chapter 1 replayed while chapter 2 is furthest", 2, 2, 1, "Game2", 2, 2, 0},
        {"last chapter completed", 2, 3, 2, "", 2, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::PrefsStore::Main().DeleteAll();
        InfoPlayer::RewardMissionPig = 0;
        StartAt(c.storedChapter, c.storedMission);
        // Cleared again after StartAt, so that the value checked below comes from the chapter's
        // end alone.
        InfoPlayer::RewardMissionPig = 0;
        auto& chapter = Play(c.chapter, 2);
        auto* audio = chapter.audio;
        size_t before = loader->requests.size();
        chapter.game->NextChaptter();
        EXPECT_EQ(Stored("indexChapterPlayer", 1), c.expectChapter);
        EXPECT_EQ(Stored("indexMissionPlayer", 0), c.expectMission);
        EXPECT_EQ(InfoPlayer::indexChapterPlayer, c.expectChapter);
        EXPECT_EQ(InfoPlayer::indexMissionPlayer, c.expectMission); // memory always equals the store
        EXPECT_EQ(InfoPlayer::RewardMissionPig, c.expectPig);
        if (*c.loads) {
            ASSERT_EQ(loader->requests.size(), before + 1);
            EXPECT_EQ(loader->requests.back()->scene, c.loads);
            EXPECT_EQ(InfoPlayer::ins->indexChapterNow, c.chapter + 1);
            EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 0);
            EXPECT_FALSE(chapter.menu->panelWin->ActiveSelf());
            analytics.events.clear();
            FinishChange();
            EXPECT_EQ(analytics.Count("MAP_02_01_START"), 1);
        } else {
            EXPECT_EQ(loader->requests.size(), before);
            EXPECT_TRUE(chapter.menu->panelWin->ActiveSelf());
            EXPECT_EQ(audio->audioSoundFx->clip, Clip("Win"));
            EXPECT_TRUE(audio->audioSoundFx->IsPlaying());
            EXPECT_EQ(InfoPlayer::ins->indexChapterNow, 2);
        }
        // The test framework calls these only around the whole test, so each row renews the world
        // by hand; the final SetUp leaves one for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(ChapterProgressTest, ReplayingChapterOneNeverMovesTheStoreBackwards) {
    // Store at chapter 2, mission 2; a new game plays chapter 1 to its end, then the first mission of
    // chapter 2 is finished: the store still holds chapter 2, mission 2.
    StartAt(2, 2);
    auto& one = Play(1, 0);
    // Three finishes take the current mission from 0 to 3. On the way it equals the saved mission
    // 2, but in chapter 1 and not 2, so nothing is stored.
    for (int i = 0; i < 3; ++i)
        GameManager::FinishMissionProgress();
    one.game->NextChaptter();
    FinishChange();
    ASSERT_EQ(InfoPlayer::ins->indexChapterNow, 2);
    GameManager::FinishMissionProgress();
    EXPECT_EQ(Stored("indexChapterPlayer", 1), 2);
    EXPECT_EQ(Stored("indexMissionPlayer", 0), 2);
    EXPECT_EQ(InfoPlayer::indexMissionPlayer, 2);
}

TEST_F(ChapterProgressTest, ASecondChapterEndDuringTheLoadAdvancesOnce) {
    StartAt(1, 3);
    auto& c = Play(1, 3);
    size_t before = loader->requests.size();
    c.game->NextChaptter();
    // The first call's load is still under way, so this one must add no request and must not step
    // the current chapter on to 3.
    c.game->NextChaptter();
    EXPECT_EQ(loader->requests.size(), before + 1);
    EXPECT_EQ(InfoPlayer::ins->indexChapterNow, 2);
    EXPECT_EQ(Stored("indexChapterPlayer", 1), 2);
}

TEST_F(ChapterProgressTest, ADestroyedControllerIsNoLongerShared) {
    StartAt(1, 0);
    auto& c = Play(1, 0);
    EXPECT_EQ(GameManager::ins, c.game);
    EXPECT_EQ(MenuManager::ins, c.menu);
    EXPECT_EQ(HintManager::ins, c.hint);
    EXPECT_EQ(AudioManager::ins, c.audio);
    // The scene's controllers clear their shared pointers when they are destroyed, so code that
    // outlives the scene finds null and not a dangling pointer.
    world->UnloadCurrentScene();
    EXPECT_EQ(GameManager::ins, nullptr);
    EXPECT_EQ(MenuManager::ins, nullptr);
    EXPECT_EQ(HintManager::ins, nullptr);
    EXPECT_EQ(AudioManager::ins, nullptr);
    EXPECT_NE(InfoPlayer::ins, nullptr); // kept across loads
    EXPECT_NE(LoadingGame::ins, nullptr);
    EXPECT_NE(ManagerAds::ins, nullptr);
}

} // namespace
} // namespace coretest
