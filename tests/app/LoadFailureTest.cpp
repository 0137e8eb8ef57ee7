// A scene that cannot be loaded ends a headless run with a non-zero status and a message naming the
// file and the place, and in the window puts up a panel saying so with a way to quit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/GameHost.h"
#include "platform/media/Button.h"
#include "platform/media/UiSystem.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Log.h"

namespace {
namespace fs = std::filesystem;

// The shipped content with one scene file replaced (every other file a link to the real one).
struct BrokenContent {
    fs::path root;
    explicit BrokenContent(const std::string& scene, const std::string& text) {
        std::random_device rd;
        root = fs::temp_directory_path() / ("facility-broken-" + std::to_string(rd()));
        fs::path real = fs::path(FACILITY_SOURCE_DIR) / "content";
        fs::create_directories(root / "scenes");
        for (auto& e : fs::directory_iterator(real))
            if (e.path().filename() != "scenes")
                fs::create_directory_symlink(e.path(), root / e.path().filename());
        for (auto& e : fs::directory_iterator(real / "scenes"))
            if (e.path().filename() != scene + ".json")
                fs::create_symlink(e.path(), root / "scenes" / e.path().filename());
        std::ofstream(root / "scenes" / (scene + ".json")) << text;
    }
    ~BrokenContent() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

std::string MenuWithSyntaxError() {
    std::ifstream in(fs::path(FACILITY_SOURCE_DIR) / "content/scenes/MenuGame.json");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Line 3 loses its closing quote.
    size_t third = text.find('\n', text.find('\n') + 1);
    size_t quote = text.find('"', third + 1);
    return text.substr(0, quote) + "{ oops" + text.substr(quote);
}

TEST(LoadFailure, HeadlessRunEndsWithTheFileAndPlace) {
    BrokenContent content("MenuGame", MenuWithSyntaxError());
    fs::path data = content.root / "data";
    std::ofstream(content.root / "wait.txt") << "wait 30\ndump\n";
    std::string script = "--script " + (content.root / "wait.txt").string();
    for (const std::string& mode : {std::string(), std::string("--autoplay"), script}) {
        SCOPED_TRACE(mode);
        std::string cmd = std::string(FACILITY_BINARY) + " --headless " + mode + " --data-dir " +
                          data.string() + " --content " + content.root.string() + " 2>&1 </dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[4096];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        int status = pclose(p);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << out;
        EXPECT_NE(out.find("facility: the scene \"MenuGame\" cannot be loaded: " +
                           (content.root / "scenes").string() + "/MenuGame.json:3:"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("malformed JSON"), std::string::npos) << out;
    }
}

TEST(LoadFailure, WindowShowsThePanelWhoseButtonQuits) {
    BrokenContent content("MenuGame",
                          R"({"objects": [{"name": "X", "components": [{"type": "NoSuchThing"}]}]})");
    eng::Log::SetEcho(false);
    eng::App::ClearQuit();
    HostOptions o;
    o.headless = false; // as in the window: nothing quits by itself
    o.dataDir = (content.root / "data").string();
    o.contentDir = content.root.string();
    {
        GameHost host(o);
        ASSERT_TRUE(host.Boot());
        host.World().Time().fixedStep = true;
        host.World().RunFor(8);
        EXPECT_FALSE(eng::App::QuitRequested());
        EXPECT_NE(host.LoadFailure().find("the scene \"MenuGame\" cannot be loaded: "), std::string::npos);
        EXPECT_NE(host.LoadFailure().find("NoSuchThing"), std::string::npos) << host.LoadFailure();
        eng::SceneObject* quit = host.World().FindByPath("LoadFailure/Panel/Quit");
        ASSERT_NE(quit, nullptr);
        // No way back: the boot screen is all there is behind it.
        EXPECT_EQ(host.World().FindByPath("LoadFailure/Panel/Back"), nullptr);
        ASSERT_TRUE(host.Ui().PressButton(*quit->GetComponent<eng::Button>()));
        host.Frame();
        EXPECT_TRUE(eng::App::QuitRequested());
    }
    eng::App::ClearQuit();
}
} // namespace
