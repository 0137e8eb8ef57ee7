/*
 * Keeps the active cameras of all worlds in one list, from which Main picks a world's view, and
 * converts between world, viewport and screen. Activation and deactivation maintain the list. The
 * conversions share one screen size, while ProjectionMatrix takes its aspect from the caller, so
 * picking matches the picture only if that aspect equals Aspect().
 */
#include "platform/physics/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace eng {

FACILITY_REGISTER(Camera, Component) {
    d.Field("fieldOfView", &Camera::fieldOfView);
    d.Field("nearClip", &Camera::nearClip);
    d.Field("farClip", &Camera::farClip);
    d.Field("priority", &Camera::priority);
}

namespace {
// Every active camera of every world; few enough to scan.
std::vector<Camera*>& Active() {
    static std::vector<Camera*> cameras;
    return cameras;
}
uint64_t gActivations = 0;
vec2 gScreen{1280, 720};

// The camera's placement without its scale: cameras are placed, never stretched.
glm::mat4 Pose(const Transform& t) {
    glm::mat4 m = glm::mat4_cast(t.Rotation());
    m[3] = vec4(t.Position(), 1);
    return m;
}
} // namespace

// Leaves the list even if still active, so Main never meets a dangling pointer.
Camera::~Camera() {
    OnDeactivate();
}

// Activating again adds no second entry but renews the number, so the camera wins ties in
// priority.
void Camera::OnActivate() {
    activation_ = ++gActivations;
    auto& a = Active();
    if (std::find(a.begin(), a.end(), this) == a.end()) a.push_back(this);
}

void Camera::OnDeactivate() {
    auto& a = Active();
    a.erase(std::remove(a.begin(), a.end(), this), a.end());
}

Camera* Camera::Main(const World& world) {
    Camera* best = nullptr;
    for (Camera* c : Active()) {
        if (&c->GetWorld() != &world) continue;
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->activation_ > best->activation_))
            best = c;
    }
    return best;
}

void Camera::SetScreenSize(const vec2& pixels) {
    // Written negated so that NaN is refused as well; the stored height stays positive, so Aspect
    // can divide by it.
    if (!(pixels.x > 0 && pixels.y > 0)) {
        Log::ErrorF("camera screen size ", pixels.x, " x ", pixels.y, " is not positive; kept ", gScreen.x,
                    " x ", gScreen.y);
        return;
    }
    gScreen = pixels;
}

vec2 Camera::ScreenSize() {
    return gScreen;
}

float Camera::Aspect() {
    return gScreen.x / gScreen.y;
}

glm::mat4 Camera::ViewMatrix() const {
    // Inverse of the pose, then flip Z: the world's forward (+Z) becomes GL's forward (-Z).
    glm::mat4 flip = glm::scale(glm::mat4(1), vec3(1, 1, -1));
    return flip * glm::inverse(Pose(GetTransform()));
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    float n = std::max(nearClip, 1e-4f);
    // Keeps far beyond near, or the projection would divide by zero: near 0.3 with far 0.1 gives
    // far 0.3003.
    float f = std::max(farClip, n * 1.001f);
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f)), std::max(aspect, 1e-4f), n,
                            f);
}

Ray Camera::ViewportPointToRay(const vec2& viewport) const {
    const Transform& t = GetTransform();
    float n = std::max(nearClip, 1e-4f);
    // Half the near plane's height: 60 degrees at 0.3 m gives about 0.173 m.
    float halfHeight = std::tan(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f)) * 0.5f) * n;
    vec2 ndc = viewport * 2.0f - 1.0f;
    // In the camera's own axes: +X right, +Y up, +Z forward.
    vec3 local(ndc.x * halfHeight * Aspect(), ndc.y * halfHeight, n);
    quat r = t.Rotation();
    return Ray{t.Position() + r * local, glm::normalize(r * local)};
}

Ray Camera::ScreenPointToRay(const vec2& pixels) const {
    // On a 1280 x 720 screen, pixel (640, 180) becomes viewport (0.5, 0.75).
    return ViewportPointToRay(vec2(pixels.x / gScreen.x, 1 - pixels.y / gScreen.y));
}

vec3 Camera::WorldToViewportPoint(const vec3& world) const {
    const Transform& t = GetTransform();
    vec3 local = glm::inverse(t.Rotation()) * (world - t.Position());
    float halfHeight = std::tan(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f)) * 0.5f);
    // Points behind the camera project mirrored, as a perspective divide does; z tells them apart.
    float depth = std::abs(local.z) > 1e-6f ? local.z : 1e-6f;
    // At 60 degrees, a point 10 m ahead and 5.77 m up lands at about 1, the top edge of the
    // viewport after the remap below.
    vec2 ndc(local.x / (depth * halfHeight * Aspect()), local.y / (depth * halfHeight));
    return vec3((ndc + 1.0f) * 0.5f, local.z);
}

vec3 Camera::WorldToScreenPoint(const vec3& world) const {
    vec3 v = WorldToViewportPoint(world);
    return vec3(v.x * gScreen.x, (1 - v.y) * gScreen.y, v.z);
}

} // namespace eng
