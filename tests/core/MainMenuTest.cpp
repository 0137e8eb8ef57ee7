// The main menu: its start, its panels, and which chapter a new game and continue start.
#include "core/LoadGameManager.h"
#include "menus/SettingControler.h"
#include "platform/runtime/App.h"
#include "tests/core/ChapterFixture.h"

namespace coretest {
namespace {

// Tests the main menu's controller, wired to panels, language ticks and settings built by hand.
// The menu's start, on its first frame, hides the loading panel and so ends the boot's scene
// change; that is why the tests boot, build the menu and run a frame before pressing anything.
// Buttons are pressed by calling their methods. The outcome is read from the panels' active flags,
// the loader's requests, the profile's current chapter and mission, and the store, which starting
// a game must leave as it was.
class MainMenuTest : public ChapterFixture {
  protected:
    // Builds the menu as it first appears: main panel on, the three sub-panels and both ticks off.
    // References are assigned in the callbacks given to Make, so they are in place before the
    // menu's first frame. The caller has to run that frame itself.
    LoadGameManager& MakeMenu() {
        auto& mainPanel = Object("MainMenu");
        auto& setting = Object("Setting", nullptr, false);
        auto& language = Object("Language", nullptr, false);
        auto& quit = Object("Quit", nullptr, false);
        std::vector<eng::Ref<eng::SceneObject>> ticks;
        for (int i = 0; i < 2; ++i)
            ticks.emplace_back(&Object("Tick" + std::to_string(i), &language, false));
        auto& audio = MakeAudio();
        auto& settings = Make<SettingControler>("Settings", [&](SettingControler& s) {
            s.audioManager = &audio;
            s.allTickLanguage = ticks;
        });
        return Make<LoadGameManager>("Menu", [&](LoadGameManager& m) {
            m.mainMenu = &mainPanel;
            m.setting = &setting;
            m.language = &language;
            m.quitGame = &quit;
            m.settingControler = &settings;
        });
    }
};

TEST_F(MainMenuTest, TheMenuStartHidesTheLoadingPanelAndMarksTheLanguage) {
    eng::PrefsStore::Main().SetInt("IdLanguage", 1);
    Boot();
    StartLocalisation();
    RunFor(LoadingGame::kFillSeconds);
    auto& menu = MakeMenu();
    // Cleared first, so that finding it true after the frame can be credited to the menu's start.
    InfoPlayer::ins->isFirstGame = false;
    Frames(1);
    EXPECT_TRUE(InfoPlayer::ins->isFirstGame);
    EXPECT_FALSE(LoadingGame::ins->loading->ActiveSelf());
    EXPECT_FALSE(SceneChange::IsUnderWay());
    auto& ticks = menu.settingControler->allTickLanguage;
    // The ticks are children of the language panel, which is closed here. ActiveSelf reads a
    // tick's own flag and so works without opening the panel.
    EXPECT_FALSE(ticks[0]->ActiveSelf());
    EXPECT_TRUE(ticks[1]->ActiveSelf());
    EXPECT_EQ(eng::Localization::Get().SelectedIndex(), 1); // the profile's selection, left alone
}

TEST_F(MainMenuTest, TheMenuShowsTheMainPanelOrExactlyOneSubPanel) {
    BootToMenu();
    auto& menu = MakeMenu();
    Frames(1);
    using Open = void (LoadGameManager::*)(bool);
    // Each opener is paired with the panel it controls. Passing true must show that panel and hide
    // the main one, and passing false must undo both, so the panels can be tested in turn from the
    // same state.
    const std::pair<Open, eng::SceneObject*> panels[] = {
        {&LoadGameManager::OpenSetting, menu.setting.Get()},
        {&LoadGameManager::OpenSettingLanguage, menu.language.Get()},
        {&LoadGameManager::OpenQuit, menu.quitGame.Get()},
    };
    for (auto [open, panel] : panels) {
        (menu.*open)(true);
        EXPECT_TRUE(panel->ActiveSelf());
        EXPECT_FALSE(menu.mainMenu->ActiveSelf());
        for (auto [o, other] : panels) {
            if (other != panel) {
                EXPECT_FALSE(other->ActiveSelf());
            }
        }
        (menu.*open)(false);
        EXPECT_FALSE(panel->ActiveSelf());
        EXPECT_TRUE(menu.mainMenu->ActiveSelf());
    }
}

TEST_F(MainMenuTest, NewGameAndContinueFromEachStore) {
    struct Case {
        const char* name;
        bool fresh;
        int storedChapter, storedMission;
        bool newGame;
        const char* loads;
        int chapter, mission;
    };
    // Columns: name, whether the store is left empty, stored chapter and mission, whether new game
    // is pressed, then the expected scene, chapter and mission. In the fresh cases the stored
    // numbers are not used. In the last case chapter 9 is brought down to 2 while mission 1 is
    // kept, so "Game2" loads at mission 1.
    const Case cases[] = {
        {"fresh install, continue", true, 0, 0, false, "Game1", 1, 0},
        {"fresh install, new game", true, 0, 0, true, "Game1", 1, 0},
        {"chapter 1 done, continue", false, 2, 0, false, "Game2", 2, 0},
        {"chapter 1 done, new game", false, 2, 0, true, "Game1", 1, 0},
        {"mid chapter 1, continue", false, 1, 2, false, "Game1", 1, 2},
        {"a stored chapter past the game, continue", false, 9, 1, false, "Game2", 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.fresh) {
            eng::PrefsStore::Main().SetInt("indexChapterPlayer", c.storedChapter);
            eng::PrefsStore::Main().SetInt("indexMissionPlayer", c.storedMission);
        }
        BootToMenu();
        auto& menu = MakeMenu();
        Frames(1);
        // The boot has already made a request, so the press is measured as a difference from this
        // count.
        size_t before = loader->requests.size();
        if (c.newGame)
            menu.EventNewGame();
        else
            menu.EventLoadGame();
        EXPECT_EQ(menu.settingControler->audioManager->audioSoundFx->clip, Clip("ClickUI"));
        ASSERT_EQ(loader->requests.size(), before + 1);
        EXPECT_EQ(loader->requests.back()->scene, c.loads);
        EXPECT_EQ(InfoPlayer::ins->indexChapterNow, c.chapter);
        EXPECT_EQ(InfoPlayer::ins->indexMissionNow, c.mission);
        if (!c.fresh) {
            // Progress in the store and the chapter being played are separate: a new game after
            // chapter 1 plays chapter 1, mission 0, while the store still says 2 and 0, so
            // continue can return there.
            EXPECT_EQ(Stored("indexChapterPlayer", 1), c.storedChapter); // never rewritten
            EXPECT_EQ(Stored("indexMissionPlayer", 0), c.storedMission);
        }
        FinishChange();
        // Once the change is finished, the progress event must have been sent once, for the
        // chapter and mission actually played.
        EXPECT_EQ(analytics.Count(GameManager::ProgressEventName(c.chapter, c.mission)), 1);
        // The case has left the menu and used up its boot, so the whole fixture is rebuilt for the
        // next one. Ending on SetUp also leaves a live fixture for the TearDown that the test
        // framework runs after the test.
        TearDown();
        SetUp();
    }
}

TEST_F(MainMenuTest, ADoubleTapOnContinueStartsOneLoad) {
    BootToMenu();
    auto& menu = MakeMenu();
    Frames(1);
    size_t before = loader->requests.size();
    menu.EventLoadGame();
    menu.EventLoadGame();
    // The first press opens a scene change, and the two later ones are refused while it is under
    // way, even the one with a different action.
    menu.EventNewGame();
    EXPECT_EQ(loader->requests.size(), before + 1);
}

TEST_F(MainMenuTest, QuitAsksTheAppToEnd) {
    BootToMenu();
    auto& menu = MakeMenu();
    Frames(1);
    // Opening the quit panel just asks the question; the request to end comes from QuitGame.
    menu.OpenQuit(true);
    EXPECT_FALSE(eng::App::QuitRequested());
    menu.QuitGame();
    EXPECT_TRUE(eng::App::QuitRequested());
}

} // namespace
} // namespace coretest
