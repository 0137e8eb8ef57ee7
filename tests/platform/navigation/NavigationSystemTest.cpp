// The world's navigation: which colliders its mesh is built from, when it is rebuilt, and when it is
// read from the scene's cache instead.
#include "platform/navigation/NavigationSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/content/MeshRenderer.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/platform/navigation/NavSceneFixture.h"

namespace navtest {
namespace {
namespace fs = std::filesystem;

using NavigationSystemTest = NavSceneFixture;

// Walkable floor at `p` (within a few centimetres).
bool OnFloor(const NavMesh& mesh, const vec3& p) {
    return mesh.ClosestPoint(p, {0.05f, 0.3f, 0.05f}).has_value();
}

// A scene with the floor alone under a surface; `add` puts the case's objects in before it goes live.
void FloorScene(World& w, const std::string& name,
                const std::function<void(World&, SceneObject& level, Scene& scene)>& add) {
    std::unique_ptr<Scene> scene = w.NewScene(name);
    SceneObject& root = w.CreateObject("Level", nullptr, scene.get());
    root.AddComponent<NavMeshSurface>();
    NavSceneFixture::Box(w, "Floor", &root, {0, -0.1f, 0}, {20, 0.2f, 20});
    add(w, root, *scene);
    w.ActivateScene(std::move(scene));
}

TEST_F(NavigationSystemTest, TheMeshIsBuiltFromTheStaticSolidCollidersBelowASurface) {
    using Add = std::function<void(World&, SceneObject&, Scene&)>;
    // A 3 x 1 x 3 m crate on the floor at (5, 0.5, 5), in various guises.
    auto crate = [](World& w, SceneObject* parent, Scene* scene = nullptr) -> SceneObject& {
        return NavSceneFixture::Box(w, "Crate", parent, {5, 0.5f, 5}, {3, 1, 3}, scene);
    };
    struct Probe {
        vec3 at;
        bool walkable;
    };
    struct Case {
        const char* name;
        Add add;
        std::vector<Probe> probes;
    };
    const vec3 under(5, 0, 5), top(5, 1, 5);
    const Case cases[] = {
        {"a crate is walkable on top by default",
         [&](World& w, SceneObject& l, Scene&) { crate(w, &l); },
         {{under, false}, {top, true}, {{7, 0, 5}, true}}},
        {"an obstacle crate is walked round, never on",
         [&](World& w, SceneObject& l, Scene&) {
             crate(w, &l).AddComponent<NavMeshArea>().area = NavArea::Obstacle;
         },
         {{under, false}, {top, false}, {{7, 0, 5}, true}}},
        {"an area on a parent counts for its children",
         [&](World& w, SceneObject& l, Scene&) {
             SceneObject& door = w.CreateObject("Door", &l);
             door.AddComponent<NavMeshArea>().area = NavArea::None;
             crate(w, &door);
         },
         {{under, true}, {top, false}}},
        {"the nearest area decides",
         [&](World& w, SceneObject& l, Scene&) {
             SceneObject& props = w.CreateObject("Props", &l);
             props.AddComponent<NavMeshArea>().area = NavArea::None;
             crate(w, &props).AddComponent<NavMeshArea>().area = NavArea::Walkable;
         },
         {{under, false}, {top, true}}},
        {"a trigger is not there",
         [&](World& w, SceneObject& l, Scene&) {
             crate(w, &l).GetComponent<BoxCollider>()->isTrigger = true;
         },
         {{under, true}}},
        {"a disabled collider is not there",
         [&](World& w, SceneObject& l, Scene&) { crate(w, &l).GetComponent<BoxCollider>()->enabled = false; },
         {{under, true}}},
        {"an inactive one is not there",
         [&](World& w, SceneObject& l, Scene&) { crate(w, &l).SetActive(false); },
         {{under, true}}},
        {"a rigid body moves, so it is not there",
         [&](World& w, SceneObject& l, Scene&) { crate(w, &l).AddComponent<Rigidbody>().isKinematic = true; },
         {{under, true}}},
        {"a collider outside every surface is not there",
         [&](World& w, SceneObject&, Scene& s) { crate(w, nullptr, &s); },
         {{under, true}}},
        {"a character controller is not there",
         [&](World& w, SceneObject& l, Scene&) {
             SceneObject& body = w.CreateObject("Body", &l);
             body.GetTransform().SetPosition({5, 1, 5});
             body.AddComponent<CharacterController>();
         },
         {{under, true}}},
        {"a sphere",
         [&](World& w, SceneObject& l, Scene&) {
             SceneObject& o = w.CreateObject("Ball", &l);
             o.GetTransform().SetPosition({5, 0.5f, 5});
             o.AddComponent<SphereCollider>().radius = 1;
             o.AddComponent<NavMeshArea>();
         },
         {{under, false}, {{6.2f, 0, 5}, false}, {{7, 0, 5}, true}}},
        {"a capsule lying along x",
         [&](World& w, SceneObject& l, Scene&) {
             SceneObject& o = w.CreateObject("Log", &l);
             o.GetTransform().SetPosition({5, 0.5f, 5});
             auto& c = o.AddComponent<CapsuleCollider>();
             c.direction = CapsuleDirection::X;
             c.radius = 0.5f;
             c.height = 4;
             o.AddComponent<NavMeshArea>();
         },
         {{under, false}, {{6.6f, 0, 5}, false}, {{5, 0, 6.5f}, true}, {{7.8f, 0, 5}, true}}},
        {"a scaled greybox cylinder",
         [&](World& w, SceneObject& l, Scene&) {
             SceneObject& o = w.CreateObject("Pillar", &l);
             o.GetTransform().SetPosition({5, 1.5f, 5});
             o.GetTransform().SetLocalScale({2, 1.5f, 2}); // 2 m across, 3 m tall
             o.AddComponent<MeshRenderer>().mesh = MeshPrimitive::Cylinder;
             o.AddComponent<MeshCollider>();
             o.AddComponent<NavMeshArea>();
         },
         {{under, false}, {{6.2f, 0, 5}, false}, {{7, 0, 5}, true}}},
        {"a rotated box",
         [&](World& w, SceneObject& l, Scene&) {
             // 6 m long along x, then turned to lie along z.
             SceneObject& o = NavSceneFixture::Box(w, "Bench", &l, {5, 0.5f, 5}, {6, 1, 0.5f});
             o.GetTransform().SetEulerAngles({0, 90, 0});
             o.AddComponent<NavMeshArea>();
         },
         {{{5, 0, 7.5f}, false}, {{7.5f, 0, 5}, true}}},
        {"the surface's agent radius carves the mesh",
         [&](World& w, SceneObject& l, Scene&) {
             l.GetComponent<NavMeshSurface>()->agentRadius = 1.2f;
             crate(w, &l).AddComponent<NavMeshArea>();
         },
         {{{7, 0, 5}, false}, {{7.8f, 0, 5}, true}, {{9.2f, 0, 0}, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloorScene(world, "Level", c.add);
        world.Tick();
        ASSERT_TRUE(navigation.Mesh().IsReady()) << navigation.Mesh().LastError();
        for (const Probe& p : c.probes)
            EXPECT_EQ(OnFloor(navigation.Mesh(), p.at), p.walkable)
                << "at " << p.at.x << ", " << p.at.y << ", " << p.at.z;
    }
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0);
}

TEST_F(NavigationSystemTest, ASceneSwapRebuildsTheMeshUnderTheAgents) {
    Level(0);
    NavMeshAgent& agent = Agent({-5, 0, 0});
    world.KeepAcrossLoads(agent.Object());
    agent.SetDestination({5, 0, 0});
    world.Tick();
    const uint64_t first = navigation.Mesh().Revision();
    EXPECT_GT(agent.Motion().PathCorners().size(), 1u) << "round the wall";

    // The next level has its wall out of the way: the walk goes straight on the new mesh.
    Level(world, 8);
    world.Tick();
    EXPECT_GT(navigation.Mesh().Revision(), first);
    EXPECT_EQ(agent.Motion().PathCorners().size(), 1u);

    // A menu has no surface: no mesh, and the agent stands where it is.
    world.ActivateScene(world.NewScene("Menu"));
    world.Tick();
    EXPECT_FALSE(navigation.Mesh().IsReady());
    const vec3 stood = Pos(agent);
    Seconds(0.5f);
    EXPECT_EQ(Pos(agent), stood);
    EXPECT_EQ(agent.Velocity(), vec3(0));
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0) << "a scene without navigation is not an error";

    // Back in a level it walks on to its destination.
    Level(world, 8);
    Seconds(4.0f);
    EXPECT_LT(glm::distance(Pos(agent), vec3(5, 0, 0)), 0.15f);
}

TEST_F(NavigationSystemTest, ChangesToTheLevelRebuildIt) {
    SceneObject& level = Level(0);
    world.Tick();
    const uint64_t built = navigation.Mesh().Revision();
    Seconds(0.5f);
    EXPECT_EQ(navigation.Mesh().Revision(), built) << "nothing changed, nothing rebuilt";

    // Deactivating the level's surface drops its mesh at the next step; activating brings it back.
    level.SetActive(false);
    world.Tick();
    EXPECT_FALSE(navigation.Mesh().IsReady());
    level.SetActive(true);
    world.Tick();
    EXPECT_TRUE(navigation.Mesh().IsReady());

    // Geometry moved by code is taken on demand.
    const vec3 a(-5, 0, 0), b(5, 0, 0);
    EXPECT_GT(navigation.Mesh().FindPath(a, b).size(), 2u);
    level.FindChild("Wall")->GetTransform().SetPosition({8, 1.5f, 0});
    EXPECT_TRUE(navigation.Rebuild());
    EXPECT_EQ(navigation.Mesh().FindPath(a, b).size(), 2u);
    level.FindChild("Wall")->GetTransform().SetPosition({0, 1.5f, 0});
    navigation.MarkDirty();
    world.Tick();
    EXPECT_GT(navigation.Mesh().FindPath(a, b).size(), 2u);
}

TEST_F(NavigationSystemTest, ALevelThatCannotBeBuiltHasNoMeshAndSaysWhy) {
    using Add = std::function<void(World&, SceneObject&, Scene&)>;
    struct Case {
        const char* name;
        Add add;
        LogLevel level;
        std::string says;
        bool ready;
    };
    const Case cases[] = {
        {"a surface with nothing below it",
         [](World&, SceneObject& l, Scene&) {
             l.FindChild("Floor")->GetComponent<BoxCollider>()->enabled = false;
         },
         LogLevel::Error, "scene Broken has a NavMeshSurface at Level but no static solid collider below it",
         false},
        {"only obstacles",
         [](World&, SceneObject& l, Scene&) { l.AddComponent<NavMeshArea>().area = NavArea::Obstacle; },
         LogLevel::Error, "scene Broken (NavMeshSurface at Level) has no navigation mesh", false},
        {"two surfaces asking for other sizes",
         [](World& w, SceneObject&, Scene& s) {
             SceneObject& annex = w.CreateObject("Annex", nullptr, &s);
             annex.AddComponent<NavMeshSurface>().agentRadius = 0.8f;
             NavSceneFixture::Box(w, "Floor", &annex, {30, -0.1f, 0}, {10, 0.2f, 10});
         },
         LogLevel::Warning, "the NavMeshSurface at Annex asks for other agent sizes than the one at Level",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level(0);
        world.Tick();
        ASSERT_TRUE(navigation.Mesh().IsReady());
        Log::ClearRecent();
        FloorScene(world, "Broken", c.add);
        world.Tick();
        EXPECT_EQ(navigation.Mesh().IsReady(), c.ready) << "the last level's mesh never stays";
        EXPECT_EQ(Log::Count(c.level, c.says), 1);
    }
}

class NavigationCacheTest : public ScratchFolderTest {
  protected:
    // One start of the game with the level's wall at `wallX`: whether its mesh came from the cache.
    bool Start(float wallX, const std::string& scene = "Level") {
        World world;
        NavigationSystem navigation(world);
        navigation.SetCacheFolder(dir_);
        NavSceneFixture::Level(world, wallX, scene);
        world.Tick();
        EXPECT_TRUE(navigation.Mesh().IsReady());
        // Whatever its source, the mesh is this level's.
        EXPECT_EQ(navigation.Mesh().FindPath({-5, 0, 0}, {5, 0, 0}).size() > 2, wallX == 0);
        const bool cached = navigation.Mesh().LoadedFromCache();
        world.DestroyAll();
        return cached;
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(NavigationCacheTest, AnUnchangedLevelLoadsItsCacheAndAChangedOneIsRebuilt) {
    struct Run {
        float wallX;
        bool fromCache;
        size_t files; // one per state of the level seen so far
    };
    const Run runs[] = {{0, false, 1}, {0, true, 1}, {0, true, 1}, {8, false, 2}, {8, true, 2}, {0, true, 2}};
    std::vector<std::vector<std::string>> seen;
    for (size_t i = 0; i < std::size(runs); ++i) {
        SCOPED_TRACE(testing::Message() << "start " << i + 1 << ", wall at x = " << runs[i].wallX);
        EXPECT_EQ(Start(runs[i].wallX), runs[i].fromCache);
        // Named after the scene and what its mesh was built from.
        const auto files = Files();
        ASSERT_EQ(files.size(), runs[i].files);
        for (const std::string& f : files) {
            EXPECT_EQ(f.rfind("Level-", 0), 0u) << f;
            EXPECT_EQ(fs::path(f).extension(), ".navcache");
        }
        seen.push_back(files);
    }
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_NE(seen[2], seen[3]) << "other geometry, another key";
    EXPECT_EQ(seen[3], seen[5]);
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0);
}

TEST_F(NavigationCacheTest, EachStateOfALevelKeepsItsCacheUpToTheFewMostRecentlyUsed) {
    // A level whose geometry switches between two states within one play, as a bridge switched on and
    // off does: after the first time round, every switch reads its state's cache.
    {
        World world;
        NavigationSystem navigation(world);
        navigation.SetCacheFolder(dir_);
        NavSceneFixture::Level(world, 0);
        SceneObject& bridge = NavSceneFixture::Box(world, "Bridge", nullptr, {14, -0.1f, 0}, {8, 0.2f, 4});
        bridge.AddComponent<NavMeshSurface>();
        bridge.SetActive(false);
        int builds = 0;
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(testing::Message() << "switch " << i);
            bridge.SetActive(i % 2 == 1);
            world.Tick();
            ASSERT_TRUE(navigation.Mesh().IsReady());
            EXPECT_EQ(navigation.Mesh().ClosestPoint({16, 0, 0}, {0.1f, 0.3f, 0.1f}).has_value(), i % 2 == 1);
            if (!navigation.Mesh().LoadedFromCache()) ++builds;
            EXPECT_EQ(navigation.Mesh().LoadedFromCache(), i >= 2);
            // The first switch builds only the two tiles of the level's four that the bridge meets.
            if (i == 1) {
                EXPECT_EQ(navigation.Mesh().TileCount(), 4);
                EXPECT_EQ(navigation.Mesh().TilesBuilt(), 2);
            }
        }
        EXPECT_EQ(builds, 2);
        EXPECT_EQ(Files().size(), 2u);
        world.DestroyAll();
    }
    // Six more states: the scene keeps the four most recently used, and a cache read counts as a use.
    const float walls[] = {8, 9, -8, -9};
    for (float x : walls)
        EXPECT_FALSE(Start(x));
    EXPECT_EQ(Files().size(), 4u);
    EXPECT_TRUE(Start(8)) << "read back, so the most recent";
    EXPECT_FALSE(Start(0)) << "the oldest state's cache is gone";
    EXPECT_TRUE(Start(8));
    EXPECT_FALSE(Start(9)) << "the least recently used went when the wall at 0 came back";
    EXPECT_EQ(Files().size(), 4u);
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0);
}

TEST_F(NavigationCacheTest, TheCacheFileIsKeyedAndStaysInsideItsFolder) {
    World world;
    NavigationSystem navigation(world);
    EXPECT_TRUE(navigation.CacheFile(1).empty()) << "caching is off until a folder is given";
    navigation.SetCacheFolder(dir_);
    EXPECT_TRUE(navigation.CacheFile(1).empty()) << "no scene yet";
    world.ActivateScene(world.NewScene("Level"));
    EXPECT_EQ(navigation.CacheFile(0xabc), dir_ / "Level-0000000000000abc.navcache");
    EXPECT_NE(navigation.CacheFile(1), navigation.CacheFile(2));
    // A name that could reach out of the folder gets no cache.
    for (const char* name : {"../Level", "a/b", ".hidden", ""}) {
        SCOPED_TRACE(name);
        world.ActivateScene(world.NewScene(name));
        EXPECT_TRUE(navigation.CacheFile(1).empty());
    }
    // An empty folder turns caching off again.
    world.ActivateScene(world.NewScene("Level"));
    navigation.SetCacheFolder({});
    EXPECT_TRUE(navigation.CacheFile(1).empty());
    world.DestroyAll();
}

TEST_F(NavigationCacheTest, ASceneBuiltInCodeIsCachedToo) {
    // The key says what the mesh was built from, so no scene file is needed to tell it is current.
    EXPECT_FALSE(Start(0, "Sandbox"));
    EXPECT_TRUE(Start(0, "Sandbox"));
}

} // namespace
} // namespace navtest
