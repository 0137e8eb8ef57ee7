// Random play under the sanitizers: seeded random taps on the clickable buttons, stick pushes, look
// drags and taps on empty screen, across the menu and both chapters, in process so AddressSanitizer
// and UndefinedBehaviorSanitizer (and LeakSanitizer at exit) watch every frame. Besides crashes it
// looks for stuck states: time stopped with nothing on screen to press and no ad showing, the
// player's controls shut for long with nothing to press, the loading panel up for more than 30 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>

#include "app/AutoplayHands.h"
#include "app/GameHost.h"
#include "core/LoadingGame.h"
#include "platform/content/SceneLoader.h"
#include "platform/media/InputState.h"
#include "platform/media/UiSystem.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Log.h"
#include "platform/services/LocalServices.h"
#include "platform/store/PrefsStore.h"
#include "player/ControlPlayer.h"
#include "tests/fault/FaultRun.h"

namespace {
using namespace fault;

struct Stuck {
    const char* what;
    double since = -1;
    int found = 0;
    // True (once per spell) when `bad` has held for `limit` seconds.
    bool Check(bool bad, double now, double limit) {
        if (!bad) {
            since = -1;
            return false;
        }
        if (since < 0) since = now;
        if (now - since >= limit) {
            ++found;
            since = now + 1e9; // once per spell
            return true;
        }
        return false;
    }
};

// Plays `seconds` of game time at random from the data folder's state; returns the stuck states found.
int PlayAtRandom(const fs::path& data, uint32_t seed, double seconds, std::string& report,
                 std::set<std::string>& scenes) {
    eng::App::ClearQuit();
    HostOptions o;
    o.dataDir = data.string();
    o.contentDir = Content();
    o.seed = seed;
    GameHost host(o);
    if (!host.Boot()) {
        report += "boot failed\n";
        return 1;
    }
    AutoplayHands hands(host);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    eng::World& w = host.World();
    Stuck frozen{"time scale 0 with nothing to press and no ad showing"};
    Stuck gated{"the player's controls shut for 60 s with nothing to press"};
    Stuck loading{"the loading panel up for more than 30 s"};
    double next = 0;
    while (w.Time().unscaledTime < seconds) {
        hands.NextFrame();
        double now = w.Time().unscaledTime;
        if (now >= next) {
            next = now + 0.15 + 0.8 * unit(rng);
            float pick = unit(rng);
            auto ops = hands.ClickableOps();
            // Leaving the game is a choice the monkey does not make.
            std::erase_if(ops, [](const std::string& op) { return op == "LoadGameManager.QuitGame"; });
            if (pick < 0.45f && !ops.empty()) {
                hands.Press(ops[std::uniform_int_distribution<size_t>(0, ops.size() - 1)(rng)]);
            } else if (pick < 0.7f) {
                host.Input().SetJoystick(eng::vec2(unit(rng) * 2 - 1, unit(rng) * 2 - 1));
            } else if (pick < 0.9f) {
                hands.LookAt(hands.Yaw() + (unit(rng) * 2 - 1) * 120, (unit(rng) * 2 - 1) * 60, 360);
            } else {
                eng::vec2 size = host.Ui().ScreenSize();
                host.Input().TapPointer(eng::vec2(unit(rng) * size.x, unit(rng) * size.y));
            }
        }
        host.Frame();
        scenes.insert(host.Loader().CurrentName());
        if (eng::App::QuitRequested()) eng::App::ClearQuit();
        bool ad = host.Services().Showing().has_value();
        bool nothingToPress = hands.ClickableOps().empty();
        if (frozen.Check(w.TimeScale() == 0 && !ad && nothingToPress, now, 5))
            report += std::string(frozen.what) + " in " + host.Loader().CurrentName() + " at " +
                      std::to_string(now) + "\n";
        auto* control = w.FindObjectOfType<ControlPlayer>();
        if (gated.Check(control && !control->isControl && nothingToPress && !ad, now, 60))
            report += std::string(gated.what) + " in " + host.Loader().CurrentName() + " at " +
                      std::to_string(now) + "\n";
        bool up =
            LoadingGame::ins && LoadingGame::ins->loading && LoadingGame::ins->loading->ActiveInHierarchy();
        if (loading.Check(up, now, 30))
            report += std::string(loading.what) + " at " + std::to_string(now) + "\n";
    }
    return frozen.found + gated.found + loading.found;
}
} // namespace

TEST(RandomPlayTest, SeededRandomPlayFindsNoCrashLeakOrStuckState) {
    double seconds = Count("RANDOM_SECONDS", 90);
    eng::Log::SetEcho(false);
    TempDir tmp("random");
    int stuck = 0;
    double played = 0;
    std::set<std::string> scenes;
    // From a fresh install, and from a saved game in chapter 2; each run a new seed.
    for (int run = 0; played < seconds * 2; ++run) {
        fs::path data = tmp.path / ("data" + std::to_string(run));
        fs::create_directories(data);
        if (run % 2) {
            eng::PrefsStore store;
            ASSERT_TRUE(store.Open(data));
            store.SetInt("indexChapterPlayer", 2);
            store.SetInt("indexMissionPlayer", run % 4 == 1 ? 0 : 1);
            store.Close();
        }
        double length = std::min(seconds, 600.0);
        std::string report;
        int found = PlayAtRandom(data, uint32_t(run + 1), length, report, scenes);
        EXPECT_EQ(found, 0) << "run " << run << " (seed " << run + 1 << "):\n" << report;
        stuck += found;
        played += length;
    }
    eng::App::ClearQuit();
    std::string visited;
    for (auto& s : scenes)
        visited += " " + s;
    std::printf("random play visited:%s\n", visited.c_str());
    // Random taps get from the menu into a chapter.
    EXPECT_TRUE(scenes.count("Game1") || scenes.count("Game2")) << visited;
    Figure("random-play-game-hours", played / 3600, stuck);
}
