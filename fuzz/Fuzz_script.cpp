// Fuzz target for the scripted runner's parser: each input is a script, run line by line against the
// runner's own small test scene. Commands that only pass time (wait, frames) or end the run are
// left out, so a run is short; everything else is parsed and acted on, and must end in "" or a
// reason, never a crash.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "app/GameHost.h"
#include "app/ScriptRunner.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<GameHost> host = [] {
        eng::Log::SetEcho(false);
        HostOptions o;
        o.dataDir = "/tmp/facility-fuzz-script-data";
        o.contentDir = std::string(FACILITY_SOURCE_DIR) + "/tests/app/fixtures/content";
        auto h = std::make_unique<GameHost>(o);
        h->Boot();
        return h;
    }();
    std::ostringstream out, err;
    ScriptRunner runner(*host, &out, &err);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    int lines = 0;
    for (std::string line; std::getline(in, line) && lines < 64; ++lines) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "wait" || first == "frames" || first == "quit" || first == "screenshot") continue;
        runner.Execute(line);
        eng::App::ClearQuit();
    }
    return 0;
}
