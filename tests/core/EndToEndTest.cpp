// The built game driven by the scripted runner from a fresh data folder: boot, menu, a chapter's
// start, settings read back after a restart, pause and home with a paced interstitial, and quit.
#include "tests/app/GameRunFixture.h"

namespace {

using gamerun::Json;
using gamerun::Outcome;

// Plays script files against the game and judges each run by its exit status, its error text and
// the JSON dumps, which come in the order the script takes them. Store fills the saved data before
// a run, and runs within one test share that data, so a second Play acts as a restart. Status and
// number of dumps are asserted before a dump is read by index, because a run that stopped early
// would have fewer.
class EndToEndTest : public gamerun::GameRunFixture {
  protected:
    EndToEndTest() : GameRunFixture("core/scripts") {}

    // The texts of every active label in a "dump Text".
    static std::vector<std::string> Labels(const Json& dump) {
        // Keeps the order of the dump, which lets the settings test pair the labels of two
        // languages by position.
        std::vector<std::string> out;
        for (auto& t : dump["components"]["Text"])
            if (t["active"] && !t["text"].get<std::string>().empty()) out.push_back(t["text"]);
        return out;
    }
    // The result points into the dump itself, so it is valid only as long as that dump is kept; it
    // is null when no source has the path.
    static const Json* Source(const Json& dump, const std::string& path) {
        for (auto& s : dump["components"]["AudioSource"])
            if (s["object"] == path) return &s;
        return nullptr;
    }
};

TEST_F(EndToEndTest, FreshBootReachesTheMenuThenANewGameStartsChapterOne) {
    Outcome run = Play("boot_new_game.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 4u) << run.errors;
    EXPECT_EQ(run.dumps[0]["scene"], "Boot");
    EXPECT_TRUE(run.dumps[0]["loading"]["shown"]);
    // The first dump falls near the end of the fill, while Boot is still the current scene.
    EXPECT_GT(run.dumps[0]["loading"]["fill"].get<double>(), 0.9);

    EXPECT_EQ(run.dumps[1]["scene"], "MenuGame");
    EXPECT_FALSE(run.dumps[1]["loading"]["shown"]);
    EXPECT_TRUE(Button(run.dumps[1], "LoadGameManager.EventNewGame"));
    EXPECT_TRUE(run.dumps[1]["profile"]["isFirstGame"]);

    EXPECT_EQ(run.dumps[2]["scene"], "Game1");
    EXPECT_TRUE(run.dumps[2]["loading"]["shown"]); // the chapter hides it half a second in
    EXPECT_FALSE(run.dumps[3]["loading"]["shown"]);
    EXPECT_EQ(run.dumps[3]["hint"], "Miss_1-1");
    EXPECT_TRUE(Button(run.dumps[3], "SettingControler.ActivePause(true)"));
    EXPECT_EQ(Count("MAP_01_01_START"), 1);
    // A run can log an error and still exit with status 0, so the text is searched as well.
    EXPECT_EQ(run.errors.find("error"), std::string::npos) << run.errors;
}

TEST_F(EndToEndTest, ContinueStartsTheSavedChapter) {
    // Chapter 2 is saved here so that the result differs from a new game, which would load Game1.
    Store({{"indexChapterPlayer", 2}, {"indexMissionPlayer", 0}});
    Outcome run = Play("continue.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(run.dumps[0]["scene"], "Game2");
    EXPECT_EQ(run.dumps[0]["hint"], "Miss_4");
    EXPECT_EQ(Count("MAP_02_01_START"), 1);
}

TEST_F(EndToEndTest, SettingsApplyAtOnceAndAreReadBackAfterARestart) {
    Outcome run = Play("settings.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 4u);
    const Json* fx = Source(run.dumps[0], "Audio/SoundFx");
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE((*fx)["mute"]);
    fx = Source(run.dumps[1], "Audio/SoundFx");
    EXPECT_FALSE((*fx)["mute"]);
    EXPECT_FALSE((*Source(run.dumps[1], "Audio/Mission"))["mute"]);
    EXPECT_TRUE((*Source(run.dumps[1], "Audio/Music"))["mute"]);
    // The saved values count 0 as on and 1 as off: sound 0 goes with the unmuted effects above,
    // and music 1 with the muted music.
    EXPECT_EQ(run.dumps[1]["profile"]["SettingSound"], 0);
    EXPECT_EQ(run.dumps[1]["profile"]["SettingMusic"], 1);

    auto english = Labels(run.dumps[2]);
    auto vietnamese = Labels(run.dumps[3]);
    // The two dumps show the same screen in two languages, so equal counts are needed before label
    // i of one can be compared with label i of the other.
    ASSERT_EQ(english.size(), vietnamese.size());
    ASSERT_FALSE(english.empty());
    EXPECT_NE(std::find(english.begin(), english.end(), "New game"), english.end());
    EXPECT_NE(std::find(vietnamese.begin(), vietnamese.end(), "Trò chơi mới"), vietnamese.end());
    // Names that read the same in both languages: the title and each language's own name.
    const std::vector<std::string> same = {"FACILITY", "English", "Tiếng Việt", "\u2713", "HUD"};
    for (size_t i = 0; i < english.size(); ++i) {
        // A label outside the list must differ between the languages, so one left untranslated
        // fails here with its own text.
        if (std::find(same.begin(), same.end(), english[i]) == same.end()) {
            EXPECT_NE(english[i], vietnamese[i]) << english[i];
        }
    }
    EXPECT_EQ(run.dumps[3]["profile"]["IdLanguage"], 1);

    // A new run on the same data: language and music must come from what the first run saved, as
    // seen in the profile, the labels and the sources.
    Outcome again = Play("restart.txt");
    ASSERT_EQ(again.status, 0) << again.errors;
    ASSERT_EQ(again.dumps.size(), 2u);
    EXPECT_EQ(again.dumps[0]["profile"]["IdLanguage"], 1);
    EXPECT_EQ(again.dumps[0]["profile"]["SettingMusic"], 1);
    auto labels = Labels(again.dumps[0]);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Trò chơi mới"), labels.end());
    EXPECT_TRUE((*Source(again.dumps[1], "Audio/Music"))["mute"]);
    EXPECT_FALSE((*Source(again.dumps[1], "Audio/SoundFx"))["mute"]);
}

TEST_F(EndToEndTest, PauseStopsTimeAndHomeShowsAPacedInterstitialOverTheLoadingScreen) {
    Outcome run = Play("pause_home.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 5u);
    EXPECT_EQ(run.dumps[0]["timeScale"], 0.0);
    EXPECT_EQ(run.dumps[0]["time"], run.dumps[1]["time"]); // a second of pause adds no game time
    EXPECT_EQ(run.dumps[2]["timeScale"], 1.0);
    // Taken after home was chosen but before the menu is in: the chapter's GameManager still
    // exists under the loading screen, and the time scale is already back at 1 after the pause.
    const Json& home = run.dumps[3];
    EXPECT_EQ(home["timeScale"], 1.0);
    EXPECT_TRUE(home["loading"]["shown"]);
    ASSERT_EQ(home["components"]["GameManager"].size(), 1u);
    EXPECT_FALSE(home["components"]["GameManager"][0]["isShowInter"]);
    EXPECT_TRUE(home["profile"]["isLoadingMenu"]);
    EXPECT_EQ(Count("SHOW_INTER"), 1);
    EXPECT_EQ(run.dumps[4]["scene"], "MenuGame");
    EXPECT_FALSE(run.dumps[4]["loading"]["shown"]);
}

TEST_F(EndToEndTest, QuitFromTheMenuEndsTheProcessWithStatusZero) {
    Outcome run = Play("quit.txt");
    EXPECT_EQ(run.status, 0) << run.errors;
    // The script takes no dump, so the exit status carries the result.
    EXPECT_TRUE(run.dumps.empty());
}

} // namespace
