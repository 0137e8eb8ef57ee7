#pragma once
// A fresh world with physics and navigation, and the navigation test level built from colliders in
// code: a 20 x 20 m floor (top at y = 0) centred on the origin under a NavMeshSurface, and a 1 m thick,
// 3 m high, 12 m long wall obstacle along z (x -0.5..0.5 around `wallX`, z -6..6).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshArea.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "tests/platform/navigation/NavSuites.h"
#include "tests/platform/navigation/NavTestLevel.h"

namespace navtest {

using namespace eng;

constexpr float kDt = 1.0f / 60.0f;

struct NavSceneFixture : QuietTest {
    World world;
    PhysicsWorld physics{world};
    NavigationSystem navigation{world};

    void SetUp() override {
        QuietTest::SetUp();
        // Code-built scenes have no file, so nothing is cached unless a test says where.
        navigation.SetCacheFolder({});
    }

    // A box collider of `size` centred at `position`, below `parent` (a root of the current scene when
    // null, or of `scene` when given).
    static SceneObject& Box(World& w, const std::string& name, SceneObject* parent, const vec3& position,
                            const vec3& size, Scene* scene = nullptr) {
        SceneObject& o = w.CreateObject(name, parent, scene);
        o.GetTransform().SetPosition(position);
        o.AddComponent<BoxCollider>().size = size;
        return o;
    }
    // The test level as a scene named `name`, made current; returns its root.
    static SceneObject& Level(World& w, float wallX = 0, const std::string& name = "Level") {
        std::unique_ptr<Scene> scene = w.NewScene(name);
        SceneObject& root = w.CreateObject("Level", nullptr, scene.get());
        root.AddComponent<NavMeshSurface>();
        Box(w, "Floor", &root, {0, -0.1f, 0}, {20, 0.2f, 20});
        Box(w, "Wall", &root, {wallX, 1.5f, 0}, {2 * kWallHalfX, 3, 2 * kWallHalfZ})
            .AddComponent<NavMeshArea>()
            .area = NavArea::Obstacle;
        w.ActivateScene(std::move(scene));
        return *w.FindByPath("Level");
    }
    SceneObject& Level(float wallX = 0) { return Level(world, wallX); }

    // An object with an agent at `position`, outside the level (in the current scene).
    NavMeshAgent& Agent(const vec3& position, const std::string& name = "Creature") {
        SceneObject& o = world.CreateObject(name);
        o.GetTransform().SetPosition(position);
        return o.AddComponent<NavMeshAgent>();
    }
    static vec3 Pos(const Component& c) { return c.GetTransform().Position(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Tick();
    }
    void Seconds(float s) { Frames(int(s / kDt + 0.5f)); }
};

} // namespace navtest
