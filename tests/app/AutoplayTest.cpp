// The bot plays both chapters from a fresh data folder through the player's own inputs, the same way
// every time for one seed, and says where it stood when it cannot go on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>

namespace {
namespace fs = std::filesystem;

struct BotRun {
    FILE* pipe = nullptr;
    std::string out;
    int status = -1;
};

class AutoplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        root = fs::temp_directory_path() / ("facility-autoplay-" + std::to_string(rd()));
        fs::create_directories(root);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Starts the bot on its own fresh data folder; Finish reads everything it printed.
    BotRun Start(const std::string& name, const std::string& extra = "") {
        fs::create_directories(root / name);
        std::string cmd = std::string(FACILITY_BINARY) + " --headless --autoplay --data-dir " +
                          (root / name).string() + " --content " + FACILITY_SOURCE_DIR + "/content " + extra +
                          " 2>/dev/null";
        BotRun r;
        r.pipe = popen(cmd.c_str(), "r");
        return r;
    }
    static void Finish(BotRun& r) {
        if (!r.pipe) return;
        char buf[4096];
        while (fgets(buf, sizeof buf, r.pipe))
            r.out += buf;
        int status = pclose(r.pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The bot's own lines, without the wall time that differs between runs.
    static std::string GameLines(const std::string& out) {
        std::string kept;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("[t=", 0) == 0 || line.rfind("  chapter", 0) == 0) kept += line + "\n";
            if (line.rfind("autoplay summary:", 0) == 0)
                kept += std::regex_replace(line, std::regex("wall time [0-9.]+ s"), "wall time") + "\n";
        }
        return kept;
    }
    fs::path root;
};

TEST_F(AutoplayTest, PlaysBothChaptersFromTheMenuBackToItAndTheSameWayForOneSeed) {
    // Both at once: the machine has the cores and the test half the time.
    BotRun a = Start("a", "--seed 3"), b = Start("b", "--seed 3");
    Finish(a);
    Finish(b);
    ASSERT_EQ(a.status, 0) << a.out;
    EXPECT_NE(a.out.find("· new game"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("chapter 1 · mission 0 · took the remote"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("picked battery 2/2"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("the drone opened the door"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("sorted disk 5/5"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("placed box 5/5"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("chapter 1 done; now in \"Game2\""), std::string::npos) << a.out;
    // Chapter 2, in the order a player meets it.
    size_t at = 0;
    for (const char* step :
         {"chapter 2 · mission 0 · chapter 2 started", "took the remote", "the doctor asks for the syringes",
          "the store's door is open", "read the code 40718 off the paper",
          "typed the code; the cabinet's door is open", "delivered syringe 4/4", "potion 3 in the bottle",
          "monster done 3/3", "took the key card", "the key-card door is open", "in the tower room",
          "win panel answered", "chapter 2 done; now in \"MenuGame\"", "the menu · at the menu",
          "autoplay summary: game time"}) {
        size_t found = a.out.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << step << "\n" << a.out;
        at = found;
    }
    EXPECT_EQ(a.out.find("no plan for"), std::string::npos) << a.out;
    for (int c = 1; c <= 2; ++c)
        for (int m = 0; m < 3; ++m)
            EXPECT_NE(a.out.find("  chapter " + std::to_string(c) + " · mission " + std::to_string(m) + ":"),
                      std::string::npos)
                << a.out;
    EXPECT_EQ(GameLines(a.out), GameLines(b.out));
}

TEST_F(AutoplayTest, AtAWindowsLowFrameRateTheLabsLampsAreTurnedInTime) {
    // At 15 frames a second a lamp tapped by looking away and back between taps, or a stand behind a
    // bed walked at for seconds, let the countdown run out: the monster woke and killed.
    BotRun r = Start("slow", "--seed 5 --fps 15");
    Finish(r);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("monster done 3/3"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("· died"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("deaths 0 (revived 0)"), std::string::npos) << r.out;
}

TEST_F(AutoplayTest, StallNamesTheMissionTheGoalAndThePlace) {
    // Two seconds without progress is less than the boot screen's own wait: the bot gives up there.
    BotRun r = Start("boot", "--autoplay-stall 2");
    Finish(r);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(
                  "autoplay: no progress for 2 s of game time in scene Boot (scene \"Boot\"), goal: wait for "
                  "the scene, with no player in the scene"),
              std::string::npos)
        << r.out;
    // In the chapter the line says where the player stood.
    BotRun c = Start("chapter", "--autoplay-stall 8");
    Finish(c);
    EXPECT_EQ(c.status, 1) << c.out;
    EXPECT_NE(c.out.find("chapter 1 started"), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("autoplay: no progress for 8 s of game time in chapter 1 · mission "),
              std::string::npos)
        << c.out;
    EXPECT_NE(c.out.find("standing at ("), std::string::npos) << c.out;
    EXPECT_NE(r.out.find("autoplay summary:"), std::string::npos) << r.out;
}
} // namespace
