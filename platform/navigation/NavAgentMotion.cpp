#include "platform/navigation/NavAgentMotion.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Math.h"

namespace eng {

namespace {
// A position further than this from where the last step left the agent was moved by someone else.
constexpr float kMovedTolerance = 1e-3f;
// Closer than this to the end counts as there (float noise in long paths).
constexpr float kArrived = 1e-4f;
} // namespace

NavAgentMotion::NavAgentMotion(const NavMesh* mesh) : mesh_(mesh) {}

void NavAgentMotion::SetMesh(const NavMesh* mesh) {
    mesh_ = mesh;
    corners_.clear();
    next_ = 0;
    pathStatus_ = NavPathStatus::None;
    needPath_ = true;
}

void NavAgentMotion::SetDestination(const glm::vec3& destination) {
    destination_ = destination;
    if (corners_.empty() || glm::distance(destination, pathTarget_) > repathDistance) needPath_ = true;
}

void NavAgentMotion::ClearDestination() {
    destination_.reset();
    corners_.clear();
    next_ = 0;
    pathStatus_ = NavPathStatus::None;
    needPath_ = false;
    Halt();
}

void NavAgentMotion::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) Halt();
}

void NavAgentMotion::Halt() {
    currentSpeed_ = 0;
    velocity_ = glm::vec3(0);
}

void NavAgentMotion::Repath(const glm::vec3& from) {
    corners_ = mesh_->FindPath(from, *destination_, &pathStatus_);
    next_ = corners_.empty() ? 0 : 1;
    pathTarget_ = *destination_;
    meshRevision_ = mesh_->Revision();
    needPath_ = false;
    stepsSincePath_ = 0;
    ++pathCount_;
}

float NavAgentMotion::PathLeft(const glm::vec3& at) const {
    if (next_ >= corners_.size()) return 0;
    float left = glm::distance(at, corners_[next_]);
    for (size_t i = next_ + 1; i < corners_.size(); ++i)
        left += glm::distance(corners_[i - 1], corners_[i]);
    return left;
}

glm::vec3 NavAgentMotion::Walk(glm::vec3 at, float distance) {
    while (next_ < corners_.size()) {
        const glm::vec3& corner = corners_[next_];
        float toCorner = glm::distance(at, corner);
        if (toCorner > distance) return at + (corner - at) * (distance / toCorner);
        at = corner;
        distance -= toCorner;
        ++next_;
    }
    return at;
}

void NavAgentMotion::Turn(const glm::vec3& move, float dt) {
    if (move.x * move.x + move.z * move.z < 1e-12f) return;
    float want = std::atan2(move.x, move.z) * kRad2Deg;
    float turn = WrapAngle180(want - yaw_);
    float most = std::max(angularSpeed, 0.0f) * dt;
    yaw_ = WrapAngle360(yaw_ + std::clamp(turn, -most, most));
}

glm::vec3 NavAgentMotion::Step(const glm::vec3& position, float dt) {
    if (!(dt > 0)) return position;
    // Held still, it leaves its object alone (not even snapped); a move meanwhile re-paths when it walks.
    if (!enabled_ || !destination_ || !mesh_ || !mesh_->IsReady() || speed <= 0) {
        Halt();
        return position;
    }
    const bool moved = !lastPosition_ || glm::distance(position, *lastPosition_) > kMovedTolerance;
    if (moved || meshRevision_ != mesh_->Revision() || corners_.empty()) needPath_ = true;
    if (repathInterval > 0 && stepsSincePath_ >= repathInterval) needPath_ = true;
    // The path was kept for a destination that moved a little; once walked, finish at the exact one.
    if (!needPath_ && PathLeft(position) <= stoppingDistance + kArrived &&
        glm::distance(*destination_, pathTarget_) > kArrived)
        needPath_ = true;

    glm::vec3 at = position;
    if (needPath_) {
        Repath(position);
        // The path starts at the nearest mesh point, which is where the agent stands from now on.
        if (!corners_.empty()) at = corners_[0];
    }
    ++stepsSincePath_;
    if (corners_.empty()) {
        Halt();
        lastPosition_ = position;
        return position;
    }

    const float left = PathLeft(at) - stoppingDistance;
    if (left <= kArrived) {
        Halt();
        lastPosition_ = at;
        return at;
    }
    if (acceleration > 0) {
        // Brake so as to come to rest exactly where the walk ends.
        float most = std::min(speed, std::sqrt(2 * acceleration * left));
        currentSpeed_ = std::min(currentSpeed_ + acceleration * dt, most);
    } else {
        currentSpeed_ = speed;
    }
    glm::vec3 walked = Walk(at, std::min(currentSpeed_ * dt, left));
    // Corners lie on the mesh but the straight line between them may not follow a sloped floor.
    const NavBuildSettings& s = mesh_->Settings();
    if (auto ground = mesh_->ClosestPoint(walked, glm::vec3(s.cellSize, 0.5f * s.agentHeight, s.cellSize)))
        walked = *ground;
    velocity_ = (walked - at) / dt;
    Turn(walked - at, dt);
    lastPosition_ = walked;
    return walked;
}

float NavAgentMotion::RemainingDistance() const {
    if (corners_.empty() || !lastPosition_) return 0;
    return PathLeft(*lastPosition_);
}

std::vector<glm::vec3> NavAgentMotion::PathCorners() const {
    if (next_ >= corners_.size()) return {};
    return {corners_.begin() + static_cast<std::ptrdiff_t>(next_), corners_.end()};
}

NavPathStatus NavAgentMotion::PathStatus() const {
    return pathStatus_;
}

bool NavAgentMotion::HasArrived() const {
    return !corners_.empty() && lastPosition_ && PathLeft(*lastPosition_) <= stoppingDistance + kArrived;
}

glm::quat NavAgentMotion::Rotation() const {
    return glm::angleAxis(yaw_ * kDeg2Rad, glm::vec3(0, 1, 0));
}

} // namespace eng
