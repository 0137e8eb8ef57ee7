// Fuzz target for the scene loader: each input is a scene file, loaded over the shipped content
// (its templates, materials, animators and sounds) into a world with every engine system. Whatever
// the bytes, the load either builds the scene or fails naming the file; it never crashes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/content/AssetCache.h"
#include "platform/content/SceneLoader.h"
#include "platform/media/AnimatorSystem.h"
#include "platform/media/InputState.h"
#include "platform/media/UiSystem.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace fs = std::filesystem;

namespace {
struct Setup {
    fs::path root = fs::temp_directory_path() / ("facility-fuzz-scene-" + std::to_string(getpid()));
    Setup() {
        fs::path real = fs::path(FACILITY_SOURCE_DIR) / "content";
        fs::create_directories(root / "scenes");
        for (auto& e : fs::directory_iterator(real))
            if (e.path().filename() != "scenes" && !fs::exists(root / e.path().filename()))
                fs::create_directory_symlink(e.path(), root / e.path().filename());
        eng::Log::SetEcho(false);
        eng::AssetCache::Main().SetRoot(root.string());
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    {
        std::ofstream out(setup.root / "scenes" / "Fuzz.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    eng::World world;
    eng::InputState input(world);
    eng::UiSystem ui(world, input);
    eng::PhysicsWorld physics(world);
    eng::NavigationSystem navigation(world);
    navigation.SetCacheFolder({});
    eng::AnimatorSystem animators(world);
    eng::SceneLoader loader(world, eng::AssetCache::Main());
    if (loader.LoadNow("Fuzz"))
        for (int i = 0; i < 3; ++i)
            world.Tick(1.0f / 60);
    world.DestroyAll();
    return 0;
}
