// The first chapter's start room as the game ships it, in a window under a virtual X display with
// software GL: drawn with its still meshes baked and batched, and again with every mesh lit at each
// pixel (FACILITY_LIGHT_BAKE=0), the two pictures agree within a couple of 8-bit steps nearly
// everywhere. What moves on its own (the creature in the doorway, the hands) may differ a little
// between the two runs.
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

    size_t n = baked.rgb.size() / 3, off = 0, far = 0, bright = 0;
    double mean = 0;
    for (size_t i = 0; i < n; ++i) {
        int worst = 0;
        for (int k = 0; k < 3; ++k)
            worst = std::max(worst, std::abs(int(baked.rgb[i * 3 + k]) - int(lit.rgb[i * 3 + k])));
        mean += worst;
        off += worst > 6;
        far += worst > 24;
        bright += baked.rgb[i * 3] + baked.rgb[i * 3 + 1] + baked.rgb[i * 3 + 2] > 3 * 40;
    }
    mean /= double(n);
    // A room, not a black screen: the lamps light a fair part of it.
    EXPECT_GT(double(bright) / double(n), 0.02);
    // Measured: a mean of 0.7 steps, 0.8% of the pixels over 6 steps, 0.01% over 24 (the creature);
    // the baked view drawn at 0.6 of the size and stretched is already 0.2% over 24.
    EXPECT_LT(mean, 1.0);
    EXPECT_LT(double(off) / double(n), 0.02);
    EXPECT_LT(double(far) / double(n), 0.001);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

} // namespace
