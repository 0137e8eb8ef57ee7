// Service faults: no fill, long latencies and failures at each stage of every stand-in, while the bot
// plays chapter 1 through its popups, offers, videos and lose panel. The game is never stuck (the bot
// would stop with status 1), never crashes, and the sanitizers see no callback reach a component
// that is gone.
#include <gtest/gtest.h>

#include <vector>

#include "tests/fault/FaultRun.h"

namespace {
using namespace fault;

struct Case {
    const char* name;
    const char* ads;
    bool shortMode; // also in the short run of scripts/test
};

const Case kCases[] = {
    {"no fill", "fill=0", false},
    {"rewarded videos fail to show", "reward=fail", true},
    {"rewarded videos close before the reward", "reward=close", false},
    {"slow loads", "latency=6", false},
    {"long videos", "duration=20", false},
    {"interstitials fail", "interstitial=fail", false},
    {"app-open ads: no fill, then failing to open", "appopen.fill=0,appopen.show=fail", false},
    {"app-open ads slow", "appopen.latency=8,appopen.duration=9", false},
    {"consent form errors", "consent.form=required,consent.outcome=error,consent.update=error", false},
    {"consent refused", "consent.form=required,consent.outcome=reject,consent.canrequest=false", false},
    {"every other service fails",
     "analytics.dependencies=missing,remoteconfig.outcome=failure,attribution.session=failure,social.init="
     "fail",
     false},
    {"everything at once",
     "fill=0.3,latency=3,reward=fail,interstitial=fail,appopen.show=fail,consent.form=required,"
     "consent.outcome=error,remoteconfig.outcome=throttled,attribution.session=failure,social.init=fail",
     false},
};
} // namespace

TEST(ServiceFaultTest, TheBotFinishesChapterOneUnderEveryFault) {
    bool all = std::getenv("FACILITY_SOAK_SERVICES") != nullptr;
    TempDir tmp("services");
    std::vector<const Case*> cases;
    for (const Case& c : kCases)
        if (all || c.shortMode) cases.push_back(&c);
    int failures = 0;
    for (size_t first = 0; first < cases.size(); first += 4) {
        std::vector<std::pair<const Case*, Child>> running;
        for (size_t i = first; i < std::min(cases.size(), first + 4); ++i) {
            fs::path dir = tmp.path / std::to_string(i);
            fs::create_directories(dir);
            running.push_back(
                {cases[i], Start(Game() + " --headless --autoplay --seed " + std::to_string(i + 1) +
                                     " --ads " + cases[i]->ads + " --data-dir " + (dir / "data").string() +
                                     " --content " + Content(),
                                 dir / "out.txt")});
        }
        for (auto& [c, child] : running) {
            SCOPED_TRACE(c->name);
            bool finished = Wait(child, 600);
            std::string out = child.Output();
            bool ok = finished && child.Code() == 0 && out.find("chapter 1 done") != std::string::npos &&
                      out.find("AddressSanitizer") == std::string::npos &&
                      out.find("runtime error:") == std::string::npos;
            EXPECT_TRUE(ok) << out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
            failures += ok ? 0 : 1;
        }
    }
    Figure("service-faults", double(cases.size()), failures);
}
