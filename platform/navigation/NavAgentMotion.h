#pragma once
// How a navigation agent walks: it follows the mesh's shortest path to its destination, speeding up,
// braking and stopping short by its settings. It knows nothing of scene objects: the owner passes the
// position in each step and writes the returned one back, so a position changed by anyone else between
// steps is where the next step starts.
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/navigation/NavMesh.h"

namespace eng {

class NavAgentMotion {
  public:
    // An agent walking on `mesh` (which must outlive it, or be replaced with SetMesh first).
    explicit NavAgentMotion(const NavMesh* mesh = nullptr);

    // Top walking speed, metres per second. Lowering it takes effect at once; 0 holds the agent still.
    float speed = 3.5f;
    // Metres per second squared, for speeding up and for braking before the end (0 or less: at once).
    float acceleration = 8.0f;
    // Degrees per second the heading turns towards the way the agent walks.
    float angularSpeed = 120.0f;
    // The agent stands still once the path left to walk is no longer than this (metres).
    float stoppingDistance = 0.0f;
    // The agent's size in metres, for its owner: agents do not avoid each other, and the clearance from
    // walls is the mesh's build radius.
    float radius = 0.5f;
    // A destination moved less than this (metres) from the one the path leads to keeps the path until the
    // agent has walked it; it is then re-pathed to the exact destination.
    float repathDistance = 0.1f;
    // Also re-path every this many steps while a destination is set (0: only when needed).
    int repathInterval = 0;

    // Puts the agent on another mesh; the next step re-paths.
    void SetMesh(const NavMesh* mesh);
    const NavMesh* Mesh() const { return mesh_; }

    // Sets where to walk, in world metres. Cheap enough to call every frame: the path is worked out in the
    // next Step, and only when it is needed. Also taken while disabled, for when the agent is enabled.
    void SetDestination(const glm::vec3& destination);
    // Forgets the destination: the agent stops where it is.
    void ClearDestination();
    // The last destination set; none until one is.
    const std::optional<glm::vec3>& Destination() const { return destination_; }

    // A disabled agent stops dead (velocity zero) and Step leaves its position alone; enabling it again
    // walks on from wherever it then stands towards the last destination.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }
    // Stops dead now (velocity zero, speeding up again from rest), keeping the destination and the path.
    void Halt();

    // Advances the agent standing at `position` by `dt` seconds; returns where it stands now, on the mesh
    // surface. Without a destination, while disabled, at speed 0 or for a step of no time: returns
    // `position` as is.
    glm::vec3 Step(const glm::vec3& position, float dt);

    // World metres per second the agent moved in the last step (zero when it did not walk).
    const glm::vec3& Velocity() const { return velocity_; }
    // Length of the path still to walk to its end, metres (stopping distance included); 0 without a path.
    float RemainingDistance() const;
    // The corners still ahead, the next one first, the path's end last.
    std::vector<glm::vec3> PathCorners() const;
    // How the current path ends: it reaches the destination, stops short of it, or there is none.
    NavPathStatus PathStatus() const;
    // True once the agent stands within the stopping distance of its path's end.
    bool HasArrived() const;
    // Heading about +Y in degrees (0 faces +Z, 90 faces +X), and as a rotation.
    float Yaw() const { return yaw_; }
    void SetYaw(float degrees) { yaw_ = degrees; }
    glm::quat Rotation() const;
    // Paths worked out so far (the inspector and the tests read it).
    uint64_t PathCount() const { return pathCount_; }

  private:
    void Repath(const glm::vec3& from);
    // Walks `distance` metres along the corners from `at`, never past the last.
    glm::vec3 Walk(glm::vec3 at, float distance);
    float PathLeft(const glm::vec3& at) const;
    void Turn(const glm::vec3& move, float dt);

    const NavMesh* mesh_ = nullptr;
    uint64_t meshRevision_ = 0;
    std::optional<glm::vec3> destination_;
    bool enabled_ = true;

    std::vector<glm::vec3> corners_;
    size_t next_ = 0;         // index of the corner being walked to
    glm::vec3 pathTarget_{0}; // the destination the path was worked out for
    NavPathStatus pathStatus_ = NavPathStatus::None;
    bool needPath_ = false;
    int stepsSincePath_ = 0;
    std::optional<glm::vec3> lastPosition_; // where the last step left the agent
    float currentSpeed_ = 0;
    glm::vec3 velocity_{0};
    float yaw_ = 0;
    uint64_t pathCount_ = 0;
};

} // namespace eng
