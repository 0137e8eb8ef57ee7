// The renderer's choices that need no GL: which lights reach a mesh's box, and how coarse a far
// round shape may be drawn without its outline moving by more than half a pixel.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/device/SceneRenderer.h"

using namespace eng;

namespace {
glm::mat3 Axes(const glm::mat4& model, const vec3& half) {
    glm::mat3 a(model);
    for (int i = 0; i < 3; ++i)
        a[i] *= half[i];
    return a;
}

TEST(SceneRendererLights, BoxDistance) {
    // A wall 10 long (x), 3 high, 0.2 thick, turned a quarter about Y so it runs along z.
    glm::mat4 wall = glm::rotate(glm::translate(glm::mat4(1), {4, 1.5f, 0}), glm::radians(90.0f), {0, 1, 0});
    wall = glm::scale(wall, {10, 3, 0.2f});
    glm::mat3 axes = Axes(wall, vec3(0.5f));
    float sphere = glm::length(vec3(5, 1.5f, 0.1f));
    struct Case {
        const char* what;
        vec3 p;
        float want;
    } cases[] = {
        {"inside", {4, 1, 2}, 0},
        {"beside its far end, where the sphere is no help", {4.6f, 1.5f, 4.9f}, 0.5f},
        {"past its end", {4, 1.5f, 7}, 2},
        {"off an edge", {4.1f + 3, 3 + 4, 5}, 5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SceneRenderer::BoxDistance(c.p, {4, 1.5f, 0}, axes, sphere), c.want, 1e-4f) << c.what;

    // A flat plane (no thickness) counts its height above it.
    glm::mat3 floor = Axes(glm::scale(glm::mat4(1), {20, 1, 20}), {0.5f, 0, 0.5f});
    EXPECT_NEAR(SceneRenderer::BoxDistance({9, 1.5f, -9}, vec3(0), floor, 14.2f), 1.5f, 1e-4f);

    // Skewed axes fall back to the bounding sphere, which never claims a light is farther than it is.
    glm::mat3 skewed(vec3(1, 0, 0), vec3(0.7f, 0.7f, 0), vec3(0, 0, 1));
    EXPECT_NEAR(SceneRenderer::BoxDistance({0, 5, 0}, vec3(0), skewed, 2), 3, 1e-4f);
}

TEST(SceneRendererDetail, FarShapesCoarserWithinHalfAPixel) {
    // 720 rows under a 60 degree field of view.
    float pixelsPerUnit = 360 / std::tan(glm::radians(30.0f));
    glm::mat4 unit(1);
    EXPECT_EQ(SceneRenderer::Detail(MeshPrimitive::Sphere, unit, 0.5f, pixelsPerUnit), 0) << "at the eye";
    EXPECT_EQ(SceneRenderer::Detail(MeshPrimitive::Sphere, unit, 1000, pixelsPerUnit),
              int(SceneRenderer::kDetailSegments.size()) - 1)
        << "a speck";
    EXPECT_EQ(SceneRenderer::Detail(MeshPrimitive::Box, unit, 1000, pixelsPerUnit), 0)
        << "boxes have one form";
    // A capsule stretched in x and a sphere in y are as wide on the view as their widest side.
    glm::mat4 wide = glm::scale(glm::mat4(1), {8, 1, 1}), tall = glm::scale(glm::mat4(1), {1, 8, 1});
    EXPECT_LT(SceneRenderer::Detail(MeshPrimitive::Capsule, wide, 20, pixelsPerUnit),
              SceneRenderer::Detail(MeshPrimitive::Capsule, unit, 20, pixelsPerUnit));
    EXPECT_LT(SceneRenderer::Detail(MeshPrimitive::Sphere, tall, 20, pixelsPerUnit),
              SceneRenderer::Detail(MeshPrimitive::Sphere, unit, 20, pixelsPerUnit));
    // Along the way out, the chosen ring's flats stay within half a pixel, and the one coarser
    // than it would not have.
    for (float d = 1; d < 200; d *= 1.1f) {
        int i = SceneRenderer::Detail(MeshPrimitive::Sphere, unit, d, pixelsPerUnit);
        float onView = 0.5f * pixelsPerUnit / d;
        auto error = [&](int segments) { return onView * (1 - std::cos(kPi / float(segments))); };
        if (i > 0) {
            EXPECT_LE(error(SceneRenderer::kDetailSegments[size_t(i)]), 0.5f) << "at " << d;
        }
        if (size_t(i) + 1 < SceneRenderer::kDetailSegments.size()) {
            EXPECT_GT(error(SceneRenderer::kDetailSegments[size_t(i) + 1]), 0.5f) << "at " << d;
        }
    }
}
} // namespace
