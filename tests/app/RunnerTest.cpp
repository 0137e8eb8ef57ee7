// The scripted runner's commands and errors, in process against a small fixture scene.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameHost.h"
#include "app/ScriptRunner.h"
#include "platform/content/Declaration.h"
#include "platform/media/InputState.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Camera.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Log.h"

using namespace eng;
namespace fs = std::filesystem;

// A component that exists for these tests: it records what reaches it, button presses through its
// registered operations and finger drags through OnDrag, so a test can run a script and then read
// the counts.
class RunnerProbe : public Component {
    FACILITY_DECLARE(RunnerProbe)
  public:
    int pings = 0;
    int level = 0;
    // The drag counters are left out of the registration below, so tests read them directly
    // through Probe() instead of from a dump.
    int drags = 0;
    vec2 dragged{0};
    void Ping() { ++pings; }
    void SetLevel(int l) { level = l; }
    void OnDrag(const DragEvent& e) override {
        ++drags;
        dragged += e.delta;
    }
};
// The quoted names are the ones scripts and dumps use, as in "press RunnerProbe.Ping" and the
// "pings" key, so renaming one breaks the script strings in the tests.
FACILITY_REGISTER(RunnerProbe, Component) {
    d.Field("pings", &RunnerProbe::pings);
    d.Field("level", &RunnerProbe::level);
    d.Op("Ping", &RunnerProbe::Ping);
    d.Op("SetLevel", &RunnerProbe::SetLevel);
}

namespace {
// Each test boots its own host on the fixture content and drives it through a runner whose dumps
// go to `out` and whose messages go to `err`. Both streams are declared before the runner, which
// holds pointers to them, and so outlive it.
struct RunnerTest : ::testing::Test {
    // The process id keeps test processes running side by side apart. Tests within one process
    // share the path, which is why both SetUp and TearDown delete it.
    fs::path data = fs::temp_directory_path() / ("facility-runner-" + std::to_string(::getpid()));
    std::unique_ptr<GameHost> host;
    std::ostringstream out, err;
    std::unique_ptr<ScriptRunner> runner;

    void SetUp() override {
        fs::remove_all(data);
        // The quit request belongs to the process, not to a host, so one left over from an earlier
        // test would still stand here.
        App::ClearQuit();
        HostOptions o;
        o.dataDir = data.string();
        o.contentDir = std::string(FACILITY_SOURCE_DIR) + "/tests/app/fixtures/content";
        host = std::make_unique<GameHost>(o);
        ASSERT_TRUE(host->Boot());
        runner = std::make_unique<ScriptRunner>(*host, &out, &err);
        host->Frame();
    }
    void TearDown() override {
        // The runner refers to the host and must go first. The host must be gone before its data
        // directory is deleted.
        runner.reset();
        host.reset();
        App::ClearQuit();
        fs::remove_all(data);
    }
    // Returns the runner's status: 0 when the script ran, 2 when a command was refused. "test.txt"
    // is only the name put in messages, and line numbers start at 1 again with each call.
    int Run(const std::string& script) {
        std::istringstream in(script);
        return runner->Run(in, "test.txt");
    }
    // The path must lead to an object that carries a probe; neither lookup is checked for null.
    RunnerProbe& Probe(const char* path) {
        return *host->World().FindByPath(path)->GetComponent<RunnerProbe>();
    }
    // What the player's look ray meets within 5 m.
    RaycastHit LookRayHit() {
        Camera* cam = host->World().FindWithTag("Player")->GetComponentInChildren<Camera>();
        return PhysicsWorld::Of(host->World())
            ->Raycast(cam->GetTransform().Position(), cam->GetTransform().Forward(), 5);
    }
    // Parses the last line written to `out`. Dropping the final newline lets rfind stop at the one
    // before the last dump. With a single dump rfind gives npos, and npos + 1 wraps to 0, so the
    // whole text is taken. At least one dump must have been written, since pop_back needs a
    // non-empty string.
    nlohmann::json LastDump() {
        std::string s = out.str();
        s.pop_back();
        return nlohmann::json::parse(s.substr(s.rfind('\n') + 1));
    }
};
} // namespace

TEST_F(RunnerTest, WaitAndFramesRunUnscaledTime) {
    double t0 = host->World().Time().unscaledTime;
    uint64_t f0 = host->World().Time().frame;
    double g0 = host->World().Time().time;
    host->World().SetTimeScale(0);
    ASSERT_EQ(Run("wait 0.5\nframes 10\n"), 0) << err.str();
    // Half a second at 60 frames a second is 30 frames, and 10 more make 40. Waiting on scaled
    // time would never end here, because the time scale is 0.
    EXPECT_EQ(host->World().Time().frame - f0, 40u);
    EXPECT_NEAR(host->World().Time().unscaledTime - t0, 40.0 / 60, 1e-6);
    EXPECT_EQ(host->World().Time().time, g0) << "game time stood still at time scale 0";
}

TEST_F(RunnerTest, PressCallsTheBoundOperationWithItsArgument) {
    ASSERT_EQ(Run("press RunnerProbe.Ping\npress RunnerProbe.Ping\npress RunnerProbe.SetLevel(3)\n"), 0)
        << err.str();
    EXPECT_EQ(Probe("Crate").pings, 2);
    EXPECT_EQ(Probe("Crate").level, 3);
}

TEST_F(RunnerTest, StickDragAndTapFeedTheInput) {
    ASSERT_EQ(Run("stick 0.5 -1\ndrag 10 -4 3\ntap\n"), 0) << err.str();
    EXPECT_EQ(host->Input().Joystick(), vec2(0.5f, -1));
    auto& crate = Probe("Crate");
    // The movement given to drag is per frame, not a total: three frames of (10, -4) arrive as
    // three events adding up to (30, -12).
    EXPECT_EQ(crate.drags, 3);
    EXPECT_EQ(crate.dragged, vec2(30, -12));
}

TEST_F(RunnerTest, AimPlacesThePlayerInReachLookingAtTheItem) {
    // The look ray rests only on colliders.
    host->World().FindByPath("Barrel")->AddComponent<BoxCollider>().size = vec3(0.6f);
    host->Frame();
    // The number counts from 0 over the active objects carrying the class, so 1 is the second of
    // them, Barrel.
    ASSERT_EQ(Run("aim RunnerProbe 1\n"), 0) << err.str();
    SceneObject* body = host->World().FindWithTag("Player");
    vec3 barrel = host->World().FindByPath("Barrel")->GetTransform().Position();
    EXPECT_LT(FlatDistance(body->GetTransform().Position(), barrel), 2.0f);
    Camera* cam = body->GetComponentInChildren<Camera>();
    vec3 toTarget = glm::normalize(barrel - cam->GetTransform().Position());
    // A dot product above 0.999 means the view is less than about 2.6 degrees off the barrel's
    // centre.
    EXPECT_GT(glm::dot(cam->GetTransform().Forward(), toTarget), 0.999f);
}

// With a wall between the player's side and the item, the aim goes round to a side from which the
// look ray meets the item, and never leaves the player inside the wall.
TEST_F(RunnerTest, AimGoesRoundAWallToASideWithAClearView) {
    World& w = host->World();
    SceneObject& barrel = *w.FindByPath("Barrel");
    barrel.AddComponent<BoxCollider>().size = vec3(0.6f);
    // The player stands at the origin, south-east of the barrel at (-3, 0.5, 2); the wall covers
    // that side of it, well within reach.
    SceneObject& wall = w.CreateObject("Wall", nullptr, w.CurrentScene());
    wall.GetTransform().SetPosition(vec3(-2.58f, 1.5f, 1.72f));
    // Turns the box's thin z axis along the line from the barrel to the player, so its 4 m width
    // stands across that line. Being 3 m high and centred at 1.5 m, it reaches from height 0 to 3
    // m.
    wall.GetTransform().SetRotation(LookRotation(vec3(1, 0, -0.67f)));
    wall.AddComponent<BoxCollider>().size = vec3(4, 3, 0.3f);
    host->Frame();
    ASSERT_EQ(Run("aim RunnerProbe 1\n"), 0) << err.str();
    SceneObject* body = w.FindWithTag("Player");
    RaycastHit hit = LookRayHit();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object, &barrel) << "the look ray met " << hit.object->Name();
    EXPECT_LT(FlatDistance(body->GetTransform().Position(), barrel.GetTransform().Position()), 2.0f);
    // The wall stands 0.27..0.57 m out from the barrel towards where the player was: the aim went round
    // to stand on the barrel's side of it.
    vec3 out = glm::normalize(vec3(1, 0, -0.67f));
    // `out` is the direction declared just above and hides the fixture's stream of that name. The
    // dot product measures only how far the player stands along it, so a step sideways does not
    // count.
    EXPECT_LT(glm::dot(body->GetTransform().Position() - barrel.GetTransform().Position(), out), 0.2f);
}

// Where no spot gives a look ray that rests on the object, aim ends the run with status 2 naming it
// and why, and leaves the player where they stood.
TEST_F(RunnerTest, AimThatCannotRestTheLookRayOnTheObjectFailsNamingIt) {
    World& w = host->World();
    SceneObject& barrel = *w.FindByPath("Barrel");
    // The cases share one world and nothing is removed between them, so the one without a collider
    // has to come first.
    struct Case {
        const char* what;
        bool collider;
        bool sealed;
        const char* says;
    } cases[] = {
        {"no collider", false, false, "Barrel has no collider, so the look ray can never rest on it"},
        {"sealed in a box", true, true, "no spot the player can stand at within reach"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.collider) barrel.AddComponent<BoxCollider>().size = vec3(0.4f);
        if (c.sealed) {
            // Six walls 0.1 m thick round the barrel, 0.5 m out: nothing sees in.
            for (int i = 0; i < 6; ++i) {
                SceneObject& wall = w.CreateObject("Seal" + std::to_string(i), nullptr, w.CurrentScene());
                vec3 n(0);
                // i / 2 picks the axis and i % 2 the side: i = 3 gives (0, 1, 0), the lid, 1.2 x
                // 0.1 x 1.2 m in size. The walls reach 0.6 m from the middle, past their
                // neighbours' outer faces at 0.55 m, so the corners have no gaps.
                n[i / 2] = i % 2 ? 1.0f : -1.0f;
                wall.GetTransform().SetPosition(barrel.GetTransform().Position() + n * 0.5f);
                vec3 size(1.2f);
                size[i / 2] = 0.1f;
                wall.AddComponent<BoxCollider>().size = size;
            }
        }
        host->Frame();
        // Taken after the frame, so that only what aim does to the player is measured.
        vec3 before = w.FindWithTag("Player")->GetTransform().Position();
        // Empties the text of the previous case, whose message could otherwise satisfy the
        // searches below.
        err.str("");
        EXPECT_EQ(Run("aim RunnerProbe 1\n"), 2);
        EXPECT_NE(err.str().find("test.txt:1: aim: RunnerProbe 1 (Barrel): "), std::string::npos)
            << err.str();
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        EXPECT_LT(glm::length(w.FindWithTag("Player")->GetTransform().Position() - before), 1e-4f);
    }
}

TEST_F(RunnerTest, AimStandsClearOfADeskTheItemSitsBackOn) {
    World& w = host->World();
    SceneObject& barrel = *w.FindByPath("Barrel");
    barrel.AddComponent<BoxCollider>().size = vec3(0.3f);
    // A deep desk round the barrel: at arm's length the body would stand inside it, be pushed out
    // and look past the barrel.
    vec3 at = barrel.GetTransform().Position();
    barrel.GetTransform().SetPosition(vec3(at.x, 1.0f, at.z));
    SceneObject& desk = w.CreateObject("Desk", nullptr, w.CurrentScene());
    desk.GetTransform().SetPosition(vec3(at.x, 0.45f, at.z));
    // The desk's top is at 0.45 + 0.4 = 0.85 m, exactly the underside of the 0.3 m barrel centred
    // at 1 m. Its edges lie 1.1 m from the barrel's centre.
    desk.AddComponent<BoxCollider>().size = vec3(2.2f, 0.8f, 2.2f);
    host->Frame();
    // The three extra frames give physics time to push the body out if aim had put it inside the
    // desk, which would spoil the view checked next.
    ASSERT_EQ(Run("aim RunnerProbe 1\nframes 3\n"), 0) << err.str();
    SceneObject* body = w.FindWithTag("Player");
    RaycastHit hit = LookRayHit();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object, &barrel) << "the look ray met " << hit.object->Name();
    EXPECT_GT(FlatDistance(body->GetTransform().Position(), barrel.GetTransform().Position()), 1.2f);
}

TEST_F(RunnerTest, GotoByPathAndByTag) {
    ASSERT_EQ(Run("goto Crate\n"), 0) << err.str();
    EXPECT_LT(glm::distance(host->World().FindWithTag("Player")->GetTransform().Position(), vec3(4, 1, 6)),
              0.1f);
    // A # directly before a name selects by tag, while a # followed by a space starts a comment,
    // as in the dump test below.
    ASSERT_EQ(Run("goto #BoxDie\n"), 0) << err.str();
    EXPECT_LT(FlatDistance(host->World().FindWithTag("Player")->GetTransform().Position(), vec3(10, 0, -5)),
              0.1f);
}

TEST_F(RunnerTest, DumpHasTheStableKeysAndClassFields) {
    ASSERT_EQ(
        Run("# a comment line\n\npress RunnerProbe.Ping  # and a trailing one\ndump\ndump RunnerProbe\n"), 0)
        << err.str();
    auto d = LastDump();
    for (const char* key : {"scene", "time", "frame", "timeScale", "visible", "player"})
        EXPECT_TRUE(d.contains(key)) << key;
    EXPECT_EQ(d["scene"], "Boot");
    bool sawPing = false;
    for (auto& b : d["visible"]["buttons"])
        sawPing |= b["op"] == "RunnerProbe.Ping";
    EXPECT_TRUE(sawPing);
    auto& probes = d["components"]["RunnerProbe"];
    // This counts one more than aim can reach, as aim skips inactive objects. A missing key would
    // yield a null value of size 0 and stop the test here, before probes[0] is read.
    ASSERT_EQ(probes.size(), 3u) << "inactive instances are listed too";
    EXPECT_EQ(probes[0]["pings"], 1);
}

TEST_F(RunnerTest, SetAdsAndQuit) {
    ASSERT_EQ(Run("set-ads fill=0,latency=2,reward=close\nquit\nwait 100\n"), 0) << err.str();
    EXPECT_TRUE(runner->Finished());
    // Had the wait run, unscaled time would have passed 100 s.
    EXPECT_LT(host->World().Time().unscaledTime, 50) << "nothing runs after quit";
}

TEST_F(RunnerTest, BadCommandsExitWithStatusTwoNamingTheLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    Case cases[] = {
        {"jump", "test.txt:1: unknown command \"jump\""},
        {"wait\n", "test.txt:1: wait: expected"},
        {"wait -1", "wait: expected"},
        {"frames 1.5", "frames: expected"},
        {"\n# fine\nstick 2 0", "test.txt:3: stick: expected"},
        {"drag 1", "drag: expected"},
        {"press RunnerProbe.Nope", "press: no visible, interactable button is bound to RunnerProbe.Nope"},
        {"press RunnerProbe.SetLevel(9)",
         "press: the button HUD/Covered for RunnerProbe.SetLevel(9) is covered by"},
        {"aim NoSuchClass", "aim: no component class \"NoSuchClass\""},
        {"aim RunnerProbe 2", "aim: no active object 2 carries RunnerProbe"},
        {"goto Nowhere/At/All", "goto: no object Nowhere/At/All"},
        {"goto #NoTag", "goto: no object #NoTag"},
        {"set-ads fill=2", "set-ads:"},
        {"set-ads colour=red", "set-ads:"},
        {"screenshot shot.png", "screenshot: needs a window"},
        {"dump Nope", "dump: no component class \"Nope\""},
        {"slide RunnerProbe.Ping", "slide: expected"},
        {"slide RunnerProbe.Ping high", "slide: expected"},
        {"slide RunnerProbe.Ping 0.5", "slide: no visible, interactable slider is bound to RunnerProbe.Ping"},
        {"quit now", "quit: expected"},
    };
    for (auto& c : cases) {
        err.str("");
        EXPECT_EQ(Run(c.script), 2) << c.script;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << c.script << " gave: " << err.str();
    }
    EXPECT_EQ(Probe("Crate").level, 0) << "the covered button was never clicked";
}

// The executable itself: --help, a script from standard input answered line by line, exit status.
TEST(FacilityBinary, HeadlessScriptFromStandardInput) {
    fs::path data = fs::temp_directory_path() / ("facility-bin-" + std::to_string(::getpid()));
    std::string content = std::string(FACILITY_SOURCE_DIR) + "/tests/app/fixtures/plain";
    std::string cmd = std::string(FACILITY_BINARY) + " --help > /dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);

    std::string script = (data.string() + ".txt");
    std::ofstream(script) << "frames 3\ndump\nbogus\n";
    // The shell opens the error file before the program starts, so it lies beside the data
    // directory, which need not exist yet. Keeping stderr apart leaves the dump as the first line
    // of stdout.
    cmd = std::string(FACILITY_BINARY) + " --headless --data-dir " + data.string() + " --content " + content +
          " --script - < " + script + " 2>" + data.string() + ".err";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[4096];
    // Reads until the program closes its output, so that it is never stuck on a full pipe while
    // pclose waits for it.
    while (size_t n = fread(buf, 1, sizeof buf, p))
        output.append(buf, n);
    int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    auto dump = nlohmann::json::parse(output.substr(0, output.find('\n')));
    EXPECT_EQ(dump["scene"], "Boot");
    // Exactly the three frames asked for have run: starting the executable adds none of its own to
    // the count.
    EXPECT_EQ(dump["frame"], 3);
    std::ifstream errs(data.string() + ".err");
    std::string e((std::istreambuf_iterator<char>(errs)), {});
    EXPECT_NE(e.find("stdin:3: unknown command \"bogus\""), std::string::npos) << e;
    EXPECT_TRUE(fs::exists(data / "facility.log"));
    fs::remove_all(data);
    fs::remove(script);
    fs::remove(data.string() + ".err");
}
