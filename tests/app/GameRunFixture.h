#pragma once
// Runs the built game headless on a runner script from a fresh data folder and reads back what the
// run leaves: the state dumps it printed, its analytics log and the saved store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/store/PrefsStore.h"
#include "tests/platform/runtime/ScratchFolder.h"

namespace gamerun {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Outcome {
    int status = -1;
    std::vector<Json> dumps;
    std::string errors;
};

class GameRunFixture : public ::testing::Test {
  protected:
    // Scripts are read from tests/<scriptFolder>/.
    explicit GameRunFixture(std::string scriptFolder) : scripts_(std::move(scriptFolder)) {}

    // Plays the script with any extra command-line arguments; stderr is kept for failure messages.
    Outcome Play(const std::string& script, const std::string& extra = "") {
        Outcome run;
        std::string path = std::string(FACILITY_SOURCE_DIR) + "/tests/" + scripts_ + "/" + script;
        fs::path err = data / "stderr.txt";
        std::string cmd = std::string(FACILITY_BINARY) + " --headless --data-dir " + data.string() +
                          " --content " + FACILITY_SOURCE_DIR + "/content --script " + path + " " + extra +
                          " 2>" + err.string();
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
    int Count(const std::string& event) const {
        auto names = Analytics();
        return int(std::count(names.begin(), names.end(), event));
    }

    int Stored(const std::string& key, int fallback = -1) const {
        eng::PrefsStore store;
        store.Open(data);
        int v = store.GetInt(key, fallback);
        store.Close();
        return v;
    }
    // Saved values the run starts with, as an earlier session would have left them.
    void Store(std::initializer_list<std::pair<const char*, int>> values) const {
        eng::PrefsStore store;
        ASSERT_TRUE(store.Open(data));
        for (auto& [key, value] : values)
            store.SetInt(key, value);
        store.Close();
    }
    void Store(const std::string& key, int value) const { Store({{key.c_str(), value}}); }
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
    static bool Panel(const Json& dump, const std::string& path) {
        return Has(dump["visible"]["panels"], path);
    }
    static bool Button(const Json& dump, const std::string& op) {
        for (auto& b : dump["visible"]["buttons"])
            if (b["op"] == op) return true;
        return false;
    }
    // The first component of class `cls` in a dump.
    static const Json& First(const Json& dump, const std::string& cls) { return dump["components"][cls][0]; }
    // The player's world position in a dump.
    static glm::vec3 Position(const Json& dump) {
        auto& p = dump["player"]["position"];
        return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
    }

    testkit::ScratchFolder scratch{"facility-run-"};
    const fs::path data = scratch.path;

  private:
    std::string scripts_;
};

} // namespace gamerun
