// The whole game headless at the fixed 60 Hz step, in the situations that cost the most: a chapter
// standing still, each creature chasing, the train running. Each case boots the game from a fresh
// data folder and a fresh cache folder, reaches its chapter through the menu as a player would, sets
// the situation up, lets it settle, then times frames. A room of a chapter is one more line in the
// table below (a scene, a name, and what to do once the chapter plays).
//   build/release/bench/bench_headless                 # frames per second and µs a frame
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/GameHost.h"
#include "app/ScriptRunner.h"
#include "core/GameManager.h"
#include "core/LoadGameManager.h"
#include "creatures/ControlPigster.h"
#include "creatures/ControlTrain.h"
#include "creatures/KanguroChpater1.h"
#include "platform/content/SceneLoader.h"
#include "platform/runtime/Log.h"
#include "platform/store/PrefsStore.h"
#include "player/PlayerManager.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// What the saved progress says when the menu's "continue" is pressed: the chapter it opens.
struct Chapter {
    const char* scene;
    int index; // indexChapterPlayer
};
constexpr Chapter kChapters[] = {{"Game1", 1}, {"Game2", 2}};

struct Situation {
    std::string scene;
    std::string name;
    // Run once the chapter plays; then the game runs `settle` seconds before frames are timed.
    std::function<void(GameHost&)> setup;
    float settle = 1.0f;
};

template <class T> T* Find(GameHost& host) {
    return host.World().FindObjectOfType<T>();
}

// Lines for the scripted runner, as a player would reach a place; a failing line ends the case.
std::function<void(GameHost&)> Script(std::vector<std::string> lines) {
    return [lines](GameHost& h) {
        ScriptRunner runner(h);
        for (const std::string& line : lines)
            if (std::string why = runner.Execute(line); !why.empty())
                throw std::runtime_error(line + ": " + why);
    };
}

// A room of the second chapter once its intro has played: the player taken to `where` and turned
// `yaw` degrees to the right (the look area turns 0.1354 degrees a pixel). Its creatures and
// missions run as they would for a player standing there.
std::function<void(GameHost&)> Game2Room(const char* where, float yaw) {
    std::vector<std::string> lines{"wait 31"};
    if (*where) lines.push_back(std::string("goto ") + where);
    if (yaw != 0) lines.push_back("drag " + std::to_string(int(std::lround(yaw / 0.13543602f))) + " 0 1");
    return Script(lines);
}

const std::vector<Situation>& Situations() {
    static const std::vector<Situation> list = {
        {"Game1", "Still", [](GameHost&) {}},
        // The glass breaks, and after its pause the pig runs at the player.
        {"Game1", "PigChases",
         [](GameHost& h) {
             if (auto* pig = Find<ControlPigster>(h)) pig->EventBreakGlass();
         },
         ControlPigster::kChasePause + 0.5f},
        {"Game1", "KangarooChases",
         [](GameHost& h) {
             if (auto* k = Find<KanguroChpater1>(h)) k->EventChasePlayer(true);
         }},
        // Slow enough that the cars are still on the track when the timing ends.
        {"Game1", "TrainRuns",
         [](GameHost& h) {
             if (auto* train = Find<ControlTrain>(h)) train->EventRun(1e6f, 1.0f);
         }},
        {"Game2", "Still", [](GameHost&) {}},
        // The rooms of the second chapter, as the window benchmark places the player in them.
        {"Game2", "Ward", Game2Room("", 0), 0.5f},
        {"Game2", "DoctorRoom", Game2Room("Level/DoctorRoom/DeskSpot", 0), 0.5f},
        {"Game2", "Cabinet", Game2Room("Level/DoctorRoom/KeypadSpot", 0), 0.5f},
        {"Game2", "Lab", Game2Room("Level/Lab/MissionColor", 0), 0.5f},
        {"Game2", "LabMonsters", Game2Room("Level/Lab/MissionColor", 40), 0.5f},
        {"Game2", "JesterRoom", Game2Room("Level/JesterRooms/RevivePoint", 0), 0.5f},
        {"Game2", "TowerRoom", Game2Room("Level/JesterRooms/RoomJester2", 0), 0.5f},
    };
    return list;
}

fs::path Scratch(const std::string& what) {
    static int n = 0;
    fs::path p = fs::temp_directory_path() /
                 ("facility-bench-" + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    fs::create_directories(p);
    return p;
}

// The game booted into `scene` through the menu's "continue", from fresh data and cache folders.
struct RunningGame {
    fs::path data, cache;
    std::unique_ptr<GameHost> host;

    bool Start(const std::string& scene, std::string& why) {
        data = Scratch("data");
        cache = Scratch("cache");
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        int index = 0;
        for (auto& c : kChapters)
            if (scene == c.scene) index = c.index;
        if (index == 0) {
            why = "no chapter is called " + scene;
            return false;
        }
        {
            PrefsStore store;
            store.Open(data.string());
            store.SetInt("indexChapterPlayer", index);
            store.SetInt("indexMissionPlayer", 0);
            store.Close();
        }
        Log::SetEcho(false);
        HostOptions options;
        options.dataDir = data.string();
        options.contentDir = std::string(FACILITY_SOURCE_DIR) + "/content";
        host = std::make_unique<GameHost>(options);
        if (!host->Boot()) {
            why = "the game does not boot";
            return false;
        }
        host->World().RunFor(6.7f);
        auto* menu = Find<LoadGameManager>(*host);
        if (!menu) {
            why = "no menu after the boot";
            return false;
        }
        menu->EventLoadGame();
        host->World().RunFor(7.5f);
        if (host->Loader().CurrentName() != scene || !GameManager::ins || !GameManager::ins->isGamePlay) {
            why =
                scene + " does not play after continue (current scene: " + host->Loader().CurrentName() + ")";
            return false;
        }
        return true;
    }
    ~RunningGame() {
        host.reset();
        std::error_code ec;
        fs::remove_all(data, ec);
        fs::remove_all(cache, ec);
    }
};

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Apart so a profile can collect only these frames (valgrind --toggle-collect='*TimedFrames*').
[[gnu::noinline]] void TimedFrames(benchmark::State& state, GameHost& host) {
    for (auto _ : state)
        host.Frame();
}

void Frames(benchmark::State& state, const Situation* s) {
    RunningGame game;
    std::string why;
    if (!game.Start(s->scene, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    try {
        s->setup(*game.host);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    game.host->World().RunFor(s->settle);
    const double start = ThreadSeconds();
    TimedFrames(state, *game.host);
    // Processor time of this thread: on a shared machine the wall clock also counts other work.
    const double perFrame = (ThreadSeconds() - start) / double(state.iterations());
    state.counters["fps"] = 1 / perFrame;
    state.counters["us_a_frame"] = perFrame * 1e6;
    // Game seconds run in one second of work.
    state.counters["x_real_time"] = game.host->World().Time().step / perFrame;
}

// A chapter's load and activation from the menu, as the game does it: read, build, swap in, the
// navigation mesh (from the cache folder after the first), and the frame of first activations.
void ChapterActivation(benchmark::State& state, const char* scene) {
    RunningGame game;
    std::string why;
    if (!game.Start(scene, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        if (!game.host->Loader().LoadNow(scene)) {
            state.SkipWithError("the chapter does not load");
            return;
        }
        game.host->Frame();
    }
}

[[maybe_unused]] const bool registered = [] {
    // 600 frames: ten seconds of game, the same frames on every run.
    for (const Situation& s : Situations())
        benchmark::RegisterBenchmark(("Headless/" + s.scene + "/" + s.name).c_str(), Frames, &s)
            ->Iterations(600)
            ->Unit(benchmark::kMicrosecond);
    for (auto& c : kChapters)
        benchmark::RegisterBenchmark((std::string("ChapterActivation/") + c.scene).c_str(), ChapterActivation,
                                     c.scene)
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
