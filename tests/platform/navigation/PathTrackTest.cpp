#include "platform/navigation/PathTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runtime/Math.h"

using eng::PathTrack;
using glm::vec3;

namespace {

// Heading in degrees [0, 360) that a rotation gives the +Z axis, as the train reads it.
float Heading(const glm::quat& q) {
    return eng::QuatToEuler(q).y;
}

TEST(PathTrack, PointAndHeadingAlongAnLShapedTrackWithASlope) {
    // 10 m along +Z, 10 m along +X, then 10 m rising 6 m while heading -Z: 8 m flat.
    const PathTrack track({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 6, 2}});
    ASSERT_FLOAT_EQ(track.Length(), 30.0f);
    struct Case {
        float distance;
        vec3 point;
        float heading;
    };
    const Case cases[] = {
        {-5, {0, 0, 0}, 0}, // before the start: the start
        {-std::numeric_limits<float>::infinity(), {0, 0, 0}, 0},
        {0, {0, 0, 0}, 0},
        {4, {0, 0, 4}, 0},
        {9.999f, {0, 0, 9.999f}, 0},
        {10, {0, 0, 10}, 90}, // a joint belongs to the segment ahead
        {10.001f, {0.001f, 0, 10}, 90},
        {15, {5, 0, 10}, 90},
        {25, {10, 3, 6}, 180}, // the slope only moves the point; the heading is flat
        {30, {10, 6, 2}, 180}, // the end: the last segment's heading
        {31, {10, 6, 2}, 180}, // past the end: the end
        {1e9f, {10, 6, 2}, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance);
        vec3 p = track.PointAt(c.distance);
        EXPECT_LT(glm::distance(p, c.point), 1e-3f) << p.x << "," << p.y << "," << p.z;
        EXPECT_NEAR(eng::WrapAngle180(Heading(track.RotationAt(c.distance)) - c.heading), 0.0f, 1e-3f);
        // The rotation points +Z along the track's horizontal direction and does not pitch or roll.
        vec3 up = track.RotationAt(c.distance) * vec3(0, 1, 0);
        EXPECT_LT(glm::distance(up, vec3(0, 1, 0)), 1e-5f);
    }
}

TEST(PathTrack, DegenerateTracks) {
    const PathTrack empty;
    EXPECT_EQ(empty.Length(), 0.0f);
    EXPECT_EQ(empty.PointAt(3), vec3(0));
    EXPECT_EQ(empty.RotationAt(3), glm::quat(1, 0, 0, 0));

    const PathTrack single({{2, 1, 3}});
    EXPECT_EQ(single.Length(), 0.0f);
    EXPECT_EQ(single.PointAt(-1), vec3(2, 1, 3));
    EXPECT_EQ(single.PointAt(5), vec3(2, 1, 3));
    EXPECT_EQ(single.RotationAt(5), glm::quat(1, 0, 0, 0));

    // Repeated points and a lift straight up take the heading of the nearest flat segment.
    const PathTrack lift({{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {4, 3, 0}, {4, 3, -4}});
    EXPECT_FLOAT_EQ(lift.Length(), 11.0f);
    struct Case {
        float distance;
        vec3 point;
        float heading;
    };
    const Case cases[] = {
        {0, {0, 0, 0}, 90},  {2, {2, 0, 0}, 90},   {5, {4, 1, 0}, 90},
        {7, {4, 3, 0}, 180}, {9, {4, 3, -2}, 180}, {11, {4, 3, -4}, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance);
        EXPECT_LT(glm::distance(lift.PointAt(c.distance), c.point), 1e-4f);
        EXPECT_NEAR(eng::WrapAngle180(Heading(lift.RotationAt(c.distance)) - c.heading), 0.0f, 1e-3f);
    }

    // Straight up only: no heading at all.
    const PathTrack shaft({{0, 0, 0}, {0, 5, 0}});
    EXPECT_EQ(shaft.RotationAt(2), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(shaft.PointAt(std::nanf("")), vec3(0, 0, 0));
}

TEST(PathTrack, SetPointsReplacesTheTrack) {
    PathTrack track({{0, 0, 0}, {0, 0, 10}});
    track.SetPoints({{0, 0, 0}, {-3, 0, 0}});
    EXPECT_FLOAT_EQ(track.Length(), 3.0f);
    EXPECT_EQ(track.PointAt(10), vec3(-3, 0, 0));
    EXPECT_NEAR(Heading(track.RotationAt(1)), 270.0f, 1e-3f);
}

} // namespace
