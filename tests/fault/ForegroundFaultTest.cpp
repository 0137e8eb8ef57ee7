// A return to the foreground during every panel: each case plays a script to one panel, sends the
// app to the background and back (once, twice quickly, and again under the last return's ad), and
// checks the game is not stuck: the app-open ad closes itself, the time scale is what the panel
// holds, the panel's own button still works (or the next scene arrives). The game runs under the
// sanitizers, so a callback reaching a component that is gone ends the run with AddressSanitizer's
// report.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/store/PrefsStore.h"
#include "tests/fault/FaultRun.h"

namespace {
using namespace fault;
using Json = nlohmann::json;

struct Case {
    const char* script;     // tests/fault/scripts/NAME.txt, which ends with the panel up
    const char* panel;      // the panel up then
    bool stays;             // the panel is still up after the returns (an ad or a load ends by itself)
    bool adOnReturn;        // a return shows an app-open ad (none is loaded yet at the consent form)
    double timeScale;       // what the panel holds once the app-open ads are gone
    const char* button;     // the panel's own button pressed afterwards ("" for none)
    double afterWait;       // seconds run after it
    double afterScale;      // the time scale then
    const char* afterScene; // the scene then
    const char* ads = "";   // the run's own --ads keys
    std::vector<std::pair<const char*, int>> store = {}; // saved values the run starts from
};

using Saved = std::vector<std::pair<const char*, int>>;
const Saved kChapter2 = {{"indexChapterPlayer", 2}, {"indexMissionPlayer", 0}, {"FinishIntro2", 1}};
const Saved kLab = {{"indexChapterPlayer", 2}, {"indexMissionPlayer", 1}, {"FinishIntro2", 1}};
const Saved kFinish = {{"indexChapterPlayer", 2}, {"indexMissionPlayer", 2}, {"FinishIntro2", 1}};

const Case kCases[] = {
    {"menu_settings", "MenuCanvas/Setting", true, true, 1, "LoadGameManager.OpenSetting(false)", 1, 1,
     "MenuGame"},
    {"loading", "LoadingGame/Panel", false, true, 1, "", 10, 1, "Game1"},
    {"pause", "HUD/PopupPause", true, true, 0, "SettingControler.EventContinue", 1, 1, "Game1"},
    {"tutorial", "Tutorials/TutPick", true, true, 1, "TutorialAction.TutorialPick(false)", 1, 0, "Game1"},
    {"offer_chapter1", "HUD/OfferPopups", true, true, 0, "PopupManager.EventContinue", 1, 1, "Game1"},
    {"interstitial", "AdScreen/Panel", false, true, 1, "", 1, 1, "Game1"},
    {"rewarded", "AdScreen/Panel", false, true, 1, "", 1, 1, "Game1"},
    {"shop", "HUD/Shop", true, true, 0, "ShopManager.CloseShop", 1, 1, "Game1"},
    {"consent", "ConsentForm/Panel", true, false, 0, "ConsentPanel.Agree", 8, 1, "MenuGame",
     "device.platform=android,consent.form=required,consent.delay=120"},
    {"offer_chapter2", "HUD/OfferPopups", true, true, 0, "PopupManager.EventContinue", 1, 1, "Game2", "",
     kChapter2},
    {"lose", "HUD/PanelLose", true, true, 1, "EndGame.EventRevive", 10, 1, "Game2", "", kLab},
    {"win", "HUD/PanelWin", true, true, 1, "EndGame.EventNoThankWin", 8, 1, "MenuGame", "", kFinish},
    // Scene changes on the way out of a panel: the scene that asked for the change is gone while the
    // ad it was under closes.
    {"home_loading", "LoadingGame/Panel", false, true, 1, "", 10, 1, "MenuGame"},
    {"retry_loading", "LoadingGame/Panel", false, true, 1, "", 10, 1, "Game2", "", kLab},
    {"revive", "AdScreen/Panel", false, true, 1, "", 10, 1, "Game2", "", kLab},
    {"win_to_menu", "LoadingGame/Panel", false, true, 1, "", 10, 1, "MenuGame", "", kFinish},
};

// How the app-open ads behave: as shipped in the short mode, and failing or slow in the long one.
struct Variant {
    const char* name;
    const char* ads;
    double adSeconds; // how long a return's ad stays up (at least the 2 s of the case's own video)
    bool adShows;     // a return shows one at all
};
const Variant kVariants[] = {
    {"app-open ads as shipped", "", 2, true},
    {"no app-open fill", "appopen.fill=0", 2, false},
    {"app-open ads failing to open", "appopen.show=fail", 2, false},
    {"app-open ads slow to load and long", "appopen.latency=8,appopen.duration=9", 9, false},
};

// The panel is up, one return, two quick returns, a return under the last return's ad, then the
// panel's button.
const char* kTail = R"(
dump
background
wait 0.5
foreground
dump
wait %AD%
dump
background
foreground
background
foreground
wait %AD%
dump
background
foreground
wait 1
background
foreground
wait %AD%
wait 1
dump
%PRESS%
dump
quit
)";

bool PanelUp(const Json& dump, const std::string& path) {
    for (auto& p : dump["visible"]["panels"])
        if (p == path) return true;
    return false;
}
} // namespace

TEST(ForegroundFaultTest, AReturnToTheForegroundDuringEveryPanelLeavesTheGameGoing) {
    bool all = std::getenv("FACILITY_SOAK_SERVICES") != nullptr;
    TempDir tmp("foreground");
    struct Run {
        const Case* c;
        const Variant* v;
        Child child;
    };
    std::vector<Run> running;
    int runs = 0;
    int failures = 0;
    auto finish = [&] {
        for (auto& [c, v, child] : running) {
            SCOPED_TRACE(std::string(c->script) + ", " + v->name);
            bool finished = Wait(child, 600);
            std::string out = child.Output();
            std::vector<Json> dumps;
            std::istringstream lines(out);
            for (std::string line; std::getline(lines, line);)
                if (!line.empty() && line.front() == '{') dumps.push_back(Json::parse(line));
            bool clean = finished && child.Code() == 0 && out.find("AddressSanitizer") == std::string::npos &&
                         out.find("runtime error:") == std::string::npos && dumps.size() == 6;
            std::string tail = out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
            EXPECT_TRUE(clean) << tail;
            bool ok = clean;
            if (clean) {
                std::string panel = c->panel;
                EXPECT_TRUE(PanelUp(dumps[0], panel)) << dumps[0]["visible"].dump();
                ok &= PanelUp(dumps[0], panel);
                if (c->adOnReturn && v->adShows) {
                    EXPECT_TRUE(PanelUp(dumps[1], "AdScreen/Panel")) << "a return shows an app-open ad";
                    ok &= PanelUp(dumps[1], "AdScreen/Panel");
                }
                for (int i : {2, 3, 4}) {
                    SCOPED_TRACE(i);
                    bool adGone = !PanelUp(dumps[i], "AdScreen/Panel");
                    bool scale = dumps[i]["timeScale"].get<double>() == c->timeScale;
                    bool still = !c->stays || PanelUp(dumps[i], panel);
                    EXPECT_TRUE(adGone && scale && still)
                        << dumps[i]["timeScale"] << " " << dumps[i]["visible"].dump();
                    ok &= adGone && scale && still;
                }
                bool after = dumps[5]["timeScale"].get<double>() == c->afterScale &&
                             dumps[5]["scene"] == c->afterScene && !dumps[5]["loading"]["shown"].get<bool>();
                EXPECT_TRUE(after) << dumps[5]["scene"] << " " << dumps[5]["timeScale"] << " "
                                   << dumps[5]["visible"].dump();
                ok &= after;
            }
            failures += ok ? 0 : 1;
        }
        running.clear();
    };
    for (const Variant& v : kVariants) {
        if (&v != kVariants && !all) break;
        for (const Case& c : kCases) {
            fs::path dir = tmp.path / (c.script + std::to_string(&v - kVariants));
            fs::create_directories(dir / "data");
            if (!c.store.empty()) {
                eng::PrefsStore store;
                ASSERT_TRUE(store.Open(dir / "data"));
                for (auto& [key, value] : c.store)
                    store.SetInt(key, value);
                store.Close();
            }
            std::ifstream in(std::string(FACILITY_SOURCE_DIR) + "/tests/fault/scripts/" + c.script + ".txt");
            ASSERT_TRUE(in) << c.script;
            std::string script((std::istreambuf_iterator<char>(in)), {});
            std::string tail = kTail;
            std::string press = (*c.button ? std::string("press ") + c.button + "\n" : std::string()) +
                                "wait " + std::to_string(c.afterWait);
            tail.replace(tail.find("%PRESS%"), 7, press);
            for (size_t at; (at = tail.find("%AD%")) != std::string::npos;)
                tail.replace(at, 4, std::to_string(v.adSeconds + 0.5));
            std::string ads = std::string(c.ads) + (*c.ads && *v.ads ? "," : "") + v.ads;
            std::ofstream(dir / "script.txt") << script << tail;
            running.push_back(
                {&c, &v,
                 Start(Game() + " --headless --seed " + std::to_string(++runs) + " --data-dir " +
                           (dir / "data").string() + " --content " + Content() + " --script " +
                           (dir / "script.txt").string() + (ads.empty() ? "" : " --ads " + ads),
                       dir / "out.txt")});
            if (running.size() == 4) finish();
        }
    }
    finish();
    Figure("foreground-returns", runs, failures);
}
