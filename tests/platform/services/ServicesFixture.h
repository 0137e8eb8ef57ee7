#pragma once
// A fresh world, data folder and set of local stand-ins per test, with helpers to read back the
// record files and to count frames until something happens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/runtime/App.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "platform/services/LocalServices.h"
#include "platform/services/Services.h"
#include "platform/store/PrefsStore.h"
#include "tests/platform/runtime/ScratchFolder.h"

namespace eng::test {

using ojson = nlohmann::ordered_json;

class ServicesFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        App::SetDataFolder(dir.string());
        App::SetNetworkReachable(true);
        App::SetPlatform(PlatformKind::Desktop);
        Log::SetEcho(false);
        Log::ClearRecent();
        PrefsStore::Main().DeleteAll();
        world = std::make_unique<World>();
    }
    void TearDown() override {
        local.reset();
        world.reset();
        Services::Reset();
        PrefsStore::Main().DeleteAll();
        App::SetNetworkReachable(true);
        App::SetDataFolder("");
    }

    // Builds the stand-ins with `config` applied over the defaults.
    void Start(const std::string& config = "", bool headless = true) {
        ServiceSettings settings;
        ASSERT_EQ(settings.Configure(config), "");
        local = std::make_unique<LocalServices>(*world, settings, headless);
    }

    // Frames run until `done` holds (checked after each frame), or -1 after `limit` frames.
    int FramesUntil(const std::function<bool()>& done, int limit = 100000) {
        for (int n = 1; n <= limit; ++n) {
            world->Tick();
            if (done()) return n;
        }
        return -1;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world->Tick();
    }

    // The lines of a record file in the data folder, parsed.
    std::vector<ojson> Lines(const std::string& file) const {
        std::vector<ojson> out;
        std::ifstream in(dir / file);
        std::string line;
        while (std::getline(in, line))
            out.push_back(ojson::parse(line));
        return out;
    }
    std::string ReadFile(const std::string& file) const {
        std::ifstream in(dir / file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteFile(const std::string& file, const std::string& text) const {
        std::ofstream(dir / file) << text;
    }

    // True if any recent log line contains `text`.
    static bool Logged(const std::string& text) {
        for (auto& l : Log::Recent())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }

    testkit::ScratchFolder scratch{"facility-services-"};
    const std::filesystem::path dir = scratch.path;
    std::unique_ptr<World> world;
    std::unique_ptr<LocalServices> local;
};

} // namespace eng::test
