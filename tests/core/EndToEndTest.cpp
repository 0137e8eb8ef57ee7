// The built game driven by the scripted runner from a fresh data folder: boot, menu, a chapter's
// start, settings read back after a restart, pause and home with a paced interstitial, and quit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/store/PrefsStore.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Outcome {
    int status = -1;
    std::vector<Json> dumps;
    std::string errors;
};

class EndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        data = fs::temp_directory_path() / ("facility-e2e-" + std::to_string(rd()));
        fs::create_directories(data);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(data, ec);
    }

    // Saved values the run starts with, written where the game will read them.
    void Store(std::initializer_list<std::pair<const char*, int>> values) {
        eng::PrefsStore store;
        ASSERT_TRUE(store.Open(data));
        for (auto& [key, value] : values)
            store.SetInt(key, value);
        store.Close();
    }

    Outcome Play(const std::string& script, const std::string& extra = "") {
        Outcome run;
        std::string scriptPath = std::string(FACILITY_SOURCE_DIR) + "/tests/core/scripts/" + script;
        fs::path err = data / "stderr.txt";
        std::string cmd = std::string(FACILITY_BINARY) + " --headless --data-dir " + data.string() +
                          " --content " + FACILITY_SOURCE_DIR + "/content --script " + scriptPath + " " +
                          extra + " 2>" + err.string();
        FILE* out = popen(cmd.c_str(), "r");
        if (!out) return run;
        std::string line;
        char buf[65536];
        while (fgets(buf, sizeof buf, out)) {
            line += buf;
            if (!line.empty() && line.back() == '\n') {
                if (line.front() == '{') run.dumps.push_back(Json::parse(line));
                line.clear();
            }
        }
        int status = pclose(out);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(err);
        run.errors.assign(std::istreambuf_iterator<char>(in), {});
        return run;
    }

    std::vector<std::string> Analytics() const {
        std::vector<std::string> names;
        std::ifstream in(data / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            names.push_back(Json::parse(line)["name"]);
        return names;
    }
    int Count(const std::string& event) const {
        auto names = Analytics();
        return int(std::count(names.begin(), names.end(), event));
    }

    // The texts of every active label in a "dump Text".
    static std::vector<std::string> Labels(const Json& dump) {
        std::vector<std::string> out;
        for (auto& t : dump["components"]["Text"])
            if (t["active"] && !t["text"].get<std::string>().empty()) out.push_back(t["text"]);
        return out;
    }
    static const Json* Source(const Json& dump, const std::string& path) {
        for (auto& s : dump["components"]["AudioSource"])
            if (s["object"] == path) return &s;
        return nullptr;
    }
    static bool HasButton(const Json& dump, const std::string& op) {
        for (auto& b : dump["visible"]["buttons"])
            if (b["op"] == op) return true;
        return false;
    }

    fs::path data;
};

TEST_F(EndToEndTest, FreshBootReachesTheMenuThenANewGameStartsChapterOne) {
    Outcome run = Play("boot_new_game.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 4u) << run.errors;
    EXPECT_EQ(run.dumps[0]["scene"], "Boot");
    EXPECT_TRUE(run.dumps[0]["loading"]["shown"]);
    EXPECT_GT(run.dumps[0]["loading"]["fill"].get<double>(), 0.9);

    EXPECT_EQ(run.dumps[1]["scene"], "MenuGame");
    EXPECT_FALSE(run.dumps[1]["loading"]["shown"]);
    EXPECT_TRUE(HasButton(run.dumps[1], "LoadGameManager.EventNewGame"));
    EXPECT_TRUE(run.dumps[1]["profile"]["isFirstGame"]);

    EXPECT_EQ(run.dumps[2]["scene"], "Game1");
    EXPECT_TRUE(run.dumps[2]["loading"]["shown"]); // the chapter hides it half a second in
    EXPECT_FALSE(run.dumps[3]["loading"]["shown"]);
    EXPECT_EQ(run.dumps[3]["hint"], "Miss_1-1");
    EXPECT_TRUE(HasButton(run.dumps[3], "SettingControler.ActivePause(true)"));
    EXPECT_EQ(Count("MAP_01_01_START"), 1);
    EXPECT_EQ(run.errors.find("error"), std::string::npos) << run.errors;
}

TEST_F(EndToEndTest, ContinueStartsTheSavedChapter) {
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
    EXPECT_EQ(run.dumps[1]["profile"]["SettingSound"], 0);
    EXPECT_EQ(run.dumps[1]["profile"]["SettingMusic"], 1);

    auto english = Labels(run.dumps[2]);
    auto vietnamese = Labels(run.dumps[3]);
    ASSERT_EQ(english.size(), vietnamese.size());
    ASSERT_FALSE(english.empty());
    EXPECT_NE(std::find(english.begin(), english.end(), "New game"), english.end());
    EXPECT_NE(std::find(vietnamese.begin(), vietnamese.end(), "Trò chơi mới"), vietnamese.end());
    // Names that read the same in both languages: the title and each language's own name.
    const std::vector<std::string> same = {"FACILITY", "English", "Tiếng Việt", "\u2713", "HUD"};
    for (size_t i = 0; i < english.size(); ++i) {
        if (std::find(same.begin(), same.end(), english[i]) == same.end()) {
            EXPECT_NE(english[i], vietnamese[i]) << english[i];
        }
    }
    EXPECT_EQ(run.dumps[3]["profile"]["IdLanguage"], 1);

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
    EXPECT_TRUE(run.dumps.empty());
}

} // namespace
