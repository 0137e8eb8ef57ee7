// Scene loading: a generated 5,000-object scene (50 rooms of 99 items, each with a mesh, a shared
// material, a component with a reference to another item, and a light in every tenth) read, built,
// bound and activated. Goal: at most 25 ms for the whole load in a release build.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/content/Declaration.h"
#include "platform/content/JsonDoc.h"
#include "platform/content/SceneLoader.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

using namespace eng;

namespace {
class BenchItem : public Component {
    FACILITY_DECLARE(BenchItem)
  public:
    int index = 0;
    float weight = 0;
    Ref<SceneObject> next;
    int started = 0;
    void OnFirstActivate() override { ++started; }
};
} // namespace

FACILITY_REGISTER(BenchItem, Component) {
    d.Field("index", &BenchItem::index);
    d.Field("weight", &BenchItem::weight);
    d.Field("next", &BenchItem::next);
}

namespace {
constexpr int kRooms = 50;
constexpr int kItemsPerRoom = 99;

// Writes the scene once per process into a scratch content folder.
const std::string& ContentRoot() {
    static const std::string root = [] {
        namespace fs = std::filesystem;
        fs::path dir = fs::temp_directory_path() / ("facility_bench_content_" + std::to_string(::getpid()));
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "materials");
        std::ofstream(dir / "materials/concrete.json") << R"({"color": "#3a3a40"})";
        Json objects = Json::array();
        const char* meshes[] = {"Box", "Plane", "Sphere", "Capsule", "Cylinder"};
        for (int r = 0; r < kRooms; ++r) {
            Json room = {{"name", "Room" + std::to_string(r)},
                         {"transform", {{"position", {r % 10 * 12, 0, r / 10 * 12}}}},
                         {"children", Json::array()}};
            for (int i = 0; i < kItemsPerRoom; ++i) {
                Json comps = Json::array();
                comps.push_back(
                    {{"type", "MeshRenderer"},
                     {"fields", {{"mesh", meshes[i % 5]}, {"material", "materials/concrete.json"}}}});
                std::string next = "Room" + std::to_string((r + 1) % kRooms) + "/Item" + std::to_string(i);
                comps.push_back(
                    {{"type", "BenchItem"}, {"fields", {{"index", i}, {"weight", i * 0.5}, {"next", next}}}});
                if (i % 10 == 0)
                    comps.push_back({{"type", "Light"}, {"fields", {{"color", "#ffcc55"}, {"range", 6}}}});
                room["children"].push_back({{"name", "Item" + std::to_string(i)},
                                            {"layer", 7},
                                            {"transform",
                                             {{"position", {i % 10, 0.5, i / 10}},
                                              {"rotation", {0, i * 7 % 360, 0}},
                                              {"scale", {0.5, 1, 0.5}}}},
                                            {"components", comps}});
            }
            objects.push_back(room);
        }
        std::ofstream(dir / "scenes/Bench.json") << Json({{"objects", objects}}).dump(1);
        return dir.string();
    }();
    static const struct Cleanup {
        ~Cleanup() { std::filesystem::remove_all(root); }
    } cleanup;
    return root;
}

// The reader alone: the scene file's text parsed into a document (about a third of a load).
void BM_ParseScene5000(benchmark::State& state) {
    std::ifstream in(ContentRoot() + "/scenes/Bench.json", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<ContentError> errors;
    for (auto _ : state) {
        JsonDoc doc;
        if (!JsonDoc::Parse(text, "Bench.json", doc, errors))
            state.SkipWithError("the bench scene did not parse");
        benchmark::DoNotOptimize(doc.Root());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseScene5000)->Unit(benchmark::kMillisecond);

// Read, plan, build, bind, activate, and the frame of first activations.
void BM_LoadNow5000(benchmark::State& state) {
    World world;
    AssetCache assets(ContentRoot());
    SceneLoader loader(world, assets);
    for (auto _ : state) {
        if (!loader.LoadNow("Bench")) state.SkipWithError("the bench scene did not load");
        world.Tick(); // first activations
        state.PauseTiming();
        world.UnloadCurrentScene();
        state.ResumeTiming();
    }
    state.counters["objects"] = kRooms * (kItemsPerRoom + 1);
}
BENCHMARK(BM_LoadNow5000)->Unit(benchmark::kMillisecond);

// The same scene through a background load with the default budget, released at once: the summed
// cost of every frame from the request to the first activations.
void BM_LoadAsync5000(benchmark::State& state) {
    World world;
    AssetCache assets(ContentRoot());
    SceneLoader loader(world, assets);
    int frames = 0;
    for (auto _ : state) {
        auto load = loader.LoadAsync("Bench");
        load->AllowActivation();
        frames = 0;
        while (!load->IsDone() && !load->Failed()) {
            world.Tick();
            ++frames;
        }
        world.Tick(); // first activations
        state.PauseTiming();
        world.UnloadCurrentScene();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_LoadAsync5000)->Unit(benchmark::kMillisecond);
} // namespace

namespace {
// The other half of a swap: the old 5,000-object scene destroyed when the next one activates
// (the runtime's unload, measured here because every scene change pays it).
void BM_SwapOut5000(benchmark::State& state) {
    World world;
    AssetCache assets(ContentRoot());
    SceneLoader loader(world, assets);
    for (auto _ : state) {
        state.PauseTiming();
        if (!loader.LoadNow("Bench")) state.SkipWithError("the bench scene did not load");
        world.Tick();
        state.ResumeTiming();
        world.UnloadCurrentScene();
    }
}
BENCHMARK(BM_SwapOut5000)->Unit(benchmark::kMillisecond);
} // namespace
