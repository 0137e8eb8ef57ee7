#pragma once
// A fixed track through the world, a polyline of control points, answering where along it and facing
// which way something stands after travelling a distance. Distances are clamped to the track: before
// the start is the start, past the end is the end.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

class PathTrack {
  public:
    PathTrack() = default;
    // A track through `points` (world metres) in order.
    explicit PathTrack(std::vector<glm::vec3> points);

    // Replaces the control points.
    void SetPoints(std::vector<glm::vec3> points);
    const std::vector<glm::vec3>& Points() const { return points_; }
    // Metres along the whole polyline; 0 with fewer than two points.
    float Length() const { return cumulative_.empty() ? 0.0f : cumulative_.back(); }

    // The point `distance` metres from the start, clamped to [0, Length()]. Origin for an empty track.
    glm::vec3 PointAt(float distance) const;
    // The heading of the segment at `distance` (clamped likewise): a turn about +Y that points +Z along
    // the segment's horizontal direction. At a joint the segment ahead counts, at the end the last one;
    // a segment that runs straight up takes the heading of the nearest one that does not. Identity when
    // no segment has a horizontal direction.
    glm::quat RotationAt(float distance) const;

  private:
    // The segment `distance` falls on: i runs from point i to point i + 1.
    size_t SegmentAt(float distance) const;

    std::vector<glm::vec3> points_;
    std::vector<float> cumulative_; // distance from the start to each point
    std::vector<float> yaw_;        // heading of each segment in radians, filled in for vertical ones
    bool hasHeading_ = false;
};

} // namespace eng
