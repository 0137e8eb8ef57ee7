// The CPU's coarse depth picture of walls: what it hides lies wholly behind them, and what shows
// round an edge, in front or through the near plane stays.
#include <gtest/gtest.h>

#include <random>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/device/OcclusionBuffer.h"

using namespace eng;

namespace {

// An eye at the origin looking down -z, 1280 x 720 in cells of 8 pixels.
struct View {
    glm::mat4 viewProj = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f) *
                         glm::lookAt(vec3(0), vec3(0, 0, -1), vec3(0, 1, 0));
    OcclusionBuffer buffer;
    View() { buffer.Begin(viewProj, {160, 90}); }
    void Wall(const vec3& a, const vec3& b, const vec3& c, const vec3& d) {
        vec3 q[4] = {a, b, c, d};
        buffer.AddFace(q, 4);
    }
};

TEST(OcclusionBuffer, HidesOnlyWhatLiesWhollyBehind) {
    View v;
    // A wall 10 m ahead, 10 m wide and high, and one along the left from behind the eye into the
    // distance (it crosses the near plane).
    v.Wall({-5, -5, -10}, {5, -5, -10}, {5, 5, -10}, {-5, 5, -10});
    v.Wall({-1, -5, 5}, {-1, -5, -50}, {-1, 5, -50}, {-1, 5, 5});
    struct Case {
        const char* what;
        vec3 lo, hi;
        bool hidden;
    } cases[] = {
        {"behind the wall ahead", {-1, -1, -14}, {1, 1, -12}, true},
        {"behind it but past its edge", {3, -1, -14}, {7, 1, -12}, false},
        {"in front of it", {-0.5f, -0.5f, -8}, {0.5f, 0.5f, -7}, false},
        {"through it", {-0.5f, -0.5f, -11}, {0.5f, 0.5f, -9}, false},
        {"just behind it, closer than the depth buffer can tell",
         {-1, -1, -10.005f},
         {1, 1, -10.004f},
         false},
        {"behind the wall along the left", {-4, -1, -6}, {-3, 1, -4}, true},
        {"on the open side of that wall", {0, -1, -6}, {0.5f, 1, -5}, false},
        {"round the eye, through the near plane", {-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f}, false},
        {"behind the eye", {-1, -1, 2}, {1, 1, 3}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(v.buffer.Hidden(c.lo, c.hi), c.hidden) << c.what;
    // A cell holds the farthest the wall is within it, never nearer.
    float middle = v.buffer.DepthAt(100, 45);
    EXPECT_GE(middle, 10.0f);
    EXPECT_LT(middle, 10.1f);
}

TEST(OcclusionBuffer, FacesCutOffOrSeenEdgeOnHideNothing) {
    View v;
    v.Wall({-5, -5, 1}, {5, -5, 1}, {5, 5, 1}, {-5, 5, 1});             // behind the eye
    v.Wall({-5, -5, -200}, {5, -5, -200}, {5, 5, -200}, {-5, 5, -200}); // past the far plane
    v.Wall({0, -5, -5}, {0, -5, -20}, {0, 5, -20}, {0, 5, -5});         // edge on, through the middle
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_TRUE(std::isinf(v.buffer.DepthAt(x, y))) << x << ", " << y;
    EXPECT_FALSE(v.buffer.Hidden({-1, -1, -300}, {1, 1, -250}));
}

// The first wall a ray from the eye to `p` meets before it, if any (walls as rectangles a + s u + t v).
struct Rect {
    vec3 a, u, v;
};
bool Blocked(const std::vector<Rect>& walls, const vec3& p) {
    for (const Rect& w : walls) {
        vec3 n = glm::cross(w.u, w.v);
        float along = glm::dot(n, p);
        if (std::abs(along) < 1e-9f) continue;
        float t = glm::dot(n, w.a) / along; // the eye is the origin
        if (t <= 0 || t >= 1) continue;
        vec3 hit = p * t - w.a;
        float s = glm::dot(hit, w.u) / glm::dot(w.u, w.u), r = glm::dot(hit, w.v) / glm::dot(w.v, w.v);
        if (s >= 0 && s <= 1 && r >= 0 && r <= 1) return true;
    }
    return false;
}

TEST(OcclusionBuffer, EveryPointOfAHiddenBoxIsBehindAWall) {
    // Random walls and boxes: each box taken for hidden is checked point by point over its faces by
    // casting rays. A fair share must come out hidden, or the check proves nothing.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0, 1);
    auto in = [&](float a, float b) { return a + (b - a) * unit(rng); };
    int hidden = 0, boxes = 0;
    for (int round = 0; round < 20; ++round) {
        View v;
        std::vector<Rect> walls;
        for (int i = 0; i < 6; ++i) {
            vec3 a(in(-8, 4), in(-4, 0), in(-20, -2));
            float turn = in(0, 6.283f);
            vec3 u = vec3(std::cos(turn), 0, std::sin(turn)) * in(2, 10), up(0, in(2, 6), 0);
            walls.push_back({a, u, up});
            v.Wall(a, a + u, a + u + up, a + up);
        }
        for (int i = 0; i < 200; ++i) {
            vec3 lo(in(-10, 8), in(-4, 2), in(-30, -1)), size(in(0.1f, 2), in(0.1f, 2), in(0.1f, 2));
            ++boxes;
            if (!v.buffer.Hidden(lo, lo + size)) continue;
            ++hidden;
            for (int axis = 0; axis < 3; ++axis)
                for (int side = 0; side < 2; ++side)
                    for (int j = 0; j <= 6; ++j)
                        for (int k = 0; k <= 6; ++k) {
                            vec3 f(0);
                            f[axis] = float(side);
                            f[(axis + 1) % 3] = float(j) / 6;
                            f[(axis + 2) % 3] = float(k) / 6;
                            vec3 p = lo + size * f;
                            vec4 c = v.viewProj * vec4(p, 1);
                            bool onScreen = std::abs(c.x) <= c.w && std::abs(c.y) <= c.w && c.z >= -c.w;
                            if (onScreen) {
                                ASSERT_TRUE(Blocked(walls, p)) << "round " << round << ", box " << i;
                            }
                        }
        }
    }
    EXPECT_GT(hidden, boxes / 10);
}

} // namespace
