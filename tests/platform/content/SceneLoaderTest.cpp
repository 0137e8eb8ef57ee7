// Loading scenes by name: background loads built over frames and held until released, the swap at
// the end of the frame, kept objects, and loads that cannot happen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/content/Declaration.h"
#include "platform/content/SceneLoader.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Tween.h"
#include "platform/runtime/World.h"

using namespace eng;

namespace {
// Follows scenes through loading, holding, release and swap by letting LoaderProbe components
// write their hooks into one shared list. Order is checked against that list, while two counters
// show whether sequences and delayed calls outlive their component. The fixture loads Boot and
// runs one frame, then empties the list, so a test sees only what it causes itself. A background
// load advances as the world ticks and swaps in at the end of a frame, once it is both built and
// released. These globals outlive a test and have to be reset before the next.
std::vector<std::string> gCalls;
int gSequencesAlive = 0;
int gLateCalls = 0;

// Records its hooks; a kept one moves its object to the kept scene at creation, as the profile does;
// a busy one starts a long sequence, a tween and a delayed call when first activated.
class LoaderProbe : public Component {
    FACILITY_DECLARE(LoaderProbe)
  public:
    std::string id;
    bool keep = false;
    bool busy = false;
    Ref<SceneObject> target;

    // The call is recorded before the move, and the move happens during creation, so the object is
    // already out of its scene when a later swap removes that scene.
    void OnCreate() override {
        gCalls.push_back(id + ".create");
        if (keep) GetWorld().KeepAcrossLoads(Object());
    }
    void OnActivate() override { gCalls.push_back(id + ".activate"); }
    void OnFirstActivate() override {
        gCalls.push_back(id + ".first");
        if (!busy) return;
        // All three last far longer than the tests need to reach a swap, so they are still pending
        // when their component is destroyed.
        StartSequence(Wait());
        TweenMove(GetTransform(), vec3(0, 10, 0), 100);
        ScheduleCall(50, [] { ++gLateCalls; });
    }
    void OnFrame() override { gCalls.push_back(id + ".frame"); }
    void OnDestroy() override { gCalls.push_back(id + ".destroy"); }

  private:
    // Ties the counter to an object's lifetime, so it goes down however the sequence ends.
    struct Alive {
        Alive() { ++gSequencesAlive; }
        ~Alive() { --gSequencesAlive; }
    };
    Sequence Wait() {
        // As a local of a coroutine this lives in the coroutine's frame. It is destroyed when the
        // sequence finishes or when the frame is destroyed while still waiting, and the second is
        // what the swap test counts.
        Alive alive;
        co_await WaitSeconds(100);
    }
};
} // namespace

FACILITY_REGISTER(LoaderProbe, Component) {
    d.Field("id", &LoaderProbe::id);
    d.Field("keep", &LoaderProbe::keep);
    d.Field("busy", &LoaderProbe::busy);
    d.Field("target", &LoaderProbe::target);
}

namespace {
struct SceneLoaderTest : ::testing::Test {
    World world;
    AssetCache assets{FACILITY_SOURCE_DIR "/tests/platform/content/fixtures"};
    SceneLoader loader{world, assets};

    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearRecent();
        gSequencesAlive = 0;
        gLateCalls = 0;
        // A failed load here ends SetUp and the test body is not run, so the tests may rely on
        // Boot being current.
        ASSERT_TRUE(loader.LoadNow("Boot"));
        world.Tick();
        // Cleared last, so the create, activate and first calls of Boot's own objects are not
        // counted in the tests.
        gCalls.clear();
    }
    void TearDown() override { Log::SetEcho(true); }
    int CallCount(const std::string& call) const {
        return static_cast<int>(std::count(gCalls.begin(), gCalls.end(), call));
    }
    // Null stands for both a missing object and one without a LoaderProbe.
    LoaderProbe* Probe(const char* path) {
        SceneObject* o = world.FindByPath(path);
        return o ? o->GetComponent<LoaderProbe>() : nullptr;
    }
};
} // namespace

TEST_F(SceneLoaderTest, BackgroundLoadBuildsABudgetOfObjectsPerFrameThenWaitsForRelease) {
    loader.SetObjectsPerFrame(2);
    auto load = loader.LoadAsync("Second");
    EXPECT_EQ(load->GetState(), SceneLoad::State::Loading);
    EXPECT_EQ(load->Progress(), 0);

    // Second has 5 objects: one frame reads and plans, three build 2 + 2 + 1, and the last one binds.
    std::vector<float> progress;
    for (int i = 0; i < 4; ++i) {
        world.Tick();
        progress.push_back(load->Progress());
    }
    // Progress counts six steps, five objects and the binding: 0 after planning, then 2/6 and 4/6.
    // The last frame builds the fifth object and binds, two steps at once, which gives 1.
    EXPECT_EQ(progress, (std::vector<float>{0, 2 / 6.0f, 4 / 6.0f, 1}));
    EXPECT_TRUE(load->IsReady());

    world.RunFor(2);
    EXPECT_TRUE(load->IsReady()) << "held until released";
    EXPECT_EQ(loader.CurrentName(), "Boot");
    EXPECT_EQ(world.FindByPath("A"), nullptr) << "a held scene is not visible";
    EXPECT_EQ(CallCount("a.create"), 0);

    load->AllowActivation();
    EXPECT_TRUE(load->IsReady()) << "the swap waits for the end of the frame";
    // The held frames above have filled the list with frame calls of the old scene; only the
    // swap's own frame is to be compared.
    gCalls.clear();
    world.Tick();
    EXPECT_TRUE(load->IsDone());
    EXPECT_EQ(loader.CurrentName(), "Second");
    // The old scene goes, then the new one is created and activated, parents first; first
    // activations wait for the next frame; the inactive object gets nothing.
    std::vector<std::string> swap = {"profile.frame", "splash.frame", "splash.destroy",
                                     "a.create",      "a.activate",   "b.create",
                                     "b.activate",    "c.create",     "c.activate"};
    // The old scene still gets its full frame before it is destroyed, and the kept profile is not
    // destroyed with it.
    EXPECT_EQ(gCalls, swap);
    gCalls.clear();
    world.Tick();
    std::vector<std::string> next = {"a.first", "b.first", "c.first", "profile.frame",
                                     "a.frame", "b.frame", "c.frame"};
    // First activations all come before the frame calls, and the kept profile runs ahead of the
    // scene's own objects.
    EXPECT_EQ(gCalls, next);
    EXPECT_EQ(Probe("A")->target.Get(), world.FindByPath("Profile/Settings"));
    EXPECT_EQ(Probe("B")->target.Get(), world.FindByPath("B/C"));
}

TEST_F(SceneLoaderTest, ASecondReleaseOrAReleaseAfterActivationDoesNothing) {
    auto load = loader.LoadAsync("Second");
    load->AllowActivation();
    load->AllowActivation();
    world.RunFor(0.5f);
    EXPECT_TRUE(load->IsDone());
    EXPECT_EQ(CallCount("a.create"), 1);

    ASSERT_TRUE(loader.LoadNow("First"));
    // The handle is still held but its load is finished, so a late release must not bring Second
    // back over First.
    load->AllowActivation();
    world.RunFor(0.5f);
    EXPECT_EQ(loader.CurrentName(), "First");
    EXPECT_EQ(load->GetState(), SceneLoad::State::Activated);
    EXPECT_EQ(CallCount("a.create"), 1);
}

TEST_F(SceneLoaderTest, ReleasingBeforeTheSceneIsBuiltSwapsItInAsSoonAsItIs) {
    loader.SetObjectsPerFrame(1);
    auto load = loader.LoadAsync("Second");
    load->AllowActivation();
    int frames = 0;
    // The limit of 20 frames turns a load that never finishes into a failed count instead of an
    // endless loop.
    while (!load->IsDone() && frames < 20) {
        world.Tick();
        ++frames;
    }
    EXPECT_EQ(frames, 6) << "one frame to plan, five to build one object each; the swap ends the fifth";
}

TEST_F(SceneLoaderTest, SwapEndsTheOldScenesSequencesTweensAndCallsAndKeepsKeptObjects) {
    SceneObject* profile = world.FindByPath("Profile");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetScene(), &world.KeptScene());
    ASSERT_TRUE(loader.LoadNow("First"));
    // Busy probes start their work at first activation, which comes in the frame after the swap,
    // so nothing would be running without this Tick.
    world.Tick();
    EXPECT_EQ(gSequencesAlive, 2);
    EXPECT_EQ(world.GetTweens().Count(), 2);
    EXPECT_EQ(Probe("HUD")->target.Get(), profile);

    auto load = loader.LoadAsync("Second");
    load->AllowActivation();
    world.RunFor(0.5f);
    ASSERT_TRUE(load->IsDone());
    EXPECT_EQ(gSequencesAlive, 0) << "the sequences' frames are destroyed with their components";
    EXPECT_EQ(world.GetTweens().Count(), 0);
    EXPECT_EQ(world.FindByPath("Level"), nullptr);
    // The delayed calls were due after 50 seconds, so 60 is long enough for one that survived to
    // be counted.
    world.RunFor(60);
    EXPECT_EQ(gLateCalls, 0) << "delayed calls of destroyed components never run";

    EXPECT_EQ(world.FindByPath("Profile"), profile);
    EXPECT_EQ(CallCount("profile.destroy"), 0);
    EXPECT_EQ(CallCount("profile.create"), 0);
    EXPECT_EQ(Probe("A")->target.Get(), profile->FindChild("Settings"));
}

TEST_F(SceneLoaderTest, ASceneNameWithNoFileChangesNothing) {
    ASSERT_TRUE(loader.LoadNow("First"));
    world.Tick();
    int objects = world.ObjectCount();
    SceneObject* level = world.FindByPath("Level");

    auto load = loader.LoadAsync("Game9");
    // No Tick is needed: a missing file fails the load inside LoadAsync itself.
    EXPECT_TRUE(load->Failed());
    ASSERT_EQ(load->Errors().size(), 1u);
    EXPECT_NE(load->Errors()[0].message.find("scenes/Game9.json"), std::string::npos);
    // Counted before LoadNow asks for the same name again below.
    EXPECT_EQ(Log::Count(LogLevel::Error, "scene \"Game9\" not loaded: there is no scene file"), 1);
    load->AllowActivation();
    EXPECT_FALSE(loader.LoadNow("Game9"));
    // Joined to the scene folder, this would lead back to a file that exists, so it has to be
    // refused as a name and not for a missing file.
    EXPECT_FALSE(loader.LoadNow("../scenes/First"));
    EXPECT_EQ(Log::Count(LogLevel::Error, "is not a scene name"), 1);

    world.RunFor(1);
    EXPECT_EQ(loader.PendingCount(), 0);
    EXPECT_EQ(loader.CurrentName(), "First");
    EXPECT_EQ(world.FindByPath("Level"), level);
    EXPECT_EQ(world.ObjectCount(), objects);
    EXPECT_EQ(gSequencesAlive, 2) << "the running scene goes on";
}

TEST_F(SceneLoaderTest, AHeldLoadNobodyHoldsIsDropped) {
    int objects = world.ObjectCount();
    auto load = loader.LoadAsync("Second");
    world.RunFor(0.2f);
    ASSERT_TRUE(load->IsReady());
    // Objects of a held scene count in the world even though paths do not find them, which makes
    // this number a way to see them removed.
    EXPECT_EQ(world.ObjectCount(), objects + 5);
    // The test's handle was the last one, and without it nobody could ever release the load.
    load.reset();
    world.Tick();
    world.Tick();
    EXPECT_EQ(loader.PendingCount(), 0);
    EXPECT_EQ(world.ObjectCount(), objects);
    EXPECT_EQ(CallCount("a.create"), 0);
}

TEST_F(SceneLoaderTest, LoadsRunSideBySideAndSwapInTheOrderTheyAreReleased) {
    auto first = loader.LoadAsync("First");
    auto second = loader.LoadAsync("Second");
    world.RunFor(0.2f);
    ASSERT_TRUE(first->IsReady() && second->IsReady());
    // Released against the order of the requests, so the swaps must follow the releases.
    second->AllowActivation();
    world.Tick();
    EXPECT_EQ(loader.CurrentName(), "Second");
    first->AllowActivation();
    world.Tick();
    EXPECT_EQ(loader.CurrentName(), "First");
    EXPECT_EQ(world.FindByPath("A"), nullptr);
}

TEST(SceneLoaderLifetimeTest, ALoaderGoneBeforeItsWorldLeavesNothingBehind) {
    gCalls.clear();
    World world;
    AssetCache assets{FACILITY_SOURCE_DIR "/tests/platform/content/fixtures"};
    int objects = world.ObjectCount();
    {
        // Locals are destroyed in reverse order, so at the end of this block both handles go first
        // and then the loader, with no frame in between for it to drop the held scene.
        SceneLoader loader(world, assets);
        EXPECT_EQ(SceneLoader::Of(world), &loader);
        auto held = loader.LoadAsync("Plain");
        // Echo is off only around the load that is meant to log an error. This test does not use
        // the fixture, so it must switch echo back on itself.
        Log::SetEcho(false);
        auto broken = loader.LoadAsync("BrokenPath");
        world.RunFor(0.2f);
        Log::SetEcho(true);
        EXPECT_TRUE(held->IsReady());
        EXPECT_TRUE(broken->Failed());
    }
    EXPECT_EQ(SceneLoader::Of(world), nullptr);
    // The built objects are removed at the end of a frame, so the world has to run on without its
    // loader before the count is compared.
    world.Tick();
    world.Tick();
    EXPECT_EQ(world.ObjectCount(), objects);
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "a.create"), 0);
}
