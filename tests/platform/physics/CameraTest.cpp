// Cameras: which one is the view, and the matrices and rays that turn the left-handed world into
// GL clip space and back.
#include <gtest/gtest.h>

#include "platform/physics/Camera.h"
#include "platform/runtime/World.h"

namespace {

using namespace eng;

struct CameraTest : ::testing::Test {
    World world;
    Camera& Add(const std::string& name, int priority, bool active = true) {
        SceneObject& o = world.CreateObject(name);
        o.SetActive(active);
        auto& c = o.AddComponent<Camera>();
        c.priority = priority;
        return c;
    }
    static vec3 Ndc(const Camera& c, const vec3& world, float aspect = 16.0f / 9) {
        vec4 clip = c.ProjectionMatrix(aspect) * c.ViewMatrix() * vec4(world, 1);
        return vec3(clip) / clip.w;
    }
};

TEST_F(CameraTest, TheViewIsTheActiveCameraWithTheHighestPriority) {
    EXPECT_EQ(Camera::Main(world), nullptr);
    Camera& player = Add("Player", 0);
    EXPECT_EQ(Camera::Main(world), &player);
    // A scripted camera takes the view by being active with a higher priority...
    Camera& attack = Add("Attack", 10, false);
    EXPECT_EQ(Camera::Main(world), &player) << "inactive cameras do not count";
    attack.Object().SetActive(true);
    EXPECT_EQ(Camera::Main(world), &attack);
    // ...a lower one never does, and between equals the last one activated wins.
    Add("Low", -5);
    EXPECT_EQ(Camera::Main(world), &attack);
    Camera& crash = Add("Crash", 10);
    EXPECT_EQ(Camera::Main(world), &crash);
    attack.Object().SetActive(false);
    attack.Object().SetActive(true);
    EXPECT_EQ(Camera::Main(world), &attack);
    // Giving the view back is deactivating.
    attack.Object().SetActive(false);
    crash.Object().SetActive(false);
    EXPECT_EQ(Camera::Main(world), &player);
    // Priority is read when asked.
    player.priority = -10;
    EXPECT_EQ(Camera::Main(world)->Object().Name(), "Low");
    // Each world has its own view.
    World other;
    EXPECT_EQ(Camera::Main(other), nullptr);
}

TEST_F(CameraTest, TheViewMatrixTurnsTheLeftHandedWorldIntoGlClipSpace) {
    Camera& cam = Add("Cam", 0);
    cam.GetTransform().SetPosition(vec3(1, 2, 3));
    struct Case {
        const char* name;
        vec3 yawPitch; // Euler degrees of the camera
        vec3 ahead, right, up;
    };
    const Case cases[] = {
        {"looking along +Z", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"turned right, along +X", {0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"pitched down 90", {90, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cam.GetTransform().SetEulerAngles(c.yawPitch);
        vec3 eye(1, 2, 3);
        vec3 centre = Ndc(cam, eye + c.ahead * 10.0f);
        EXPECT_NEAR(centre.x, 0, 1e-4);
        EXPECT_NEAR(centre.y, 0, 1e-4);
        EXPECT_GT(centre.z, -1);
        EXPECT_LT(centre.z, 1);
        EXPECT_GT(Ndc(cam, eye + c.ahead * 10.0f + c.right).x, 0.01f) << "right stays right: no mirror";
        EXPECT_GT(Ndc(cam, eye + c.ahead * 10.0f + c.up).y, 0.01f);
        EXPECT_NEAR(Ndc(cam, eye + c.ahead * cam.nearClip).z, -1, 1e-4);
        EXPECT_NEAR(Ndc(cam, eye + c.ahead * cam.farClip).z, 1, 1e-3);
        // A point behind the eye has w < 0 and is clipped.
        vec4 clip = cam.ProjectionMatrix(1) * cam.ViewMatrix() * vec4(eye - c.ahead, 1);
        EXPECT_LT(clip.w, 0);
    }
}

TEST_F(CameraTest, TheFieldOfViewIsVertical) {
    Camera& cam = Add("Cam", 0);
    cam.fieldOfView = 60;
    float t = std::tan(glm::radians(30.0f));
    // At 10 m ahead the top of the picture is 10 tan 30 up, whatever the aspect.
    EXPECT_NEAR(Ndc(cam, vec3(0, 10 * t, 10), 2.0f).y, 1, 1e-4);
    EXPECT_NEAR(Ndc(cam, vec3(10 * t * 2, 0, 10), 2.0f).x, 1, 1e-4);
}

TEST_F(CameraTest, ViewportRaysAndProjectedPointsAgree) {
    Camera::SetScreenSize(vec2(1280, 720));
    Camera& cam = Add("Cam", 0);
    cam.GetTransform().SetPosition(vec3(2, 1.6f, -4));
    cam.GetTransform().SetEulerAngles(vec3(15, 40, 0));
    Ray centre = cam.ViewportPointToRay(vec2(0.5f));
    EXPECT_NEAR(glm::length(centre.direction - cam.GetTransform().Forward()), 0, 1e-5);
    EXPECT_NEAR(
        glm::length(centre.origin - (vec3(2, 1.6f, -4) + cam.GetTransform().Forward() * cam.nearClip)), 0,
        1e-5);
    for (vec2 v : {vec2(0.5f), vec2(0, 0), vec2(1, 1), vec2(0.25f, 0.8f), vec2(0.9f, 0.1f)}) {
        SCOPED_TRACE(testing::Message() << v.x << ", " << v.y);
        Ray r = cam.ViewportPointToRay(v);
        EXPECT_NEAR(glm::length(r.direction), 1, 1e-5);
        vec3 p = cam.WorldToViewportPoint(r.GetPoint(7));
        EXPECT_NEAR(p.x, v.x, 1e-4);
        EXPECT_NEAR(p.y, v.y, 1e-4);
        EXPECT_GT(p.z, 7 * 0.5f) << "in front, distance along the view axis";
        // The same point through the matrices the renderer uses.
        vec3 ndc = Ndc(cam, r.GetPoint(7), Camera::Aspect());
        EXPECT_NEAR(ndc.x, v.x * 2 - 1, 1e-3);
        EXPECT_NEAR(ndc.y, v.y * 2 - 1, 1e-3);
    }
    // Screen points are pixels from the top left, as the pointer reports them.
    vec3 top = cam.WorldToScreenPoint(cam.ViewportPointToRay(vec2(0.5f, 0.9f)).GetPoint(5));
    EXPECT_NEAR(top.x, 640, 0.05f);
    EXPECT_NEAR(top.y, 72, 0.05f);
    Ray fromPixel = cam.ScreenPointToRay(vec2(640, 72));
    EXPECT_NEAR(glm::length(fromPixel.direction - cam.ViewportPointToRay(vec2(0.5f, 0.9f)).direction), 0,
                1e-5);
    EXPECT_LT(cam.WorldToViewportPoint(cam.GetTransform().Position() - cam.GetTransform().Forward()).z, 0);
}

TEST_F(CameraTest, TheScreenSizeMustBePositive) {
    Camera::SetScreenSize(vec2(800, 600));
    Camera::SetScreenSize(vec2(0, 600));
    EXPECT_EQ(Camera::ScreenSize(), vec2(800, 600));
    EXPECT_NEAR(Camera::Aspect(), 800.0f / 600, 1e-6);
    Camera::SetScreenSize(vec2(1280, 720));
}

} // namespace
