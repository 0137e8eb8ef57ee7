/*
 * Builds the benchmark scene from a drawn layout and reads its results back. The constructor sets
 * which layers collide, creates the level, movers, tickers, triggers, rigid boxes and player, then
 * bakes the navigation mesh and adds the agents. While frames run, the components keep their own
 * counters; Stats gathers them by type from the world and PeerStats::Line formats them. Two steps
 * depend on order: the mesh needs the level's colliders, and the agents need the player as their
 * target.
 */
#include "bench/peer/PeerScene.h"

#include <chrono>
#include <cstdio>

#include "bench/peer/Chaser.h"
#include "bench/peer/LoopWalker.h"
#include "bench/peer/Patroller.h"
#include "bench/peer/Ticker.h"
#include "bench/peer/TriggerCounter.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Log.h"

namespace peer {
namespace {

using eng::vec3;

eng::SceneObject& Group(eng::World& world, const char* name) {
    return world.CreateObject(name);
}

} // namespace

// The frame count printed is the caller's timedFrames, not the frames member, which counts from
// the world's start. snprintf cuts the text at 511 characters rather than overrun the buffer.
std::string PeerStats::Line(int timedFrames) const {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "stats physics_frames=%d mover_flips=%lld timer_toggles=%lld trigger_enter=%lld "
                  "trigger_exit=%lld rigid_sleeping=%d/%d rigid_mean_y=%.3f player_laps=%d "
                  "player_pos=(%.2f,%.2f,%.2f) rays=%lld ray_hits=%lld nav_queries=%lld nav_avg_pts=%.2f",
                  timedFrames, moverFlips, timerToggles, triggerEnters, triggerExits, rigidSleeping,
                  rigidCount, rigidMeanY, playerLaps, playerPosition.x, playerPosition.y, playerPosition.z,
                  rays, rayHits, navQueries, navAveragePoints);
    return buf;
}

PeerScene::PeerScene(const PeerParams& params) : params_(params), layout_(PeerLayout::Draw(params)) {
    // Triggers watch the player and the rigid boxes; the player meets the level and the boxes.
    const int layers[] = {kWorldLayer, kPlayerLayer, kRigidLayer, kTriggerLayer};
    // Gives the same answer for (a, b) and (b, a). Two triggers do not meet, since the other layer
    // is then the trigger layer too; a trigger also ignores the level, and everything else meets
    // except player with player.
    auto meets = [](int a, int b) {
        if (a == kTriggerLayer || b == kTriggerLayer) {
            int other = a == kTriggerLayer ? b : a;
            return other == kPlayerLayer || other == kRigidLayer;
        }
        return !(a == kPlayerLayer && b == kPlayerLayer);
    };
    // Visits both orders of each pair; as meets is symmetric, the second call repeats the first
    // one's setting.
    for (int a : layers)
        for (int b : layers)
            physics_.IgnoreLayerCollision(a, b, !meets(a, b));

    BuildLevel();

    eng::SceneObject& movers = Group(world_, "Movers");
    for (const PeerLayout::Patrol& m : layout_.patrollers) {
        eng::SceneObject& o = world_.CreateObject("Mover", &movers);
        // Fields first: the patroller takes its start point when it is created.
        auto p = std::make_unique<Patroller>();
        p->pointA = m.a;
        p->pointB = m.b;
        p->speed = m.speed;
        o.AddComponent(std::move(p));
    }

    eng::SceneObject& tickers = Group(world_, "Tickers");
    // With 2000 timers, ticker 1000 first waits 0.25 s and then a full period, so it flips first
    // at 0.75 s. Spreading the waits keeps the flips from falling in the same frame. With no
    // timers the body does not run, so the division by the count is never by zero.
    for (int i = 0; i < params_.timers; ++i) {
        eng::SceneObject& o = world_.CreateObject("Ticker", &tickers);
        auto t = std::make_unique<Ticker>();
        // Staggered evenly over one period.
        t->firstWait = 0.5f * float(i) / float(params_.timers);
        t->period = 0.5f;
        o.AddComponent(std::move(t));
    }

    eng::SceneObject& triggers = Group(world_, "Triggers");
    for (const PeerLayout::Spot& s : layout_.triggers) {
        eng::SceneObject& o = world_.CreateObject("Trigger", &triggers);
        o.SetLayer(kTriggerLayer);
        o.GetTransform().SetPosition(s.position);
        auto& box = o.AddComponent<eng::BoxCollider>();
        // With its centre at y 1.1, the 2 m tall box reaches from y 0.1 to 2.1.
        box.size = vec3(1, 2, 1);
        box.isTrigger = true;
        o.AddComponent<TriggerCounter>();
    }

    eng::SceneObject& rigids = Group(world_, "Rigids");
    for (const PeerLayout::Drop& d : layout_.rigid) {
        eng::SceneObject& o = world_.CreateObject("Box", &rigids);
        o.SetLayer(kRigidLayer);
        o.GetTransform().SetPosition(d.position);
        // angleAxis takes radians, which is the unit the layout keeps yaw in.
        o.GetTransform().SetRotation(glm::angleAxis(d.yaw, vec3(0, 1, 0)));
        o.AddComponent<eng::BoxCollider>().size = vec3(0.5f);
        o.AddComponent<eng::Rigidbody>().mass = 1;
    }

    eng::SceneObject& player = world_.CreateObject("Player");
    player.SetLayer(kPlayerLayer);
    player.GetTransform().SetPosition(PeerLayout::kPlayerStart);
    {
        auto cc = std::make_unique<eng::CharacterController>();
        // A 1.8 m capsule of radius 0.4 standing on its origin; no step climbing, as the peer's body has.
        cc->radius = 0.4f;
        cc->height = 1.8f;
        // Half of the 1.8 m height, so the capsule's lowest point is at the object's origin.
        cc->center = vec3(0, 0.9f, 0);
        cc->stepOffset = 0;
        cc->slopeLimit = 45;
        cc->skinWidth = 0.001f;
        player.AddComponent(std::move(cc));
        auto walker = std::make_unique<LoopWalker>();
        walker->rayCount = params_.rays;
        // The rays can hit the level and the rigid boxes. The player's own layer and the triggers
        // are left out of the mask, so neither adds to the hit count.
        walker->rayMask = {eng::LayerMask::Only(kWorldLayer).bits | eng::LayerMask::Only(kRigidLayer).bits};
        player.AddComponent(std::move(walker));
    }

    // Runs after BuildLevel has created the colliders and the surface settings, and before the
    // agents that path over the mesh exist.
    BuildNavMesh();

    eng::SceneObject& agents = Group(world_, "Agents");
    for (const PeerLayout::Spot& s : layout_.agents) {
        eng::SceneObject& o = world_.CreateObject("Agent", &agents);
        o.GetTransform().SetPosition(s.position);
        auto c = std::make_unique<Chaser>();
        c->target = &player;
        o.AddComponent(std::move(c));
    }
}

// Members are destroyed in reverse order of declaration, so navigation_ and physics_ go before
// world_. Without this call the objects would still be in the world when those two are gone.
PeerScene::~PeerScene() {
    // Objects first, while the physics world and the mesh they use are still there.
    world_.DestroyAll();
}

// Sets up the colliders and the surface settings; the bake itself waits for BuildNavMesh, which
// times it.
void PeerScene::BuildLevel() {
    level_ = &Group(world_, "Level");
    for (const PeerLayout::Box& b : layout_.level) {
        eng::SceneObject& o = world_.CreateObject(b.name, level_);
        o.SetLayer(kWorldLayer);
        o.GetTransform().SetPosition(b.centre);
        o.AddComponent<eng::BoxCollider>().size = b.size;
    }
    // The mesh is baked from the level's static colliders, for the peer's agent: 0.4 m round, 1.8 m
    // tall, 0.4 m steps, 45° slopes; cells and the rest at the engine's defaults, which are the peer's.
    auto surface = std::make_unique<eng::NavMeshSurface>();
    surface->agentRadius = 0.4f;
    surface->agentHeight = 1.8f;
    surface->maxClimb = 0.4f;
    surface->maxSlope = 45;
    level_->AddComponent(std::move(surface));
}

// A failed bake is logged and the scene is still built; the time is recorded either way. The
// steady clock keeps a change of system time out of the measurement.
void PeerScene::BuildNavMesh() {
    const auto start = std::chrono::steady_clock::now();
    if (!navigation_.Rebuild()) eng::Log::Error("peer scene: the level has no navigation mesh");
    navBuildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Reads running totals and resets nothing, so a later call includes what an earlier one reported.
// The rigid box and player position figures are a snapshot of the current moment.
PeerStats PeerScene::Stats() {
    PeerStats s;
    s.frames = static_cast<long long>(world_.Time().frame);
    for (Patroller* p : world_.FindObjectsOfType<Patroller>())
        s.moverFlips += p->Flips();
    for (Ticker* t : world_.FindObjectsOfType<Ticker>())
        s.timerToggles += t->Toggles();
    for (TriggerCounter* t : world_.FindObjectsOfType<TriggerCounter>()) {
        s.triggerEnters += t->Enters();
        s.triggerExits += t->Exits();
    }
    std::vector<eng::Rigidbody*> bodies = world_.FindObjectsOfType<eng::Rigidbody>();
    s.rigidCount = static_cast<int>(bodies.size());
    s.rigidSleeping = physics_.SleepingBodyCount();
    for (eng::Rigidbody* b : bodies)
        s.rigidMeanY += b->GetTransform().Position().y;
    // First a sum of heights, now divided into a mean; with no boxes it stays 0.
    if (!bodies.empty()) s.rigidMeanY /= double(bodies.size());
    if (LoopWalker* w = world_.FindObjectOfType<LoopWalker>()) {
        s.playerLaps = w->Laps();
        s.playerPosition = w->GetTransform().Position();
        s.rays = w->Rays();
        s.rayHits = w->RayHits();
    }
    long long points = 0;
    for (Chaser* c : world_.FindObjectsOfType<Chaser>()) {
        s.navQueries += c->Queries();
        points += c->PathPoints();
    }
    // Path points per query over all agents: 300 points from 120 queries give 2.5. Before the
    // first query it is 0 rather than a division by zero.
    s.navAveragePoints = s.navQueries ? double(points) / double(s.navQueries) : 0;
    return s;
}

} // namespace peer
