/*
 * Does the costly work once, when the points are set: running lengths per point and a heading per
 * segment. A query then only finds its segment by binary search and reads or blends the stored
 * values. The arrays depend on each other, so the points must change only through SetPoints.
 */
#include "platform/navigation/PathTrack.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Segments flatter than this (metres, horizontally) have no heading of their own.
constexpr float kMinFlat = 1e-6f;
} // namespace

PathTrack::PathTrack(std::vector<glm::vec3> points) {
    SetPoints(std::move(points));
}

void PathTrack::SetPoints(std::vector<glm::vec3> points) {
    points_ = std::move(points);
    // Points (0,0,0), (3,0,4), (3,2,4) give 0, 5, 7; the last entry is the track's length.
    cumulative_.assign(points_.size(), 0.0f);
    for (size_t i = 1; i < points_.size(); ++i)
        cumulative_[i] = cumulative_[i - 1] + glm::distance(points_[i - 1], points_[i]);

    const size_t segments = points_.size() < 2 ? 0 : points_.size() - 1;
    yaw_.assign(segments, 0.0f);
    std::vector<bool> flat(segments, false);
    hasHeading_ = false;
    for (size_t i = 0; i < segments; ++i) {
        glm::vec3 d = points_[i + 1] - points_[i];
        if (std::sqrt(d.x * d.x + d.z * d.z) < kMinFlat) continue;
        // Measured from +Z towards +X, matching a turn about +Y: direction (1,0,0) gives a quarter
        // turn.
        yaw_[i] = std::atan2(d.x, d.z);
        flat[i] = true;
        hasHeading_ = true;
    }
    if (!hasHeading_) return;
    // Segments marked in `flat` have their own heading. The others search outwards for the nearest
    // marked one, the earlier winning a tie; the check above guarantees the search ends.
    for (size_t i = 0; i < segments; ++i) {
        if (flat[i]) continue;
        for (size_t k = 1;; ++k) {
            if (k <= i && flat[i - k]) {
                yaw_[i] = yaw_[i - k];
                break;
            }
            if (i + k < segments && flat[i + k]) {
                yaw_[i] = yaw_[i + k];
                break;
            }
        }
    }
}

// Needs at least two points, or the subtraction below wraps. With lengths 0, 5, 7, distance 5
// gives segment 1, and 7 is capped to 1.
size_t PathTrack::SegmentAt(float distance) const {
    auto after = std::upper_bound(cumulative_.begin(), cumulative_.end(), distance);
    size_t i = after == cumulative_.begin() ? 0 : static_cast<size_t>(after - cumulative_.begin()) - 1;
    return std::min(i, points_.size() - 2);
}

glm::vec3 PathTrack::PointAt(float distance) const {
    if (points_.empty()) return glm::vec3(0);
    // The negated comparison sends NaN to the start too.
    if (points_.size() == 1 || !(distance > 0)) return points_.front();
    if (distance >= Length()) return points_.back();
    size_t i = SegmentAt(distance);
    float span = cumulative_[i + 1] - cumulative_[i];
    float t = span > 0 ? (distance - cumulative_[i]) / span : 0.0f;
    return glm::mix(points_[i], points_[i + 1], t);
}

glm::quat PathTrack::RotationAt(float distance) const {
    if (!hasHeading_) return glm::quat(1, 0, 0, 0);
    float d = std::clamp(std::isnan(distance) ? 0.0f : distance, 0.0f, Length());
    return glm::angleAxis(yaw_[SegmentAt(d)], glm::vec3(0, 1, 0));
}

} // namespace eng
