// Physics costs a frame of the game pays: the look ray (and a thousand of them, to measure the
// query itself) in a furnished room, and a chapter-like frame of the peer scene: 200 trigger
// volumes, 50 rigid bodies, the player walking its loop under gravity, and 100 rays a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Camera.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/World.h"

using namespace eng;

namespace {

SceneObject& AddBox(World& w, const char* name, const vec3& centre, const vec3& size, int layer = 0,
                    bool trigger = false) {
    SceneObject& o = w.CreateObject(name);
    o.GetTransform().SetPosition(centre);
    o.SetLayer(layer);
    auto& b = o.AddComponent<BoxCollider>();
    b.size = size;
    b.isTrigger = trigger;
    return o;
}

// The peer scene's portable generator: 31-bit LCG, value in [0, 1).
struct Lcg {
    uint32_t state;
    float Next() {
        state = static_cast<uint32_t>((uint64_t(state) * 1103515245u + 12345u) % 2147483648u);
        return float(state / 2147483648.0);
    }
    // A point in one of the six 10 m rooms, `margin` from its walls.
    vec3 InRoom(float margin) {
        int room = static_cast<int>(Next() * 6);
        vec3 origin(10.0f * (room % 3), 0, 10.0f * (room / 3));
        float x = origin.x + margin + Next() * (10 - 2 * margin);
        float z = origin.z + margin + Next() * (10 - 2 * margin);
        return vec3(x, 0, z);
    }
};

// ------------------------------------------------------------------------------------- look rays

// A 10 x 10 m room with furniture, usable items on the action layer, a few volumes and the player.
struct Room {
    World world;
    PhysicsWorld physics{world};
    Camera* camera = nullptr;
    Room() {
        AddBox(world, "Floor", vec3(0, -0.1f, 0), vec3(10.2f, 0.2f, 10.2f));
        AddBox(world, "Ceiling", vec3(0, 3.1f, 0), vec3(10.2f, 0.2f, 10.2f));
        AddBox(world, "WallN", vec3(0, 1.5f, 5), vec3(10.2f, 3, 0.2f));
        AddBox(world, "WallS", vec3(0, 1.5f, -5), vec3(10.2f, 3, 0.2f));
        AddBox(world, "WallE", vec3(5, 1.5f, 0), vec3(0.2f, 3, 10.2f));
        AddBox(world, "WallW", vec3(-5, 1.5f, 0), vec3(0.2f, 3, 10.2f));
        Lcg rng{7};
        for (int i = 0; i < 30; ++i) {
            vec3 p = rng.InRoom(1) - vec3(5, 0, 5);
            p = glm::clamp(p, vec3(-4.5f), vec3(4.5f));
            AddBox(world, "Furniture", p + vec3(0, 0.4f, 0), vec3(0.8f, 0.8f + rng.Next(), 0.6f));
        }
        for (int i = 0; i < 20; ++i) {
            vec3 p = glm::clamp(rng.InRoom(1) - vec3(5, 0, 5), vec3(-4.5f), vec3(4.5f));
            AddBox(world, "Item", p + vec3(0, 1.2f, 0), vec3(0.2f), 7);
        }
        for (int i = 0; i < 8; ++i)
            AddBox(world, "Volume", vec3(-3.5f + i, 1, 0), vec3(1.5f, 2, 1.5f), 8, true);
        // The item the look ray rests on, 1.5 m ahead at eye height.
        AddBox(world, "Item", vec3(0, 1.6f, 1.5f), vec3(0.2f), 7);
        SceneObject& player = world.CreateObject("Player");
        player.SetLayer(kIgnoreRaycastLayer);
        player.AddComponent<CharacterController>().center = vec3(0, 1, 0);
        SceneObject& head = world.CreateObject("Camera", &player);
        head.GetTransform().SetLocalPosition(vec3(0, 1.6f, 0));
        camera = &head.AddComponent<Camera>();
        world.Tick();
    }
};

void LookRay(benchmark::State& state) {
    Room room;
    int hits = 0;
    for (auto _ : state) {
        RaycastHit hit = room.physics.Raycast(room.camera->ViewportPointToRay(vec2(0.5f)), 3);
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_share"] = double(hits) / double(state.iterations());
}
// The game's one look ray a frame, resting on an item through the player's own volumes.
BENCHMARK(LookRay)->Unit(benchmark::kNanosecond);

// A thousand look rays per frame, spread over the whole view, each the game's 3 m reach or 15 m.
void ThousandRaysAFrame(benchmark::State& state) {
    Room room;
    float reach = float(state.range(0));
    long hits = 0, rays = 0;
    int frame = 0;
    for (auto _ : state) {
        room.camera->GetTransform().SetLocalEulerAngles(vec3(0, float(frame++ % 360), 0));
        room.world.Tick();
        for (int i = 0; i < 1000; ++i) {
            vec2 v((i % 40 + 0.5f) / 40, (i / 40 + 0.5f) / 25);
            hits += room.physics.Raycast(room.camera->ViewportPointToRay(v), reach) ? 1 : 0;
        }
        rays += 1000;
    }
    state.counters["hit_share"] = double(hits) / double(rays);
    state.counters["ns_per_ray"] =
        benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ThousandRaysAFrame)->Arg(3)->Arg(15)->Unit(benchmark::kMicrosecond);

// ----------------------------------------------------------------------------------- peer frame

constexpr int kWorld = 0, kTrigger = 8, kPlayer = 9, kRigid = 10;

struct TriggerCounter : Component {
    static inline long enters = 0, exits = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
};

// The peer's player: heads for the next corner of a 40 m square loop at 3 m/s under 9.8 m/s²,
// then casts its 100 rays from the head.
struct LoopWalker : Component {
    CharacterController* cc = nullptr;
    PhysicsWorld* physics = nullptr;
    int rays = 0;
    long frame = 0, rayCount = 0, rayHits = 0;
    int corner = 1;
    float vy = 0;
    const vec3 corners[4] = {{5, 0, 5}, {15, 0, 5}, {15, 0, 15}, {5, 0, 15}};
    void OnFrame() override {
        float dt = GetWorld().Time().deltaTime;
        vec3 p = GetTransform().Position();
        vec3 to = corners[corner] - vec3(p.x, 0, p.z);
        if (glm::length(to) < 0.3f) corner = (corner + 1) % 4;
        cc->Move(NormalizedOrZero(vec3(to.x, 0, to.z)) * 3.0f * dt);
        if (cc->IsGrounded() && vy < 0) vy = 0;
        vy -= 9.8f * dt;
        cc->Move(vec3(0, vy * dt, 0));
        vec3 head = GetTransform().Position() + vec3(0, 1.6f, 0);
        uint32_t mask = LayerMask::Only(kWorld) | LayerMask::Only(kRigid);
        for (int i = 0; i < rays; ++i) {
            float yaw = 0.01f * frame + 2 * kPi * i / 100;
            float pitch = -0.5f + 0.25f * (i % 5);
            vec3 dir(std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw));
            rayHits += physics->Raycast(head, dir, 15, mask) ? 1 : 0;
            ++rayCount;
        }
        ++frame;
    }
};

struct PeerScene {
    World world;
    PhysicsWorld physics{world};
    LoopWalker* walker = nullptr;
    std::vector<Rigidbody*> bodies;

    PeerScene(int rays) {
        // Triggers watch the player and the bodies only.
        physics.IgnoreLayerCollision(kTrigger, kWorld);
        physics.IgnoreLayerCollision(kTrigger, kTrigger);
        physics.IgnoreLayerCollision(kPlayer, kPlayer);
        AddBox(world, "Floor", vec3(15, -0.1f, 10), vec3(30.2f, 0.2f, 20.2f));
        AddBox(world, "Wall", vec3(0, 1.5f, 10), vec3(0.2f, 3, 20.2f));
        AddBox(world, "Wall", vec3(30, 1.5f, 10), vec3(0.2f, 3, 20.2f));
        AddBox(world, "Wall", vec3(15, 1.5f, 0), vec3(30.2f, 3, 0.2f));
        AddBox(world, "Wall", vec3(15, 1.5f, 20), vec3(30.2f, 3, 0.2f));
        // Inner walls on x = 10, 20 (one per row) and z = 10 (one per column), a 2 m door in each.
        for (float x : {10.0f, 20.0f})
            for (float row : {0.0f, 10.0f}) {
                AddBox(world, "Wall", vec3(x, 1.5f, row + 2), vec3(0.2f, 3, 4));
                AddBox(world, "Wall", vec3(x, 1.5f, row + 8), vec3(0.2f, 3, 4));
            }
        for (float col : {0.0f, 10.0f, 20.0f}) {
            AddBox(world, "Wall", vec3(col + 2, 1.5f, 10), vec3(4, 3, 0.2f));
            AddBox(world, "Wall", vec3(col + 8, 1.5f, 10), vec3(4, 3, 0.2f));
        }
        Lcg rng{12345};
        // Draw order as the peer's: the patrollers' draws first (6 each), then the triggers.
        for (int i = 0; i < 2000; ++i) {
            rng.InRoom(1);
            rng.Next();
            rng.Next();
            rng.Next();
        }
        auto addTrigger = [&](const vec3& at) {
            SceneObject& t = AddBox(world, "Trigger", at + vec3(0, 1.1f, 0), vec3(1, 2, 1), kTrigger, true);
            t.AddComponent<TriggerCounter>();
        };
        for (int i = 0; i < 20; ++i) {
            // Arc length 1, 3, ... 39 m along the loop.
            float s = 1.0f + 2 * i;
            int side = static_cast<int>(s / 10);
            float along = s - 10 * side;
            const vec3 c[4] = {{5, 0, 5}, {15, 0, 5}, {15, 0, 15}, {5, 0, 15}};
            addTrigger(c[side] + (c[(side + 1) % 4] - c[side]) * (along / 10));
        }
        for (int i = 0; i < 180; ++i)
            addTrigger(rng.InRoom(1));
        for (int i = 0; i < 50; ++i) {
            vec3 p = rng.InRoom(1);
            float height = 2 + 3 * rng.Next();
            float yaw = 2 * kPi * rng.Next();
            SceneObject& box = AddBox(world, "Box", p + vec3(0, height, 0), vec3(0.5f), kRigid);
            box.GetTransform().SetEulerAngles(vec3(0, yaw * kRad2Deg, 0));
            bodies.push_back(&box.AddComponent<Rigidbody>());
        }
        SceneObject& player = world.CreateObject("Player");
        player.SetLayer(kPlayer);
        player.GetTransform().SetPosition(vec3(5, 0.05f, 5));
        auto& cc = player.AddComponent<CharacterController>();
        cc.radius = 0.4f;
        cc.height = 1.8f;
        cc.center = vec3(0, 0.9f, 0);
        walker = &player.AddComponent<LoopWalker>();
        walker->cc = &cc;
        walker->physics = &physics;
        walker->rays = rays;
        // The boxes have landed before timing starts.
        for (int i = 0; i < 60; ++i)
            world.Tick();
    }
};

void PeerFrame(benchmark::State& state) {
    TriggerCounter::enters = TriggerCounter::exits = 0;
    PeerScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state)
        scene.world.Tick();
    int sleeping = scene.physics.SleepingBodyCount();
    state.counters["trigger_enter"] = double(TriggerCounter::enters);
    state.counters["trigger_exit"] = double(TriggerCounter::exits);
    state.counters["rigid_sleeping"] = sleeping;
    state.counters["ray_hit_share"] =
        scene.walker->rayCount ? double(scene.walker->rayHits) / double(scene.walker->rayCount) : 0;
}
BENCHMARK(PeerFrame)->Arg(0)->Arg(100)->Iterations(3000)->Unit(benchmark::kMicrosecond);

} // namespace
