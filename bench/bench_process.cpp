// The game as a process, headless: how long from its start to its first frame of the boot scene, and
// how much memory it holds at most while it boots and plays the first chapter; and in its window, how
// much it holds at most while the bot plays both chapters. Each run starts the built `facility` from
// fresh data and cache folders.
//   build/release/bench/bench_process --benchmark_filter=-Window
//   xvfb-run -a -s "-screen 0 1280x720x24" env LP_NUM_THREADS=2 taskset -c 0-1
//     build/release/bench/bench_process --benchmark_filter=Window      (one line)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    FILE* out = nullptr; // its standard output
};

// Starts the game with `args` after the folders' options; headless, it plays `script`, else it opens
// its window and the bot plays.
Child Start(const fs::path& scratch, const std::vector<std::string>& args, const std::string& script,
            bool headless = true) {
    fs::create_directories(scratch / "data");
    std::vector<std::string> all = {FACILITY_BINARY, "--data-dir", (scratch / "data").string(), "--content",
                                    std::string(FACILITY_SOURCE_DIR) + "/content"};
    if (headless) {
        std::ofstream(scratch / "script.txt") << script;
        all.insert(all.end(), {"--headless", "--script", (scratch / "script.txt").string()});
    }
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeOut[2];
    if (pipe(pipeOut) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeOut[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeOut[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ::setenv("XDG_CACHE_HOME", (scratch / "cache").c_str(), 1);
    Child c;
    if (posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeOut[1]);
    c.out = fdopen(pipeOut[0], "r");
    return c;
}

// Waits for the child; its peak resident memory in MB, or -1 when it did not end well.
double Finish(Child& c) {
    char line[4096];
    while (c.out && fgets(line, sizeof line, c.out)) {
    }
    if (c.out) fclose(c.out);
    int status = 0;
    rusage usage{};
    if (c.pid < 0 || wait4(c.pid, &status, 0, &usage) < 0) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return double(usage.ru_maxrss) / 1024.0;
}

fs::path Scratch() {
    static int n = 0;
    return fs::temp_directory_path() /
           ("facility-bench-process-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
}

// From the spawn to the state dump printed after the first frame of the boot scene.
void StartToFirstBootFrame(benchmark::State& state) {
    for (auto _ : state) {
        const fs::path scratch = Scratch();
        const auto t0 = Clock::now();
        Child c = Start(scratch, {}, "frames 1\ndump\nquit\n");
        char line[65536];
        bool dumped = false;
        while (c.out && fgets(line, sizeof line, c.out))
            if (line[0] == '{') {
                dumped = true;
                break;
            }
        const auto t1 = Clock::now();
        const bool ok = Finish(c) >= 0 && dumped;
        std::error_code ec;
        fs::remove_all(scratch, ec);
        if (!ok) {
            state.SkipWithError("the game did not start and print its first frame");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}
BENCHMARK(StartToFirstBootFrame)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

// The most resident memory of any measured run of the game with `args` (headless playing `script`,
// or in its window): each from fresh folders, with state.range(0) != 0 starting with the navigation
// cache a first run left (as on every start after the first) and otherwise building the meshes.
void PeakMemory(benchmark::State& state, const std::vector<std::string>& args, const std::string& script,
                bool headless) {
    const bool warm = state.range(0) != 0;
    const fs::path cacheRun = Scratch();
    if (warm) {
        Child c = Start(cacheRun, args, script, headless);
        if (Finish(c) < 0) {
            state.SkipWithError("the run that fills the cache did not end with status 0");
            return;
        }
    }
    double peak = 0;
    for (auto _ : state) {
        const fs::path scratch = Scratch();
        if (warm) {
            fs::create_directories(scratch);
            fs::copy(cacheRun / "cache", scratch / "cache", fs::copy_options::recursive);
        }
        Child c = Start(scratch, args, script, headless);
        const double mb = Finish(c);
        std::error_code ec;
        fs::remove_all(scratch, ec);
        if (mb < 0) {
            state.SkipWithError("the run did not end with status 0");
            return;
        }
        peak = std::max(peak, mb);
    }
    std::error_code ec;
    fs::remove_all(cacheRun, ec);
    state.counters["peak_MB"] = peak;
}

// Through the menu into the first chapter and 30 s of it, headless.
void PeakMemoryFirstChapter(benchmark::State& state) {
    PeakMemory(state, {}, "wait 6.6\npress LoadGameManager.EventNewGame\nwait 30\ndump\nquit\n", true);
}
BENCHMARK(PeakMemoryFirstChapter)
    ->ArgName("cached")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// In its window while the bot plays both chapters at four times the speed, with sound (SDL's dummy
// driver converts and mixes as a real device would). Needs a display.
void PeakMemoryWindow(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run it under xvfb-run");
        return;
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    PeakMemory(state, {"--autoplay", "--autoplay-speed", "4"}, "", false);
}
BENCHMARK(PeakMemoryWindow)->ArgName("cached")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
