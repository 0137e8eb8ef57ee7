#pragma once
// The peer scene built from the engine's own parts: the six-room level of static boxes, patrollers
// with per-frame hooks, coroutine timer loops, trigger volumes that count, rigid boxes dropped on the
// floor, the player walking its loop with a fan of rays, and agents chasing it over a navigation mesh
// built from the level. One Tick is one frame at the world's fixed 1/60 s step.
#include <string>

#include "bench/peer/PeerLayout.h"
#include "bench/peer/PeerParams.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/World.h"

namespace peer {

// The counters a run reports, summed over every frame run so far.
struct PeerStats {
    long long frames = 0;
    long long moverFlips = 0;
    long long timerToggles = 0;
    long long triggerEnters = 0;
    long long triggerExits = 0;
    int rigidSleeping = 0;
    int rigidCount = 0;
    double rigidMeanY = 0;
    int playerLaps = 0;
    eng::vec3 playerPosition{0};
    long long rays = 0;
    long long rayHits = 0;
    long long navQueries = 0;
    double navAveragePoints = 0;

    // The peer's `stats …` line, with `timedFrames` as its physics_frames.
    std::string Line(int timedFrames) const;
};

class PeerScene {
  public:
    // Collision layers; the peer's layer bits 1, 2, 4 and 8.
    static constexpr int kWorldLayer = 0;
    static constexpr int kPlayerLayer = 8;
    static constexpr int kRigidLayer = 9;
    static constexpr int kTriggerLayer = 10;

    // Builds the whole scene, the navigation mesh included; nothing has run yet.
    explicit PeerScene(const PeerParams& params);
    ~PeerScene();
    PeerScene(const PeerScene&) = delete;
    PeerScene& operator=(const PeerScene&) = delete;

    // Runs one frame.
    void Tick() { world_.Tick(); }
    PeerStats Stats();

    const PeerLayout& Layout() const { return layout_; }
    // Milliseconds the navigation mesh took to build, the level's colliders gathered included.
    double NavBuildMs() const { return navBuildMs_; }
    const eng::NavMesh& Nav() const { return navigation_.Mesh(); }
    eng::World& GetWorld() { return world_; }
    eng::PhysicsWorld& Physics() { return physics_; }

  private:
    void BuildLevel();
    void BuildNavMesh();

    PeerParams params_;
    PeerLayout layout_;
    eng::World world_;
    eng::PhysicsWorld physics_{world_};
    eng::NavigationSystem navigation_{world_};
    eng::SceneObject* level_ = nullptr;
    double navBuildMs_ = 0;
};

} // namespace peer
