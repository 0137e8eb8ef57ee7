// The loading screen: the boot's menu load, the bar's timing, one scene change at a time, and what
// pauses are refused while a change is under way.
#include "menus/PopupManager.h"
#include "platform/media/UiGroup.h"
#include "tests/core/ChapterFixture.h"

namespace coretest {
namespace {

// Drives the loading panel and the scene changes behind it, using simulated time and a loader that
// records its requests. A change starts a load that is held until the bar is full, then released;
// it counts as finished when the new scene's start hides the panel, or when the load fails. Until
// then another change, a popup or the shop is refused. The tests first bring the game to a known
// point with Boot, BootToMenu or StartAt and Play, then step time to just before and just after
// the moments that matter.
class LoadingScreenTest : public ChapterFixture {};

TEST_F(LoadingScreenTest, BootLoadsTheMenuBehindTheBarAndReleasesItWhenFull) {
    Boot();
    ASSERT_EQ(loader->Names(), std::vector<std::string>{"MenuGame"});
    auto* bar = LoadingGame::ins->imgLoading.Get();
    EXPECT_TRUE(LoadingGame::ins->loading->ActiveSelf());
    EXPECT_FALSE(LoadingGame::ins->isOpenGame);
    RunFor(LoadingGame::kFillSeconds / 2);
    EXPECT_NEAR(bar->Fill(), 0.5f, 0.02f);
    EXPECT_FALSE(loader->requests[0]->released);
    // Stop 0.05 s short of a full bar, where the load must still be held; the 0.1 s that follows
    // crosses the end and releases it.
    RunFor(LoadingGame::kFillSeconds / 2 - 0.05f);
    EXPECT_FALSE(loader->requests[0]->released);
    RunFor(0.1f);
    EXPECT_TRUE(loader->requests[0]->released);
    EXPECT_FLOAT_EQ(bar->Fill(), 1);
    EXPECT_EQ(menuLoads, 1);
    EXPECT_FALSE(LoadingGame::ins->loading->ActiveSelf()); // the menu hid it
}

TEST_F(LoadingScreenTest, ALaterCopyOfTheBootObjectsDoesNotBootAgain) {
    Boot();
    auto* first = LoadingGame::ins;
    auto& second = MakeLoading();
    Frames(2);
    EXPECT_EQ(LoadingGame::ins, first);
    // The one request is the first boot's own, so the copy has added none.
    EXPECT_EQ(loader->requests.size(), 1u);
    EXPECT_TRUE(second.isOpenGame);
}

TEST_F(LoadingScreenTest, TheBarCallsItsCallbackOnceAfterSixAndAHalfSeconds) {
    BootToMenu();
    int calls = 0;
    LoadingGame::ins->EventLoading([&] { ++calls; });
    EXPECT_FLOAT_EQ(LoadingGame::ins->imgLoading->Fill(), 0);
    // 6.4 s and then 0.2 s more straddle the 6.5 s fill time. The ten seconds after that show that
    // the callback is not repeated.
    RunFor(6.4f);
    EXPECT_EQ(calls, 0);
    RunFor(0.2f);
    EXPECT_EQ(calls, 1);
    RunFor(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(LoadingScreenTest, ABarStartedOverARunningOneStillCompletesBoth) {
    BootToMenu();
    int first = 0, second = 0;
    LoadingGame::ins->EventLoading([&] { ++first; });
    RunFor(2);
    LoadingGame::ins->EventLoading([&] { ++second; });
    // The second bar began 2 s into the first, so one full fill time from here covers the end of
    // both. Restarting the bar must neither drop the first callback nor call it twice.
    RunFor(LoadingGame::kFillSeconds + 0.1f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(LoadingScreenTest, OneSceneChangeAtATimeUntilTheNewSceneHidesThePanel) {
    BootToMenu();
    EXPECT_TRUE(SceneChange::Start("Game1").IsValid());
    // A refused change returns an invalid handle, even when it names the scene already being
    // loaded.
    EXPECT_FALSE(SceneChange::Start("Game1").IsValid());
    auto& popup = Make<PopupManager>("Popup");
    popup.Object().SetActive(false);
    popup.InitPopup();
    EXPECT_FALSE(popup.Object().ActiveSelf()) << "no popup opens under the loading bar";
    EXPECT_FALSE(SceneChange::Start("MenuGame").IsValid());
    RunFor(LoadingGame::kFillSeconds + 0.05f); // released; the chapter has not hidden the panel yet
    EXPECT_TRUE(SceneChange::IsUnderWay());
    EXPECT_FALSE(SceneChange::Start("MenuGame").IsValid());
    // The chapter hides the panel once its start delay has passed. That, and not the release of
    // the load, ends the change and lets the next one in.
    RunFor(GameManager::kStartDelay);
    EXPECT_FALSE(SceneChange::IsUnderWay());
    EXPECT_TRUE(SceneChange::Start("MenuGame").IsValid());
    // Refused changes never reach the loader: the list holds the boot's menu load and the two
    // accepted changes.
    EXPECT_EQ(loader->Names(), (std::vector<std::string>{"MenuGame", "Game1", "MenuGame"}));
}

TEST_F(LoadingScreenTest, NothingCanPauseTheGameUnderTheLoadingPanel) {
    StartAt(1, 0);
    auto& c = Play(1, 0);
    c.endGame->EventRetry(); // the bar runs
    c.menu->OpenShop();
    EXPECT_FALSE(c.menu->panelShop->ActiveSelf());
    // The refusal is complete: the shop panel stays closed and no pause is held either, so the
    // time scale remains 1.
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_EQ(PauseCounter::Count(), 0);
    FinishChange();
    EXPECT_EQ(loader->Released().back(), "Game1");
    EXPECT_FALSE(LoadingGame::ins->loading->ActiveSelf());
}

TEST_F(LoadingScreenTest, AFailedLoadHidesThePanelAndKeepsTheScene) {
    BootToMenu();
    // This load stays at progress 0 and reports failure, so no new scene will come to hide the
    // panel and the failure path has to do it.
    SceneChange::SetLoader([](const std::string& scene) {
        return HeldSceneLoad(
            scene, [] {}, [] { return 0.0f; }, [] { return true; });
    });
    auto* menuScene = world->CurrentScene();
    // The start itself succeeds, because the failure is not acted on until the bar has run.
    EXPECT_TRUE(SceneChange::Start("Game3").IsValid());
    RunFor(LoadingGame::kFillSeconds + 0.05f);
    EXPECT_FALSE(LoadingGame::ins->loading->ActiveSelf());
    EXPECT_FALSE(SceneChange::IsUnderWay());
    EXPECT_EQ(world->CurrentScene(), menuScene);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "\"Game3\" failed to load"));
}

TEST_F(LoadingScreenTest, AScenePausedWhenItWentIsNotPausedWhenTheNextStarts) {
    StartAt(1, 0);
    auto& c = Play(1, 0);
    auto& popup = Object("Popup", nullptr, true);
    PauseCounter::Hold(popup);
    ASSERT_EQ(TimeScale(), 0);
    c.endGame->EventRetry();
    // The swap is done by hand here, and the popup never calls Release. Its hold must not reach
    // the next chapter, whose time scale has to be 1 as soon as it is built.
    world->UnloadCurrentScene(); // the popup goes with its scene without letting go
    world->ActivateScene(world->NewScene("Game1"));
    last = BuildChapter();
    EXPECT_EQ(TimeScale(), 1);
}

} // namespace
} // namespace coretest
