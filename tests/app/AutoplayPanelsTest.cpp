// The bot in-process, put in front of panels a run meets only by chance: a panel that opens over the
// look area just as the bot turns, a lose panel offering only its give-up button, and
// a return to the menu in the middle of a chapter, a chapter loaded again by the bot's revive or by
// someone else.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/Autoplay.h"
#include "app/AutoplayHands.h"
#include "core/EndGame.h"
#include "core/GameManager.h"
#include "core/InfoPlayer.h"
#include "core/MenuManager.h"
#include "core/SceneChange.h"
#include "menus/SettingControler.h"
#include "platform/content/SceneLoader.h"
#include "platform/runtime/World.h"
#include "tests/app/GameHostFixture.h"

namespace {

class AutoplayPanelsTest : public gamerun::GameHostFixture {
  protected:
    // Lets the bot play `seconds` of game time; its status (3 when the time ran out first).
    int Play(double seconds) {
        double end = host->World().Time().unscaledTime + seconds;
        Autoplay bot(
            *host,
            [&] {
                host->Frame();
                return host->World().Time().unscaledTime < end;
            },
            out);
        return bot.Run();
    }
    std::string Scene() { return host->Loader().CurrentName(); }

    std::ostringstream out;
};

TEST_F(AutoplayPanelsTest, ALookDragNeverStartsOnAPanelThatOpenedOverTheLookArea) {
    StartNewGame();
    InfoPlayer::ins->indexMissionNow = 1;
    AutoplayHands hands(*host);
    hands.NextFrame();
    // The hands saw the HUD a moment ago; then the lose panel opens, its retry button over the middle
    // of the screen where a look drag starts, before they look again.
    ASSERT_TRUE(hands.CanPress("SettingControler.ActivePause(true)"));
    GameManager::ins->isGamePlay = false;
    MenuManager::ins->panelLose->SetActive(true);
    // A small turn: a drag that starts and ends on the retry button would be a tap on it.
    EXPECT_FALSE(hands.LookAt(hands.Yaw() + 0.5f, hands.Pitch(), 0.1f));
    for (int i = 0; i < 30; ++i)
        host->Frame();
    EXPECT_FALSE(SceneChange::IsUnderWay());
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 1) << "the look drag pressed the lose panel's retry";
}

TEST_F(AutoplayPanelsTest, ALosePanelOfferingOnlyToGiveUpIsWaitedAtNotTakenForTheWinPanel) {
    StartNewGame();
    ASSERT_EQ(Scene(), "Game1");
    // Chapter 1 played to its second mission, then a death whose panel offers neither revive nor
    // retry (both out of reach).
    InfoPlayer::SaveIndexMissionPlayer(1);
    InfoPlayer::ins->indexMissionNow = 1;
    GameManager::ins->isGamePlay = false;
    eng::SceneObject* panel = MenuManager::ins->panelLose.Get();
    ASSERT_NE(panel, nullptr);
    panel->SetActive(true);
    for (const char* name : {"Box/Revive", "Box/Retry"}) {
        eng::SceneObject* button = host->World().FindByPath(panel->Path() + "/" + name);
        ASSERT_NE(button, nullptr) << name;
        button->SetActive(false);
    }

    EXPECT_EQ(Play(12), 3) << out.str();
    // Giving up would have sent the player to the menu and wiped the chapter's saved mission.
    EXPECT_EQ(Scene(), "Game1") << out.str();
    EXPECT_EQ(InfoPlayer::indexMissionPlayer, 1) << out.str();
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_NE(out.str().find("· died"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("win panel answered"), std::string::npos) << out.str();
}

TEST_F(AutoplayPanelsTest, BackAtTheMenuInTheMiddleOfAChapterTheBotContinuesRatherThanEnding) {
    StartNewGame();
    ASSERT_EQ(Scene(), "Game1");
    // The pause panel's home button, pressed by someone else.
    auto* settings = host->World().FindObjectOfType<SettingControler>();
    ASSERT_NE(settings, nullptr);
    settings->EventHome();

    EXPECT_EQ(Play(40), 3) << out.str();
    std::string log = out.str();
    size_t back = log.find("back at the menu before the end; continuing");
    ASSERT_NE(back, std::string::npos) << log;
    EXPECT_NE(log.find("chapter 1 started", back), std::string::npos) << log;
    EXPECT_EQ(Scene(), "Game1") << log;
}

TEST_F(AutoplayPanelsTest, AChapterLoadedAgainWithoutTheBotsRetryIsSaidAndPlayedOn) {
    StartNewGame();
    double at = host->World().Time().unscaledTime;
    bool retried = false;
    // Ten seconds in, a retry the bot did not press: the chapter starts over from its first mission.
    Autoplay bot(
        *host,
        [&] {
            host->Frame();
            double t = host->World().Time().unscaledTime;
            if (!retried && t > at + 10) {
                retried = true;
                auto* end = host->World().FindObjectOfType<EndGame>();
                EXPECT_NE(end, nullptr);
                if (end) end->EventRetry();
            }
            return t < at + 40;
        },
        out);
    EXPECT_EQ(bot.Run(), 3) << out.str();
    ASSERT_TRUE(retried);
    std::string log = out.str();
    const std::string line =
        "chapter 1 · mission 0 · chapter 1 loaded again, not by the bot's retry or revive";
    size_t again = log.find(line);
    ASSERT_NE(again, std::string::npos) << log;
    EXPECT_EQ(log.find("loaded again", again + line.size()), std::string::npos) << log;
    // Nothing of the old chapter is reported as done in the new one.
    EXPECT_EQ(log.find("the drone opened the door"), std::string::npos) << log;
    // It plays on in the fresh chapter: the remote taken again.
    EXPECT_NE(log.find("took the remote", again), std::string::npos) << log;
}

TEST_F(AutoplayPanelsTest, ADeathIsRevivedThroughTheLosePanelAndItsReloadIsTheBotsOwn) {
    StartNewGame();
    InfoPlayer::SaveIndexMissionPlayer(1);
    InfoPlayer::ins->indexMissionNow = 1;
    GameManager::ins->isGamePlay = false;
    MenuManager::ins->panelLose->SetActive(true);

    EXPECT_EQ(Play(30), 3) << out.str();
    std::string log = out.str();
    size_t at = 0;
    for (const char* step : {"· died", "revive: watching the video", "revived", "chapter 1 loaded again\n"}) {
        size_t found = log.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << step << "\n" << log;
        at = found;
    }
    // The revive keeps the mission: the chapter is back at its second one.
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 1) << log;
    EXPECT_EQ(log.find("retry"), std::string::npos) << log;
}

} // namespace
