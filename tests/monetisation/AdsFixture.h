#pragma once
// The boot objects over the real stand-ins: a fresh data folder, the services built from a settings
// string, and readers for the records they write, so tests check the order of the calls the game
// makes as the services received them.
#include <filesystem>
#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "monetisation/NativePrefs.h"
#include "platform/services/AppFocus.h"
#include "platform/services/LocalServices.h"
#include "tests/core/CoreFixture.h"

namespace adstest {

using ojson = nlohmann::ordered_json;

class AdsFixture : public coretest::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("facility-ads-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        eng::App::SetDataFolder(dir.string());
        eng::App::SetNetworkReachable(true);
        NativePrefs::Reset();
    }
    void TearDown() override {
        local.reset();
        NativePrefs::Reset();
        eng::App::SetPlatform(eng::PlatformKind::Desktop);
        eng::App::SetNetworkReachable(true);
        CoreFixture::TearDown();
        eng::App::SetDataFolder("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The stand-ins with `config` over the defaults (headless: ads close and forms answer themselves).
    void Start(const std::string& config = "", bool headless = true) {
        eng::ServiceSettings settings;
        ASSERT_EQ(settings.Configure(config), "");
        local = std::make_unique<eng::LocalServices>(*world, settings, headless);
    }
    // A second launch: the objects and services go, the store stays.
    void Relaunch(const std::string& config) {
        world->DestroyAll();
        Frames(1);
        local.reset();
        NativePrefs::Reset();
        std::filesystem::remove(dir / "ads.jsonl");
        Start(config);
        world->ActivateScene(world->NewScene("Test"));
        Boot();
    }

    std::vector<ojson> Lines(const std::string& file) const {
        std::vector<ojson> out;
        std::ifstream in(dir / file);
        for (std::string line; std::getline(in, line);)
            out.push_back(ojson::parse(line));
        return out;
    }
    // "format event" of each ads.jsonl line, in order.
    std::vector<std::string> AdEvents() const {
        std::vector<std::string> out;
        for (auto& l : Lines("ads.jsonl"))
            out.push_back(l.value("format", "") + " " + l.value("event", ""));
        return out;
    }
    int AdCount(const std::string& formatEvent) const {
        auto e = AdEvents();
        return int(std::count(e.begin(), e.end(), formatEvent));
    }
    // Index of the first line "format event", or -1.
    int AdIndex(const std::string& formatEvent) const {
        auto e = AdEvents();
        auto it = std::find(e.begin(), e.end(), formatEvent);
        return it == e.end() ? -1 : int(it - e.begin());
    }
    // Values of "consent" records, in order.
    std::vector<bool> ConsentFlags() const {
        std::vector<bool> out;
        for (auto& l : Lines("ads.jsonl"))
            if (l.value("event", "") == "consent") out.push_back(l["consent"].get<bool>());
        return out;
    }
    // Indices in the recent log of lines containing `text`, in order.
    static int LogIndex(const std::string& text) {
        auto& recent = eng::Log::Recent();
        for (size_t i = 0; i < recent.size(); ++i)
            if (recent[i].text.find(text) != std::string::npos) return int(i);
        return -1;
    }

    std::filesystem::path dir;
    std::unique_ptr<eng::LocalServices> local;
};

} // namespace adstest
