// Ads in a real window with real input: the game runs under a virtual X display, an interstitial is
// shown and closed with a click through the window's event queue, then a rewarded video from the shop
// is watched to its countdown's end and closed, and its reward counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/runtime/VirtualDisplay.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

class AdWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 && "
                        "command -v python3 >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run, xdotool and python3 are needed (scripts/setup installs them)";
        dir = fs::temp_directory_path() / ("facility-adwindow-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty() && !HasFailure()) fs::remove_all(dir);
    }
    fs::path dir;
};

// The person: waits for the game's Nth dump line, then clicks the centre of the button bound to an
// operation, as the dump places it.
const char* kPerson = R"SH(#!/usr/bin/env bash
set -u
out=$1; shift
"$@" <"$out/play.txt" >"$out/game.out" 2>"$out/game.err" &
game=$!
for _ in $(seq 300); do win=$(xdotool search --onlyvisible --pid "$game" 2>/dev/null | head -n1); [ -n "$win" ] && break; sleep 0.2; done
[ -n "${win:-}" ] || { echo "no window" >&2; kill "$game"; exit 1; }
dumps() { local n; n=$(grep -c '^{' "$out/game.out" 2>/dev/null); echo "${n:-0}"; }
click_after() { # dump number, extra seconds, operation
  while [ "$(dumps)" -lt "$1" ]; do kill -0 "$game" 2>/dev/null || exit 1; sleep 0.2; done
  sleep "$2"
  xy=""
  for _ in $(seq 50); do
  xy=$(grep '^{' "$out/game.out" | sed -n "$1p" | python3 -c '
import json, sys
d = json.loads(sys.stdin.read())
for b in d["visible"]["buttons"]:
    if b["op"] == sys.argv[1]:
        r = b["rect"]; print(int((r[0] + r[2]) / 2), int((r[1] + r[3]) / 2)); break
' "$3" 2>/dev/null)
  [ -n "$xy" ] && break; sleep 0.2
  done
  [ -n "$xy" ] || { echo "no button $3 in dump $1" >&2; return; }
  xdotool mousemove --window "$win" $xy; sleep 0.3; xdotool click --window "$win" 1
  echo "clicked $3 at $xy" >>"$out/person.txt"
}
click_after 1 1 AdScreen.CloseAd
click_after 4 0.5 AdScreen.CloseAd
wait "$game"
)SH";

TEST_F(AdWindowTest, AnInterstitialClosedWithAClickThenARewardedVideoWatchedToItsReward) {
    {
        std::ofstream s(dir / "play.txt");
        s << "wait 9\n"
             "press LoadGameManager.EventNewGame\n"
             "wait 12.7\n" // the load, then chapter 1's opening
             "aim ItemControlFycam\n"
             "press PlayerManager.PickItem\n"
             "press PopupManager.EventContinue\n"
             "wait 0.5\n"
             "dump\n"    // 1: the interstitial, waiting for the person
             "wait 14\n" // the person closes it
             "dump\n"    // 2
             "press MenuManager.OpenShop\n"
             "press ItemShop.EventSelect\n"
             "wait 0.5\n"
             "dump\n"   // 3: the rewarded video
             "wait 4\n" // its 3 s countdown runs out: the reward is granted, the panel waits
             "dump\n"   // 4: the person closes it now
             "wait 14\n"
             "dump ItemShop\n" // 5
             "quit\n";
    }
    std::ofstream(dir / "person.sh") << kPerson;
    std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy " + testkit::VirtualDisplay() +
                          " bash '" + (dir / "person.sh").string() + "' '" + dir.string() + "' '" +
                          FACILITY_BINARY + "' --data-dir '" + (dir / "data").string() +
                          "' --ads appopen.fill=0,duration=3 --script -";
    int status = std::system(command.c_str());
    std::ifstream err(dir / "game.err"), out(dir / "game.out");
    std::stringstream errText;
    errText << err.rdbuf();
    ASSERT_EQ(status, 0) << errText.str();
    std::vector<Json> dumps;
    for (std::string line; std::getline(out, line);)
        if (!line.empty() && line[0] == '{') dumps.push_back(Json::parse(line));
    ASSERT_EQ(dumps.size(), 5u) << errText.str();
    auto panel = [](const Json& d) {
        for (auto& p : d["visible"]["panels"])
            if (p == "AdScreen/Panel") return true;
        return false;
    };
    EXPECT_TRUE(panel(dumps[0])) << "the interstitial waits for the person";
    EXPECT_FALSE(panel(dumps[1])) << "closed by the click";
    EXPECT_TRUE(panel(dumps[2])) << "the rewarded video shows: no ad is left showing before it";
    EXPECT_TRUE(panel(dumps[3])) << "the countdown is over and the panel waits for the person";
    EXPECT_FALSE(panel(dumps[4]));
    Json drone3;
    for (auto& e : dumps[4]["components"]["ItemShop"])
        if (e["object"] == "HUD/Shop/Drones/Drone3") drone3 = e;
    EXPECT_EQ(drone3["allVideoNow"], 1) << "the video watched to its end counts";
    EXPECT_EQ(dumps[4]["profile"]["DronePlayer"], 3);
    std::ifstream ads(dir / "data" / "ads.jsonl");
    int userCloses = 0, rewards = 0;
    for (std::string line; std::getline(ads, line);) {
        auto r = Json::parse(line);
        userCloses += r["event"] == "close" && r.value("by", "") == "user";
        rewards += r["event"] == "reward";
    }
    EXPECT_EQ(userCloses, 2);
    EXPECT_EQ(rewards, 1);
}

} // namespace
