// Lifecycle order of the component hooks, the rules every game component relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/World.h"

using namespace eng;

namespace {
// Drives a World frame by frame and compares the order of component hooks with what each scenario
// expects. Probe appends its id and the hook's name to this shared log, which the fixture clears
// before each test and several tests clear again to drop the calls made during set-up. Objects are
// built in a scene that is not live, where no hooks run; ActivateScene then hands that scene to
// the world and Tick advances the frames.
std::vector<std::string> gCalls;

struct Probe : Component {
    std::string id;
    explicit Probe(std::string i) : id(std::move(i)) {}
    void OnCreate() override { gCalls.push_back(id + ".create"); }
    void OnActivate() override { gCalls.push_back(id + ".activate"); }
    void OnFirstActivate() override { gCalls.push_back(id + ".first"); }
    void OnFrame() override { gCalls.push_back(id + ".frame"); }
    void OnDeactivate() override { gCalls.push_back(id + ".deactivate"); }
    void OnDestroy() override { gCalls.push_back(id + ".destroy"); }
};

// A service that sets its shared instance at creation, read by others at first activation.
struct Service : Component {
    static Service* ins;
    void OnCreate() override { ins = this; }
    void OnDestroy() override {
        // Only the component that set the shared pointer clears it, so an older service destroyed
        // late cannot wipe out the pointer of its successor.
        if (ins == this) ins = nullptr;
    }
};
Service* Service::ins = nullptr;

struct Reader : Component {
    bool sawService = false;
    void OnFirstActivate() override { sawService = Service::ins != nullptr; }
};

struct LifecycleTest : ::testing::Test {
    World world;
    void SetUp() override { gCalls.clear(); }
    // Initialised from world, so it must be declared after it. Members are destroyed in reverse,
    // which also releases a scene that was never activated before the world goes.
    std::unique_ptr<Scene> scene = world.NewScene("Test");
    // Gives a root the fixture's scene, while a child gets its parent and a null scene. Once a
    // test has moved scene into ActivateScene, scene.get() is null, so roots made after that no
    // longer go into that scene.
    SceneObject& Make(const std::string& name, SceneObject* parent = nullptr) {
        return world.CreateObject(name, parent, parent ? nullptr : scene.get());
    }
};
} // namespace

TEST_F(LifecycleTest, LoadedSceneCreatesEverythingBeforeAnyFirstActivation) {
    auto& a = Make("A");
    auto& b = Make("B", &a);
    auto& c = Make("C");
    a.AddComponent<Probe>("a");
    b.AddComponent<Probe>("b");
    c.AddComponent<Probe>("c");
    EXPECT_TRUE(gCalls.empty()) << "a scene that is not live runs no hooks";
    world.ActivateScene(std::move(scene));
    world.Tick();
    // Creation and activation run as a pair for each object, with child B directly after its
    // parent A and before C. A full pass of first activations follows, and then a full pass of
    // frame hooks.
    std::vector<std::string> expected = {"a.create", "a.activate", "b.create", "b.activate",
                                         "c.create", "c.activate", "a.first",  "b.first",
                                         "c.first",  "a.frame",    "b.frame",  "c.frame"};
    EXPECT_EQ(gCalls, expected);
}

TEST_F(LifecycleTest, SharedInstanceSetAtCreationIsVisibleToEveryFirstActivation) {
    // The reader comes first in scene order, so only the creation-before-first-activation rule saves it.
    auto& r = Make("Reader");
    auto& reader = r.AddComponent<Reader>();
    Make("Service").AddComponent<Service>();
    world.ActivateScene(std::move(scene));
    world.Tick();
    EXPECT_TRUE(reader.sawService);
    world.UnloadCurrentScene();
    // No Tick comes after the unload, so OnDestroy must already have run inside UnloadCurrentScene
    // for the pointer to be null here.
    EXPECT_EQ(Service::ins, nullptr);
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedOnlyWhenFirstActivated) {
    auto& o = Make("Popup");
    o.AddComponent<Probe>("p");
    o.SetActive(false);
    world.ActivateScene(std::move(scene));
    world.Tick();
    world.Tick();
    EXPECT_TRUE(gCalls.empty());
    o.SetActive(true);
    // SetActive runs creation and activation before it returns; the first activation and the frame
    // hook wait for the next Tick.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p.create", "p.activate"}));
    world.Tick();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p.create", "p.activate", "p.first", "p.frame"}));
}

TEST_F(LifecycleTest, ActivationHooksFireOnlyOnChangesOfActiveInHierarchy) {
    auto& parent = Make("Parent");
    auto& child = Make("Child", &parent);
    child.AddComponent<Probe>("c");
    world.ActivateScene(std::move(scene));
    world.Tick();
    gCalls.clear();

    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> calls;
    };
    std::vector<Case> cases = {
        {"same value fires nothing", [&] { child.SetActive(true); }, {}},
        {"parent off deactivates child", [&] { parent.SetActive(false); }, {"c.deactivate"}},
        {"child off under inactive parent fires nothing", [&] { child.SetActive(false); }, {}},
        {"parent on while child off fires nothing", [&] { parent.SetActive(true); }, {}},
        {"child on again activates, no second creation", [&] { child.SetActive(true); }, {"c.activate"}},
    };
    // The cases share the same two objects and run in order, so each starts from the state the
    // last one left. After the third both objects are off, which is why switching on the parent
    // alone fires nothing and the fifth case needs only the child. Reordering the table changes
    // the expected calls.
    for (auto& c : cases) {
        gCalls.clear();
        c.act();
        EXPECT_EQ(gCalls, c.calls) << c.what;
    }
}

TEST_F(LifecycleTest, InactiveObjectGetsNoFrames) {
    auto& o = Make("O");
    o.AddComponent<Probe>("o");
    world.ActivateScene(std::move(scene));
    world.Tick();
    o.SetActive(false);
    gCalls.clear();
    world.Tick();
    world.Tick();
    EXPECT_TRUE(gCalls.empty());
}

// The per-frame list drops switched-off and destroyed components at the end of the frame, and only
// then; one switched back on within the frame stays listed once.
TEST_F(LifecycleTest, FrameListFollowsSwitchesAndDestruction) {
    auto& a = Make("A");
    auto& b = Make("B");
    auto& c = Make("C");
    for (auto* o : {&a, &b, &c})
        o->AddComponent<Probe>(o->Name());
    world.ActivateScene(std::move(scene));
    world.Tick();
    EXPECT_EQ(world.FrameComponentCount(), 3);
    world.Tick();
    EXPECT_EQ(world.FrameComponentCount(), 3) << "a frame that switches nothing off keeps the list";
    a.SetActive(false);
    EXPECT_EQ(world.FrameComponentCount(), 3);
    world.Tick();
    EXPECT_EQ(world.FrameComponentCount(), 2);
    // Off and on again between two ticks must neither drop B nor list it twice, so the count stays
    // at 2, for B and C.
    b.SetActive(false);
    b.SetActive(true);
    world.Tick();
    EXPECT_EQ(world.FrameComponentCount(), 2);
    world.Destroy(c);
    world.Tick();
    EXPECT_EQ(world.FrameComponentCount(), 1);
    // C is gone by now, so A's return brings the count from 1 back to 2.
    a.SetActive(true);
    world.Tick();
    EXPECT_EQ(world.FrameComponentCount(), 2);
    gCalls.clear();
    world.Tick();
    // A runs ahead of B although it rejoined the list later, so the frame order is not the order
    // of joining.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A.frame", "B.frame"}));
}

// The order differs by phase: deactivation goes from parent to child, while destruction goes from
// child to parent, so a child's OnDestroy has run before its parent's.
TEST_F(LifecycleTest, DestroyAtEndOfFrameDeactivatesThenDestroysChildrenToo) {
    auto& p = Make("P");
    auto& c = Make("C", &p);
    p.AddComponent<Probe>("p");
    c.AddComponent<Probe>("c");
    world.ActivateScene(std::move(scene));
    world.Tick();
    // These references turn false when their objects go, so the test can still ask about them
    // after the Tick, when p and c must no longer be used.
    Ref<SceneObject> pr(&p), cr(&c);
    gCalls.clear();
    world.Destroy(p);
    EXPECT_TRUE(pr) << "destruction waits for the end of the frame";
    world.Tick();
    EXPECT_FALSE(pr);
    EXPECT_FALSE(cr);
    // The destroyed object's frame hook still ran in its last frame.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p.frame", "c.frame", "p.deactivate", "c.deactivate",
                                                "c.destroy", "p.destroy"}));
}

TEST_F(LifecycleTest, SceneSwapKeepsKeptObjects) {
    auto& keep = Make("Profile");
    keep.AddComponent<Probe>("k");
    Make("Level").AddComponent<Probe>("l");
    world.ActivateScene(std::move(scene));
    // Profile was made in the first scene, so without this call the swap would take it down
    // together with Level.
    world.KeepAcrossLoads(keep);
    world.Tick();
    gCalls.clear();
    auto next = world.NewScene("Next");
    world.CreateObject("Other", nullptr, next.get()).AddComponent<Probe>("o");
    world.ActivateScene(std::move(next));
    world.Tick();
    // The old scene is torn down in full before anything in the new one is created. The kept probe
    // logs neither a deactivation nor a second creation, only its next frame.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"l.deactivate", "l.destroy", "o.create", "o.activate",
                                                "o.first", "k.frame", "o.frame"}));
    EXPECT_NE(world.FindByPath("Profile"), nullptr);
    EXPECT_EQ(world.FindByPath("Level"), nullptr);
}
