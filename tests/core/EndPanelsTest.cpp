// The lose and win panels' ways on, from several saved stores: which scene loads, what the current
// play and the store hold afterwards, and whether a paced interstitial shows.
#include "tests/core/ChapterFixture.h"

namespace coretest {
namespace {

// Takes each way out of the lose and win panels and checks the scene asked for, the ads shown and
// two points that must not be confused: the current play, held by the profile, and the furthest
// saved point, held by the store and its static copy. Press performs a way as one complete action,
// including the ad's outcome for a revive, so the table test can treat all ways alike. The other
// tests follow a reload to its end or let two actions overlap.
enum class Way { Retry, ReviveGranted, ReviveClosed, ReviveNoVideo, GiveUp, NoThanks };

const char* Name(Way w) {
    switch (w) {
    case Way::Retry:
        return "retry";
    case Way::ReviveGranted:
        return "revive, reward granted";
    case Way::ReviveClosed:
        return "revive, closed before the reward";
    case Way::ReviveNoVideo:
        return "revive, no video";
    case Way::GiveUp:
        return "give up";
    case Way::NoThanks:
        return "win panel, no thanks";
    }
    return "?";
}

class EndPanelsTest : public ChapterFixture {
  protected:
    // For a revive the order matters: the video must be ready before the event asks for it, and
    // its outcome can only be reported afterwards. The way without a video leaves the readiness
    // flag alone and reports no outcome.
    void Press(Way way, EndGame& end) {
        switch (way) {
        case Way::Retry:
            end.EventRetry();
            break;
        case Way::ReviveGranted:
            ads.rewardedReady = true;
            end.EventRevive();
            ads.RewardGranted();
            break;
        case Way::ReviveClosed:
            ads.rewardedReady = true;
            end.EventRevive();
            ads.RewardedClosesEarly();
            break;
        case Way::ReviveNoVideo:
            end.EventRevive();
            break;
        case Way::GiveUp:
            end.EventEndGame();
            break;
        case Way::NoThanks:
            end.EventNoThankWin();
            break;
        }
    }
};

TEST_F(EndPanelsTest, EveryWayOnFromEveryStartingStore) {
    struct Case {
        Way way;
        int storedChapter, storedMission, chapter, mission;
        const char* loads; // "" when nothing reloads
        int expectNow, expectStoredMission;
        bool interstitial;
    };
    // The numbers are the saved chapter and mission, the played chapter and mission, then after
    // the scene the current and the saved mission expected. The give-up rows saved at 2/2 show the
    // split: leaving chapter 1 keeps the saved 2, while leaving chapter 2 saves 0.
    const Case cases[] = {
        // Retry: the chapter again from mission 0; the saved point is untouched.
        {Way::Retry, 1, 2, 1, 2, "Game1", 0, 2, false},
        {Way::Retry, 2, 1, 1, 1, "Game1", 0, 1, false},
        // Revive: the same mission again, only with the reward.
        {Way::ReviveGranted, 1, 2, 1, 2, "Game1", 2, 2, false},
        {Way::ReviveGranted, 2, 0, 2, 0, "Game2", 0, 0, false},
        {Way::ReviveClosed, 1, 2, 1, 2, "", 2, 2, false},
        {Way::ReviveNoVideo, 1, 2, 1, 2, "", 2, 2, false},
        // Give up: the furthest chapter's missions reset and saved; an earlier chapter's do not.
        {Way::GiveUp, 1, 2, 1, 2, "MenuGame", 0, 0, true},
        {Way::GiveUp, 2, 2, 1, 1, "MenuGame", 0, 2, true},
        {Way::GiveUp, 2, 2, 2, 2, "MenuGame", 0, 0, true},
        // The win panel changes no progress.
        {Way::NoThanks, 2, 3, 2, 2, "MenuGame", 2, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Name(c.way)) + " at chapter " + std::to_string(c.chapter) + " mission " +
                     std::to_string(c.mission) + ", store " + std::to_string(c.storedChapter) + "/" +
                     std::to_string(c.storedMission));
        StartAt(c.storedChapter, c.storedMission);
        auto& chapter = Play(c.chapter, c.mission);
        // An interstitial is ready in each row, so a row that expects none proves that the way
        // does not ask for one, not merely that none was available.
        ads.interReady = true;
        // Starting the chapter may already have made requests, so the checks below compare against
        // the counts at this point.
        size_t before = loader->requests.size();
        int shows = ads.interShows;
        analytics.events.clear();

        Press(c.way, *chapter.endGame);

        EXPECT_EQ(InfoPlayer::ins->indexMissionNow, c.expectNow);
        EXPECT_EQ(InfoPlayer::ins->indexChapterNow, c.chapter);
        EXPECT_EQ(Stored("indexMissionPlayer", 0), c.expectStoredMission);
        EXPECT_EQ(InfoPlayer::indexMissionPlayer, c.expectStoredMission);
        EXPECT_EQ(Stored("indexChapterPlayer", 1), c.storedChapter);
        EXPECT_EQ(ads.interShows - shows, c.interstitial ? 1 : 0);
        EXPECT_EQ(analytics.Count("SHOW_INTER"), c.interstitial ? 1 : 0);
        if (*c.loads) {
            ASSERT_EQ(loader->requests.size(), before + 1);
            EXPECT_EQ(loader->requests.back()->scene, c.loads);
            EXPECT_TRUE(LoadingGame::ins->loading->ActiveSelf());
            // The scene is requested at once but held back behind the loading panel, and is
            // released only when the fill time has run out; the 0.05 s is a margin past that end.
            EXPECT_FALSE(loader->requests.back()->released);
            RunFor(LoadingGame::kFillSeconds + 0.05f);
            EXPECT_TRUE(loader->requests.back()->released);
        } else {
            EXPECT_EQ(loader->requests.size(), before);
            EXPECT_FALSE(LoadingGame::ins->loading->ActiveSelf());
        }
        // A new world for each row keeps a load still in progress, or an ad's state, from reaching
        // the next one.
        TearDown();
        SetUp();
    }
}

TEST_F(EndPanelsTest, ReviveAtMissionTwoReplaysTheFirstTwoAndLogsTheMissionAgain) {
    StartAt(1, 2);
    auto& chapter = Play(1, 2);
    ads.rewardedReady = true;
    chapter.endGame->EventRevive();
    ads.RewardGranted();
    // Drops the event logged by the first start, so the single one counted below can only come
    // from the reload.
    analytics.events.clear();
    FinishChange();
    // The reload builds the chapter anew, so the replay counts start from zero: missions 0 and 1
    // lie below the current mission 2 and are replayed once each.
    EXPECT_EQ(last.missions[0]->replays, 1);
    EXPECT_EQ(last.missions[1]->replays, 1);
    EXPECT_EQ(last.missions[2]->replays, 0);
    ASSERT_EQ(last.player->placed.size(), 1u);
    EXPECT_FLOAT_EQ(last.player->placed[0].x, 30);
    EXPECT_EQ(analytics.Count("MAP_01_03_START"), 1);
}

TEST_F(EndPanelsTest, RetryThenContinueResumesAtTheSavedMission) {
    StartAt(1, 2);
    auto& chapter = Play(1, 2);
    // Retry rewinds only the current play to mission 0; the saved mission stays 2, which the rest
    // of the test depends on.
    chapter.endGame->EventRetry();
    analytics.events.clear();
    FinishChange();
    EXPECT_EQ(analytics.Count("MAP_01_01_START"), 1);
    // A completion below the furthest point stores nothing.
    GameManager::FinishMissionProgress();
    EXPECT_EQ(Stored("indexMissionPlayer", 0), 2);
    // Back in the menu, continue copies the saved point, which the retry left at mission 2.
    EXPECT_EQ(InfoPlayer::indexMissionPlayer, 2);
}

TEST_F(EndPanelsTest, ARewardArrivingAfterRetryWasPressedReloadsNothingMore) {
    StartAt(1, 2);
    auto& chapter = Play(1, 2);
    ads.rewardedReady = true;
    chapter.endGame->EventRevive();
    // The video has been asked for but has not yet paid out, so the retry starts its load first.
    // The late reward must then neither request another scene nor undo the retry's return to
    // mission 0.
    chapter.endGame->EventRetry();
    size_t after = loader->requests.size();
    ads.RewardGranted();
    EXPECT_EQ(loader->requests.size(), after);
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 0);
}

TEST_F(EndPanelsTest, ADoubleTapStartsOneLoad) {
    StartAt(1, 2);
    auto& chapter = Play(1, 2);
    size_t before = loader->requests.size();
    // The first press wins, whichever button follows: the guard must hold across the give-up, win
    // and retry events, not only for a repeat of the same one.
    chapter.endGame->EventEndGame();
    chapter.endGame->EventEndGame();
    chapter.endGame->EventNoThankWin();
    chapter.endGame->EventRetry();
    EXPECT_EQ(loader->requests.size(), before + 1);
}

TEST_F(EndPanelsTest, ReturningToTheMenuDuringTheCooldownShowsNoSecondInterstitial) {
    StartAt(1, 0);
    auto& chapter = Play(1, 0);
    ads.interReady = true;
    chapter.game->RunEventCheckShowInter(); // a popup's continue, say
    EXPECT_EQ(ads.interShows, 1);
    EXPECT_FALSE(chapter.game->isShowInter);
    // Made ready again so that only the cooldown can hold the second interstitial back. The way to
    // the menu must not wait for an ad, so the load is still requested.
    ads.interReady = true;
    chapter.endGame->EventEndGame();
    EXPECT_EQ(ads.interShows, 1);
    EXPECT_EQ(loader->requests.back()->scene, "MenuGame");
}

} // namespace
} // namespace coretest
