#pragma once
// A navigation agent: walks its object over the world's navigation mesh to the destination it is
// given, at its speed, turning it towards the way it walks. It moves nothing until a destination is
// set; from then on each navigation step starts from wherever the object stands, so a script that
// moves the object between steps is honoured. docs/navigation.md has the rules.
#include <optional>

#include "platform/content/Declaration.h"
#include "platform/navigation/NavAgentMotion.h"

namespace eng {

class NavigationSystem;

class NavMeshAgent : public Component {
    FACILITY_DECLARE(NavMeshAgent)
  public:
    // Top speed, metres per second; lowering it takes effect at once, 0 or less holds the agent still.
    float speed = 3.5f;
    // Metres per second squared for speeding up and for braking before the end (0 or less: at once).
    float acceleration = 8.0f;
    // Degrees per second the object turns towards the way it walks.
    float angularSpeed = 120.0f;
    // The agent stands still once the path left is no longer than this, metres.
    float stoppingDistance = 0.0f;
    // The agent's size, metres (agents do not avoid each other; walls are kept at the mesh's radius).
    float radius = 0.5f;
    // Metres the object's origin stands above the mesh surface (a model pivoted at its middle).
    float heightOffset = 0.0f;
    // Turn the object about +Y to face the way it walks.
    bool updateRotation = true;
    // A disabled agent stops dead where it is; read at every step, SetEnabled also stops it at once.
    bool enabled = true;

    // Where to walk, world metres. Cheap enough to call every frame; also taken while disabled or
    // inactive, for later. The agent keeps walking there when nobody calls it again.
    void SetDestination(const vec3& destination);
    // Forgets the destination: the agent stops where it is and moves nothing until given another.
    void ResetPath();
    // The last destination set, none before the first or after ResetPath.
    const std::optional<vec3>& Destination() const { return motion_.Destination(); }

    // Disabling stops the agent dead (velocity zero) and leaves its object alone; enabling walks on from
    // where the object then stands towards the last destination.
    void SetEnabled(bool on);
    bool IsEnabled() const { return enabled; }
    float Speed() const { return speed; }
    void SetSpeed(float metresPerSecond) { speed = metresPerSecond; }

    // World metres per second the agent moved its object in the last step; exactly zero when it did not
    // walk (no destination, arrived, disabled, speed 0, inactive).
    vec3 Velocity() const;
    // Metres of path left to walk (stopping distance included); 0 without a path.
    float RemainingDistance() const { return motion_.RemainingDistance(); }
    // The agent stands within the stopping distance of its path's end.
    bool HasArrived() const { return motion_.HasArrived(); }
    // Whether the path reaches the destination, stops short of it, or there is none.
    NavPathStatus PathStatus() const { return motion_.PathStatus(); }
    // The walking state underneath (path corners, path count), for the inspector and tests.
    const NavAgentMotion& Motion() const { return motion_; }

    ~NavMeshAgent() override;
    void OnActivate() override;
    void OnDeactivate() override;

  private:
    friend class NavigationSystem;
    // One navigation step of `dt` game seconds.
    void Advance(float dt);

    NavAgentMotion motion_;
    NavigationSystem* system_ = nullptr;
};

} // namespace eng
