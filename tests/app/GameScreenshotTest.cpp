// The game in a window as a player sees it: the executable runs under a virtual X display with
// software GL, goes from the menu into "Game1" and saves screenshots; the pictures must show the
// scene and the controls where the state dump says they are, in the colours the content gives them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#undef STB_IMAGE_IMPLEMENTATION

#include "tests/platform/media/RgbPicture.h"

#include "tests/platform/runtime/VirtualDisplay.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
    int Brightness() const { return (r + g + b) / 3; }
    bool Near(const Rgb& o, int tolerance) const {
        return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
               std::abs(b - o.b) <= tolerance;
    }
};

Rgb ParseColour(const std::string& hex) {
    auto byte = [&](size_t i) { return std::stoi(hex.substr(i, 2), nullptr, 16); };
    return {byte(1), byte(3), byte(5)};
}

struct Picture : testkit::RgbPicture {
    Rgb At(int x, int y) const {
        size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // Pixels of a rectangle that `match`.
    template <class Match> int Count(int x0, int y0, int x1, int y1, Match match) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += match(At(x, y));
        return n;
    }
    // The most common colour of a rectangle.
    Rgb Dominant(int x0, int y0, int x1, int y1) const {
        std::map<int, int> counts;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Rgb c = At(x, y);
                ++counts[c.r << 16 | c.g << 8 | c.b];
            }
        int best = 0, seen = -1;
        for (auto [c, n] : counts)
            if (n > seen) best = c, seen = n;
        return {best >> 16 & 255, best >> 8 & 255, best & 255};
    }
};

Picture Load(const fs::path& file) {
    Picture p;
    static_cast<testkit::RgbPicture&>(p) = testkit::LoadRgbPicture(file);
    return p;
}

// The colour of the button template's plate, as the content writes it.
Rgb ButtonColour() {
    std::ifstream in(std::string(FACILITY_SOURCE_DIR) + "/content/templates/ui/button.json");
    Json t = Json::parse(in);
    for (const Json& c : t["components"])
        if (c["type"] == "Image") return ParseColour(c["fields"]["color"]);
    ADD_FAILURE() << "the button template has no image";
    return {};
}

class GameScreenshotTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
            skip_ = "xvfb-run is not installed (scripts/setup installs it)";
            return;
        }
        dir_ = fs::temp_directory_path() / ("facility-shots-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        {
            std::ofstream s(dir_ / "play.txt");
            // In a window the first boot's app-open ad waits for the player to close it.
            s << "wait 7\n"
              << "press AdScreen.CloseAd\n"
              << "wait 0.2\n"
              << "screenshot " << (dir_ / "menu.png").string() << "\n"
              << "dump\n"
              << "press LoadGameManager.EventNewGame\n"
              // The load, then chapter 1's opening with the HUD hidden.
              << "wait 12\n"
              << "screenshot " << (dir_ / "game1.png").string() << "\n"
              << "dump\n"
              << "press SettingControler.ActivePause(true)\n"
              << "wait 0.5\n"
              << "screenshot " << (dir_ / "pause.png").string() << "\n"
              << "dump\n"
              << "quit\n";
        }
        // Leak checks stay off in the child: the software GL driver keeps allocations for the life of
        // the process, which the sanitizer would report as the game's.
        std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy " +
                              testkit::VirtualDisplay() + " '" + std::string(FACILITY_BINARY) +
                              "' --data-dir '" + (dir_ / "data").string() + "' --script '" +
                              (dir_ / "play.txt").string() + "' 2>'" + (dir_ / "stderr.txt").string() + "'";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        status_ = pclose(pipe);
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] == '{') dumps_.push_back(Json::parse(line));
    }
    static void TearDownTestSuite() {
        if (!dir_.empty() && !::testing::Test::HasFailure()) fs::remove_all(dir_);
    }
    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        std::ifstream err(dir_ / "stderr.txt");
        std::stringstream text;
        text << err.rdbuf();
        ASSERT_EQ(status_, 0) << "the game failed under xvfb-run:\n" << text.str();
        ASSERT_EQ(dumps_.size(), 3u) << text.str();
    }

    // A screenshot at the window's size, taken when the dump numbered `dump` shows `scene`, with the
    // buttons named in `buttons` drawn; empty when it cannot be read.
    Picture Shot(const char* file, size_t dump, const char* scene, const std::set<std::string>& buttons) {
        Picture p = Load(dir_ / file);
        EXPECT_EQ(p.width, 1280) << file;
        EXPECT_EQ(p.height, 720) << file;
        EXPECT_EQ(dumps_[dump]["scene"], scene);
        if (p.width != 1280 || p.height != 720) return {};
        ExpectButtonsDrawn(p, dumps_[dump], buttons);
        return p;
    }

    // Checks that every clickable button in `dump` is drawn where the dump puts it: its plate in the
    // button colour, unlike the picture around it.
    void ExpectButtonsDrawn(const Picture& p, const Json& dump, const std::set<std::string>& mustShow) {
        const Rgb plate = ButtonColour();
        std::set<std::string> seen;
        for (const Json& b : dump["visible"]["buttons"]) {
            if (!b["clickable"].get<bool>()) continue;
            std::string name = b["name"];
            int x0 = int(b["rect"][0]), y0 = int(b["rect"][1]), x1 = int(b["rect"][2]),
                y1 = int(b["rect"][3]);
            ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= p.width && y1 <= p.height)
                << name << " is off the screen";
            for (const std::string& want : mustShow)
                if (name.find(want) != std::string::npos) seen.insert(want);
            if (!mustShow.empty() &&
                !std::any_of(mustShow.begin(), mustShow.end(),
                             [&](const std::string& w) { return name.find(w) != std::string::npos; }))
                continue;
            // A strip inside the left edge, clear of the centred label.
            Rgb inside = p.Dominant(x0 + 2, y0 + 4, x0 + 10, y1 - 4);
            EXPECT_TRUE(inside.Near(plate, 14))
                << name << " plate is " << inside.r << "," << inside.g << "," << inside.b;
        }
        for (const std::string& want : mustShow)
            EXPECT_TRUE(seen.count(want)) << want << " is not on the screen";
    }

    static inline std::string skip_;
    static inline fs::path dir_;
    static inline int status_ = -1;
    static inline std::vector<Json> dumps_;
};

TEST_F(GameScreenshotTest, TheMenuShowsItsTitleAndButtons) {
    Picture p = Shot("menu.png", 0, "MenuGame", {"NewGame", "Settings"});
    ASSERT_FALSE(p.rgb.empty());
    // The red title above the buttons.
    int red = p.Count(p.width / 3, 0, p.width * 2 / 3, p.height / 4,
                      [](Rgb c) { return c.r > 150 && c.g < 90 && c.b < 90; });
    EXPECT_GT(red, 500) << "no title";
}

TEST_F(GameScreenshotTest, Game1ShowsTheLitRoomUnderTheHud) {
    Picture p = Shot("game1.png", 1, "Game1", {"BtnPause", "BtnJump"});
    ASSERT_FALSE(p.rgb.empty());

    // The view between the HUD's controls is a room, not a flat fill: many colours, dark corners
    // and enough lit surface to find the way.
    std::set<int> colours;
    long lit = 0, n = 0;
    int darkest = 255, brightest = 0;
    for (int y = p.height / 3; y < p.height * 2 / 3; y += 3)
        for (int x = p.width / 4; x < p.width * 3 / 4; x += 3) {
            Rgb c = p.At(x, y);
            colours.insert(c.r << 16 | c.g << 8 | c.b);
            lit += c.Brightness() > 24;
            ++n;
            darkest = std::min(darkest, c.Brightness());
            brightest = std::max(brightest, c.Brightness());
        }
    EXPECT_GT(colours.size(), 200u);
    EXPECT_GT(brightest - darkest, 60);
    EXPECT_GT(double(lit) / double(n), 0.15) << "too dark to find the way";

    // The hint line's warm text near the top.
    int hint =
        p.Count(0, 0, p.width, p.height / 3, [](Rgb c) { return c.r > 180 && c.g > 140 && c.b < 120; });
    EXPECT_GT(hint, 200) << "no hint line";
}

// The pause panel covers the play HUD: the mission counter ("Batteries 0/2", its count in warm
// yellow) shows bright in play and only dimmed under the panel, and the panel's own buttons show.
TEST_F(GameScreenshotTest, ThePausePanelCoversTheHudsCounter) {
    Picture play = Shot("game1.png", 1, "Game1", {"BtnPause"});
    Picture paused = Shot("pause.png", 2, "Game1", {"PopupPause/Box/Home"});
    ASSERT_FALSE(play.rgb.empty());
    ASSERT_FALSE(paused.rgb.empty());
    // Game1's counter: anchored at 5 % from the left, 300-356 px up a 720-px screen, 307 px wide.
    const int x0 = 64, x1 = 371, y0 = 364, y1 = 420;
    auto warm = [](Rgb c) { return c.r > 180 && c.g > 140 && c.b < 120; };
    EXPECT_GT(play.Count(x0, y0, x1, y1, warm), 60) << "the counter shows in play";
    EXPECT_LT(paused.Count(x0, y0, x1, y1, warm), 5) << "the counter is drawn above the pause panel";
}

} // namespace
