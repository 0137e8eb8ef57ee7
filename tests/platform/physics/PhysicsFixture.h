#pragma once
// A fresh world with a physics world, helpers that build greybox scenes in code, and a component
// that writes down every physics event its object receives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace physics_test {

using namespace eng;

using Events = std::vector<std::string>;

// Writes "enter Other", "exit Other", "hit Other" for the events of its object, into a log that
// outlives it (so a test can read what a destroyed object received).
struct Recorder : Component {
    std::shared_ptr<Events> log = std::make_shared<Events>();
    void OnTriggerEnter(Collider& other) override { log->push_back("enter " + other.Object().Name()); }
    void OnTriggerExit(Collider& other) override { log->push_back("exit " + other.Object().Name()); }
    void OnCollisionEnter(Collider& other) override { log->push_back("hit " + other.Object().Name()); }
};

struct PhysicsFixture : ::testing::Test {
    World world;
    PhysicsWorld physics{world};

    SceneObject& Make(const std::string& name, const vec3& position, SceneObject* parent = nullptr) {
        SceneObject& o = world.CreateObject(name, parent);
        o.GetTransform().SetPosition(position);
        return o;
    }
    // A box collider of `size` centred at `position`.
    SceneObject& Box(const std::string& name, const vec3& position, const vec3& size, bool trigger = false,
                     int layer = 0) {
        SceneObject& o = Make(name, position);
        o.SetLayer(layer);
        auto& b = o.AddComponent<BoxCollider>();
        b.size = size;
        b.isTrigger = trigger;
        return o;
    }
    // Level ground whose top is at y = 0, 40 m square around the origin.
    SceneObject& Ground() { return Box("Ground", vec3(0, -0.5f, 0), vec3(40, 1, 40)); }
    std::shared_ptr<Events> Record(SceneObject& o) { return o.AddComponent<Recorder>().log; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Tick();
    }
    float Dt() const { return world.Time().step; }
};

} // namespace physics_test
