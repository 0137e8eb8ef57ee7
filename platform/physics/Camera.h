#pragma once
// A camera: a perspective view from its object, looking along the object's forward axis (+Z) with
// its up axis (+Y) up. Of a world's active cameras the one with the highest priority is the view;
// between equals, the one activated last. A scripted camera takes the view simply by being active
// with a higher priority than the player's, and gives it back when it is deactivated.
// Viewport points run from (0, 0) at the bottom left to (1, 1) at the top right; screen points are
// pixels from the top left, y down, as the pointer and the UI measure them.
#include <glm/mat4x4.hpp>

#include "platform/content/Declaration.h"
#include "platform/physics/Ray.h"

namespace eng {

class Camera : public Component {
    FACILITY_DECLARE(Camera)
  public:
    // Vertical field of view in degrees.
    float fieldOfView = 60;
    // Distances of the near and far clipping planes in metres.
    float nearClip = 0.3f;
    float farClip = 1000;
    int priority = 0;

    // The ray from the near plane through a viewport point, unit direction.
    Ray ViewportPointToRay(const vec2& viewport) const;
    // The ray through a screen pixel (top-left origin).
    Ray ScreenPointToRay(const vec2& pixels) const;
    // Viewport x, y of a world point, and z its distance in front of the camera in metres
    // (negative behind it).
    vec3 WorldToViewportPoint(const vec3& world) const;
    // Screen pixels x, y (top-left origin) of a world point; z as for the viewport.
    vec3 WorldToScreenPoint(const vec3& world) const;
    // World to GL eye space: the camera at the origin looking down -Z, +X right, +Y up. This is where
    // the left-handed world turns right-handed, so the picture is not mirrored.
    glm::mat4 ViewMatrix() const;
    // GL clip space from eye space (depth -1 at the near plane to 1 at the far one).
    glm::mat4 ProjectionMatrix(float aspect) const;
    // Width over height of the screen it draws to.
    static float Aspect();

    // The view of `world`: its highest-priority active camera, or null when none is active.
    static Camera* Main(const World& world);
    // The screen the cameras draw to, in pixels (1280 x 720 until the device says otherwise).
    static void SetScreenSize(const vec2& pixels);
    static vec2 ScreenSize();

    ~Camera() override;
    void OnActivate() override;
    void OnDeactivate() override;

  private:
    uint64_t activation_ = 0;
};

} // namespace eng
