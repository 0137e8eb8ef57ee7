// The first chapter's start room as the game ships it, in a window under a virtual X display with
// software GL: drawn with its still meshes baked and batched, and again with every mesh lit at each
// pixel (FACILITY_LIGHT_BAKE=0), the two pictures agree within a couple of 8-bit steps nearly
// everywhere. What moves on its own (the creature in the doorway, the hands) may differ a little
// between the two runs. The same holds with what lies behind walls left out or drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/platform/media/RgbPicture.h"

#include "tests/platform/runtime/VirtualDisplay.h"

namespace fs = std::filesystem;

namespace {

// Plays into the start room and saves `file`; the environment `env` goes in front of the game.
// Empty on success, else what went wrong with the game's error output.
std::string Play(const fs::path& dir, const std::string& env, const fs::path& file) {
    fs::path data = dir / ("data-" + file.stem().string());
    fs::create_directories(data);
    fs::path script = dir / (file.stem().string() + ".txt");
    {
        std::ofstream s(script);
        s << "wait 7\n"
          << "press LoadGameManager.EventNewGame\n"
          << "wait 9\n"
          << "screenshot " << file.string() << "\n"
          << "quit\n";
    }
    fs::path err = dir / (file.stem().string() + ".err");
    // Leak checks stay off in the child: the software GL driver keeps its allocations for the life
    // of the process. No app-open ad: in a window it would wait for the player to close it.
    std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy FACILITY_RENDER_SCALE=1 " + env +
                          " " + testkit::VirtualDisplay() + " '" + std::string(FACILITY_BINARY) +
                          "' --seed 7 --ads appopen.fill=0 --data-dir '" + data.string() + "' --script '" +
                          script.string() + "' >/dev/null 2>'" + err.string() + "'";
    if (std::system(command.c_str()) == 0) return "";
    std::ifstream in(err);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Difference {
    double mean = 0, off = 0, far = 0; // mean worst step; shares over 6 and over 24 steps
};
Difference Compare(const testkit::RgbPicture& a, const testkit::RgbPicture& b) {
    Difference d;
    size_t n = a.rgb.size() / 3;
    for (size_t i = 0; i < n; ++i) {
        int worst = 0;
        for (int k = 0; k < 3; ++k)
            worst = std::max(worst, std::abs(int(a.rgb[i * 3 + k]) - int(b.rgb[i * 3 + k])));
        d.mean += worst;
        d.off += worst > 6;
        d.far += worst > 24;
    }
    d.mean /= double(n);
    d.off /= double(n);
    d.far /= double(n);
    return d;
}

TEST(ShippedRoomBake, BakedAndBatchedLooksAsLitAtEachPixel) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    fs::path dir = fs::temp_directory_path() / ("facility-bake-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string why = Play(dir, "", dir / "baked.png");
    ASSERT_EQ(why, "") << "the baked run failed";
    why = Play(dir, "FACILITY_LIGHT_BAKE=0", dir / "lit.png");
    ASSERT_EQ(why, "") << "the lit run failed";
    auto baked = testkit::LoadRgbPicture(dir / "baked.png"), lit = testkit::LoadRgbPicture(dir / "lit.png");
    ASSERT_EQ(baked.width, 1280);
    ASSERT_EQ(baked.height, 720);
    ASSERT_EQ(lit.rgb.size(), baked.rgb.size());

    size_t n = baked.rgb.size() / 3, bright = 0;
    for (size_t i = 0; i < n; ++i)
        bright += baked.rgb[i * 3] + baked.rgb[i * 3 + 1] + baked.rgb[i * 3 + 2] > 3 * 40;
    Difference d = Compare(baked, lit);
    // A room, not a black screen: the lamps light a fair part of it.
    EXPECT_GT(double(bright) / double(n), 0.02);
    // Measured: a mean of 0.7 steps, 0.8% of the pixels over 6 steps, 0.01% over 24 (the creature);
    // the baked view drawn at 0.6 of the size and stretched is already 0.2% over 24.
    EXPECT_LT(d.mean, 1.0);
    EXPECT_LT(d.off, 0.02);
    EXPECT_LT(d.far, 0.001);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

TEST(ShippedRoomBake, WhatIsLeftOutBehindWallsDoesNotShow) {
    // The same room drawn with what lies behind its walls left out and again with everything sent
    // to GL (FACILITY_OCCLUSION=0): only the creature, moving on its own, may differ.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    fs::path dir = fs::temp_directory_path() / ("facility-occlusion-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(Play(dir, "", dir / "culled.png"), "") << "the run with occlusion failed";
    ASSERT_EQ(Play(dir, "FACILITY_OCCLUSION=0", dir / "whole.png"), "") << "the run without failed";
    auto culled = testkit::LoadRgbPicture(dir / "culled.png"),
         whole = testkit::LoadRgbPicture(dir / "whole.png");
    ASSERT_EQ(culled.rgb.size(), whole.rgb.size());
    ASSERT_FALSE(culled.rgb.empty());
    Difference d = Compare(culled, whole);
    EXPECT_LT(d.mean, 0.2);
    EXPECT_LT(d.off, 0.005);
    EXPECT_LT(d.far, 0.001);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

} // namespace
