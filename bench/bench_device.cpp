// Frame times of the desktop frontend in a 1280 x 720 window on whatever GL the machine has (Mesa's
// software llvmpipe on CI): the main menu and the first chapter as the game loads them, and a stress
// room of lit boxes built in code; and rooms of both chapters (BM_Game1Room/NAME, BM_Game2Room/NAME).
// Each iteration is one whole frame (events, the world's frame, drawing, swap) waited out with
// glFinish; the counters give the median and 99th percentile, the render scale the window chose,
// the draws, how many of them had their light baked, and the triangles.
//   build/release/bench/bench_device --benchmark_counters_tabular=true
// Without a display the SDL offscreen driver is used; xvfb-run gives a real X window.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "app/GameHost.h"
#include "app/ScriptRunner.h"
#include "app/StateDump.h"
#include "platform/content/AssetCache.h"
#include "platform/content/Light.h"
#include "platform/content/Material.h"
#include "platform/content/MeshRenderer.h"
#include "platform/content/RenderSettings.h"
#include "platform/device/DesktopFrontend.h"
#include "platform/device/SceneRenderer.h"
#include "platform/media/Canvas.h"
#include "platform/media/Image.h"
#include "platform/media/InputState.h"
#include "platform/media/Text.h"
#include "platform/media/UiSystem.h"
#include "platform/physics/Camera.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "platform/store/PrefsStore.h"

using namespace eng;

namespace {
using WallClock = std::chrono::steady_clock;

// The repository's content folder, found upwards from the executable.
std::string ContentFolder() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    for (int i = 0; i < 6 && !p.empty(); ++i, p = p.parent_path())
        if (std::filesystem::exists(p / "content" / "scenes")) return (p / "content").string();
    return "content";
}

bool OpenWindow(DesktopFrontend& front, benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 0);
    WindowOptions options; // 1280 x 720
    options.vsync = false;
    std::string error;
    if (!front.Open(options, &error)) {
        state.SkipWithError(("no window: " + error).c_str());
        return false;
    }
    return true;
}

// The first error logged, for a skipped run's message.
std::string FirstError() {
    for (const LogLine& l : Log::Recent())
        if (l.level == LogLevel::Error) return l.text;
    return "no error logged";
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
    return v[i];
}

double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

void Measure(benchmark::State& state, DesktopFrontend& front, World& world, std::string shot) {
    for (int i = 0; i < 30; ++i)
        front.RunFrame(world); // first glyphs, textures, shader variants
    front.Finish();
    std::vector<double> frames, ticks, scene, wait, swap;
    double cpuStart = ProcessCpuMs();
    int bakes = 0, rebuilds = 0; // meshes baked and batches built while measured: a cause of slow frames
    for (auto _ : state) {
        auto start = WallClock::now();
        if (!front.RunFrame(world)) {
            state.SkipWithError("window closed");
            break;
        }
        front.Finish();
        double s = std::chrono::duration<double>(WallClock::now() - start).count();
        state.SetIterationTime(s);
        frames.push_back(s * 1000);
        ticks.push_back(front.Times().tickMs);
        scene.push_back(front.Times().sceneMs);
        wait.push_back(front.Times().waitMs);
        swap.push_back(front.Times().swapMs);
        bakes += front.Scene().Stats().bakedNow;
        rebuilds += front.Scene().Stats().rebuilt;
    }
    // Processor time of every thread (software GL's included) a frame: steadier than wall time on a
    // busy machine, for comparing two builds.
    state.counters["cpu_ms"] = frames.empty() ? 0 : (ProcessCpuMs() - cpuStart) / double(frames.size());
    double median = Percentile(frames, 0.5);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = Percentile(frames, 0.99);
    state.counters["fps"] = median > 0 ? 1000 / median : 0;
    state.counters["game_ms"] = Percentile(ticks, 0.5);
    state.counters["game_p99_ms"] = Percentile(ticks, 0.99);
    // Where the rest goes: issuing the 3D view's calls, waiting for software GL to draw, the swap.
    state.counters["scene_ms"] = Percentile(scene, 0.5);
    state.counters["wait_ms"] = Percentile(wait, 0.5);
    state.counters["swap_ms"] = Percentile(swap, 0.5);
    state.counters["bakes"] = bakes;
    state.counters["rebuilds"] = rebuilds;
    state.counters["meshes"] = front.Times().meshes;
    state.counters["baked"] = front.Times().baked;
    state.counters["baked_lit"] = front.Scene().Stats().bakedLit; // batches lit at each pixel too
    state.counters["triangles"] = front.Times().triangles;
    state.counters["occluded"] = front.Scene().Stats().occluded; // left out behind walls
    state.counters["scale"] = front.Times().scale;
    state.counters["lights"] = front.Times().lights;
    state.counters["ui_screens"] = front.Times().uiPixels / (1280.0 * 720.0);
    // FACILITY_BENCH_SHOTS=folder: the last frame of each run as a PNG there, to see what was measured.
    if (const char* shots = std::getenv("FACILITY_BENCH_SHOTS")) {
        std::replace(shot.begin(), shot.end(), '/', '_');
        std::filesystem::create_directories(shots);
        front.Screenshot((std::filesystem::path(shots) / (shot + ".png")).string());
    }
}

// The game as a player reaches `scene`: boot, the menu behind its loading bar, and for a chapter
// the new-game button and its loading bar, all run on the fixed step (fast, nothing drawn) by the
// scripted runner; then frames in the window.
void GameScene(benchmark::State& state, const char* scene, const std::vector<std::string>& script,
               int chapter = 0, const std::string& shot = "") {
    Log::SetEcho(false);
    DesktopFrontend front;
    if (!OpenWindow(front, state)) return;
    // One folder per process: two runs side by side must not share a store.
    std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("facility-bench-device-" + std::to_string(getpid()));
    std::filesystem::remove_all(data);
    if (chapter > 0) {
        // Saved progress at that chapter's first mission, as an earlier session would leave it.
        std::filesystem::create_directories(data);
        PrefsStore store;
        store.Open(data.string());
        store.SetInt("indexChapterPlayer", chapter);
        store.SetInt("indexMissionPlayer", 0);
        store.Close();
    }
    HostOptions options;
    options.headless = false;
    options.contentDir = ContentFolder();
    options.dataDir = data.string();
    options.audioOutput = &front.Sound();
    GameHost host(options);
    if (!host.Boot()) {
        state.SkipWithError(("the game does not boot: " + FirstError()).c_str());
        return;
    }
    ScriptRunner runner(host);
    host.World().Time().fixedStep = true; // until the window's first frame
    for (const std::string& line : script)
        if (std::string why = runner.Execute(line); !why.empty()) {
            state.SkipWithError((line + ": " + why).c_str());
            return;
        }
    // The dump names the scene reached (and, by naming the game's classes, keeps the game library
    // linked in, so its components are registered).
    std::string reached = StateDump(host).value("scene", std::string("?"));
    if (reached != scene) {
        state.SkipWithError(("reached " + reached + ", not " + scene + ": " + FirstError()).c_str());
        return;
    }
    state.SetLabel(reached);
    Measure(state, front, host.World(), shot.empty() ? scene : shot);
    std::filesystem::remove_all(data);
}

void BM_MenuGame(benchmark::State& state) {
    GameScene(state, "MenuGame", {"wait 7"});
}
void BM_Game1(benchmark::State& state) {
    GameScene(state, "Game1", {"wait 7", "press LoadGameManager.EventNewGame", "wait 8"});
}
// A room of the first chapter: the player taken to `where` and turned `yaw` degrees to the right of
// the way on (the look area turns 0.1354 degrees a pixel), then standing still.
void BM_Game1Room(benchmark::State& state, const char* where, float yaw) {
    std::vector<std::string> script{"wait 7", "press LoadGameManager.EventNewGame", "wait 8"};
    if (*where) script.push_back(std::string("goto ") + where);
    if (yaw != 0) script.push_back("drag " + std::to_string(int(std::lround(yaw / 0.13543602f))) + " 0 1");
    script.push_back("wait 0.5");
    GameScene(state, "Game1", script, 0, std::string(where) + " " + std::to_string(int(yaw)));
}
// A room of the second chapter, reached from saved progress there once its intro has played.
void BM_Game2Room(benchmark::State& state, const char* where, float yaw) {
    std::vector<std::string> script{"wait 6.6", "press LoadGameManager.EventLoadGame", "wait 7.5", "wait 31"};
    if (*where) script.push_back(std::string("goto ") + where);
    if (yaw != 0) script.push_back("drag " + std::to_string(int(std::lround(yaw / 0.13543602f))) + " 0 1");
    // Some spots are above the floor (the lab's): the player has landed and the view settled by then.
    script.push_back("wait 2.5");
    GameScene(state, "Game2", script, 2, std::string("Game2 ") + where + " " + std::to_string(int(yaw)));
}

// 200 boxes in a dark room under 12 lamps, with a HUD: the renderer alone.
void BM_LitBoxes(benchmark::State& state) {
    Log::SetEcho(false);
    DesktopFrontend front;
    if (!OpenWindow(front, state)) return;
    AssetCache::Main().SetRoot(ContentFolder());
    World world;
    InputState input(world);
    UiSystem ui(world, input);
    auto& settings = world.CreateObject("Settings").AddComponent<RenderSettings>();
    settings.fogMode = FogMode::Exponential;
    settings.fogDensity = 0.05f;
    SceneObject& cam = world.CreateObject("Camera");
    cam.AddComponent<Camera>();
    cam.GetTransform().SetPosition({0, 1.7f, -12});
    cam.GetTransform().LookAt({0, 1, 0});
    auto grey = std::make_shared<Material>();
    grey->color = {0.45f, 0.45f, 0.47f, 1};
    for (int i = 0; i < 200; ++i) {
        SceneObject& o = world.CreateObject("Box");
        o.GetTransform().SetPosition(
            {float(i % 20) - 9.5f, 0.5f + float(i / 100), float((i / 20) % 5) * 2.0f - 4});
        o.GetTransform().SetLocalScale(vec3(0.8f));
        o.AddComponent<MeshRenderer>().material = grey;
    }
    SceneObject& floor = world.CreateObject("Floor");
    floor.GetTransform().SetLocalScale({30, 1, 30});
    auto& fm = floor.AddComponent<MeshRenderer>();
    fm.mesh = MeshPrimitive::Plane;
    fm.material = grey;
    for (int i = 0; i < 12; ++i) {
        SceneObject& l = world.CreateObject("Lamp");
        l.GetTransform().SetPosition({float(i % 6) * 4 - 10, 3, float(i / 6) * 6 - 3});
        auto& light = l.AddComponent<Light>();
        light.color = {1, 0.85f, 0.6f, 1};
        light.range = 7;
        light.intensity = 1.5f;
    }
    SceneObject& hud = world.CreateObject("HUD");
    hud.AddComponent<Canvas>();
    for (int i = 0; i < 8; ++i) {
        SceneObject& b = world.CreateObject("Button", &hud);
        auto& r = b.AddComponent<UiRect>();
        r.Pin({1, 0}, {-150 - float(i % 4) * 180, 150 + float(i / 4) * 180}, {160, 160});
        b.AddComponent<Image>().color = {1, 1, 1, 0.35f};
        SceneObject& t = world.CreateObject("Label", &b);
        auto& text = t.AddComponent<Text>();
        text.text = "Nhặt";
        text.alignment = TextAlign::MiddleCenter;
    }
    Measure(state, front, world, "LitBoxes");
}
} // namespace

BENCHMARK(BM_MenuGame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Game1)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game1Room, Start, "", 0)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game1Room, StartEast, "", 90)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game1Room, BatteryWest, "Level/BatteryWest/Recall", -90)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game1Room, BatteryEast, "Level/BatteryEast/Recall", 90)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game1Room, Corridor, "Level/Corridor/Lamp1", 0)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game1Room, Canteen, "Level/Canteen/Lamp1", 45)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game1Room, CanteenBack, "Level/Canteen/Lamp1", 180)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game1Room, DiskRoom, "Level/DiskRoom/RevivePoint", 45)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game1Room, BoxRoom, "Level/BoxRoom/RevivePoint", 45)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game1Room, BoxRoomGlass, "Level/BoxRoom/RevivePoint", 100)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game1Room, Platform, "Level/Platform/Lamp2", 0)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game2Room, Ward, "", 0)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game2Room, DoctorRoom, "Level/DoctorRoom/DeskSpot", 0)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game2Room, Cabinet, "Level/DoctorRoom/KeypadSpot", 0)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game2Room, Lab, "Level/Lab/MissionColor", 0)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game2Room, LabMonsters, "Level/Lab/MissionColor", 40)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game2Room, JesterRoom, "Level/JesterRooms/RevivePoint", 0)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game2Room, TowerRoom, "Level/JesterRooms/RoomJester2", 0)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LitBoxes)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
namespace {
void BM_Empty(benchmark::State& state) {
    Log::SetEcho(false);
    DesktopFrontend front;
    if (!OpenWindow(front, state)) return;
    World world;
    InputState input(world);
    UiSystem ui(world, input);
    Measure(state, front, world, "LitBoxes");
}
} // namespace
BENCHMARK(BM_Empty)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
