#pragma once
// Runs the built game headless on a runner script from a fresh data folder and reads back what a
// playthrough leaves: the state dumps it printed, its analytics log and the saved store.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/store/PrefsStore.h"

namespace playthrough {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Outcome {
    int status = -1;
    std::vector<Json> dumps;
    std::string errors;
};

class PlaythroughFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        data = fs::temp_directory_path() / ("facility-playthrough-" + std::to_string(rd()));
        fs::create_directories(data);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(data, ec);
    }

    // Plays tests/playthrough/scripts/<script>; stderr is kept for the failure message.
    Outcome Play(const std::string& script) {
        Outcome run;
        std::string path = std::string(FACILITY_SOURCE_DIR) + "/tests/playthrough/scripts/" + script;
        fs::path err = data / "stderr.txt";
        std::string cmd = std::string(FACILITY_BINARY) + " --headless --data-dir " + data.string() +
                          " --content " + FACILITY_SOURCE_DIR + "/content --script " + path + " 2>" +
                          err.string();
        FILE* out = popen(cmd.c_str(), "r");
        if (!out) return run;
        std::string line;
        char buf[65536];
        while (fgets(buf, sizeof buf, out)) {
            line += buf;
            if (!line.empty() && line.back() == '\n') {
                if (line.front() == '{') run.dumps.push_back(Json::parse(line));
                line.clear();
            }
        }
        int status = pclose(out);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(err);
        run.errors.assign(std::istreambuf_iterator<char>(in), {});
        return run;
    }

    // Event names of the analytics log, in the order they were logged.
    std::vector<std::string> Analytics() const {
        std::vector<std::string> names;
        std::ifstream in(data / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            names.push_back(Json::parse(line)["name"]);
        return names;
    }
    // Only the progress events ("MAP_..."), in order.
    std::vector<std::string> ProgressEvents() const {
        std::vector<std::string> out;
        for (auto& n : Analytics())
            if (n.rfind("MAP_", 0) == 0) out.push_back(n);
        return out;
    }

    int Stored(const std::string& key) const {
        eng::PrefsStore store;
        store.Open(data);
        int v = store.GetInt(key, -1);
        store.Close();
        return v;
    }

    // Writes a value into the saved store before a run, as an earlier session would have left it.
    void Store(const std::string& key, int value) const {
        eng::PrefsStore store;
        store.Open(data);
        store.SetInt(key, value);
        store.Close();
    }
    // Empties the data folder: the next run starts as on a fresh install.
    void FreshData() {
        fs::remove_all(data);
        fs::create_directories(data);
    }

    static bool Has(const Json& list, const std::string& what) {
        for (auto& e : list)
            if (e == what) return true;
        return false;
    }
    static bool Panel(const Json& dump, const std::string& path) { return Has(dump["visible"]["panels"], path); }
    static bool Button(const Json& dump, const std::string& op) {
        for (auto& b : dump["visible"]["buttons"])
            if (b["op"] == op) return true;
        return false;
    }
    // The play HUD is up while its jump button shows.
    static bool PlayHud(const Json& dump) { return Button(dump, "ControlPlayer.EventJump"); }
    static const Json& First(const Json& dump, const std::string& cls) { return dump["components"][cls][0]; }
    static double Time(const Json& dump) { return dump["time"].get<double>(); }
    static float Distance(const Json& dump, float x, float y, float z) {
        auto& p = dump["player"]["position"];
        float dx = p[0].get<float>() - x, dy = p[1].get<float>() - y, dz = p[2].get<float>() - z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    fs::path data;
};

} // namespace playthrough
