/*
 * Turns what the bot wants into input a player could give: stick axes, a drag over the look area
 * or a tap on a button. NextFrame has to run first in each frame, as it ages the cached button
 * list and look area and frees the one pointer gesture that Press and LookAt compete for.
 * Whichever of the two acts first takes it, and the other returns false until the next frame. The
 * stick does not use the pointer, so walking goes together with either.
 */
#include "app/AutoplayHands.h"

#include <algorithm>
#include <cmath>

#include "app/GameHost.h"
#include "core/InfoPlayer.h"
#include "platform/media/Button.h"
#include "platform/media/DragArea.h"
#include "platform/media/InputState.h"
#include "platform/media/UiSystem.h"
#include "platform/physics/Camera.h"
#include "player/ControlCamera.h"
#include "player/PlayerManager.h"

using namespace eng;

AutoplayHands::AutoplayHands(GameHost& host) : host_(host), sight_(host.World()) {}

// The counter goes up once, in the first test, so both caches go by the same frame number: the
// buttons are looked up again after every third frame, the look area after every thirtieth.
void AutoplayHands::NextFrame() {
    sight_.NextFrame();
    if (++frame_ % 3 == 0) opsLooked_ = false;
    if (frame_ % 30 == 0) lookArea_ = nullptr;
    pointerUsed_ = false;
}

std::vector<std::string> AutoplayHands::ClickableOps() {
    if (!opsLooked_) {
        opsLooked_ = true;
        ops_.clear();
        for (auto& b : host_.Ui().ListButtons())
            if (b.clickable && b.interactable && !b.call.empty()) ops_.push_back(b.call);
    }
    return ops_;
}

bool AutoplayHands::CanPress(const std::string& op) {
    auto ops = ClickableOps();
    return std::find(ops.begin(), ops.end(), op) != ops.end();
}

// A control without a rectangle counts as out of reach. The hit must be this very control, since
// another one lying over its centre would get the touch.
bool AutoplayHands::Reaches(UiControl& control) {
    auto rect = host_.Ui().RectOf(control.Object());
    if (!rect) return false;
    UiHit hit = host_.Ui().HitTest(rect->Center());
    return hit.control == &control && hit.reachable;
}

bool AutoplayHands::Press(const std::string& op) {
    if (pointerUsed_ || !CanPress(op)) return false;
    // The buttons were looked at a few frames ago: a panel opened since may cover this one now, and
    // a finger on it would press the panel instead.
    Button* button = host_.Ui().FindButton(op);
    if (!button || !Reaches(*button) || !host_.Ui().PressButton(*button)) return false;
    pointerUsed_ = true;
    // A tap may open or close panels, so the next question about buttons looks afresh instead of
    // waiting for the third frame.
    opsLooked_ = false;
    return true;
}

SceneObject* AutoplayHands::Body() {
    return sight_.Body();
}

namespace {
Camera* ViewCamera() {
    return PlayerManager::ins && PlayerManager::ins->mainCamera ? PlayerManager::ins->mainCamera.Get()
                                                                : nullptr;
}
} // namespace

std::optional<vec3> AutoplayHands::Eye() {
    if (Camera* c = ViewCamera()) return c->GetTransform().Position();
    return std::nullopt;
}

// Taken from the camera's forward axis. Without a camera it gives 0, which looks the same as
// facing +Z.
float AutoplayHands::Yaw() {
    Camera* c = ViewCamera();
    return c ? YawOf(c->GetTransform().Rotation() * vec3(0, 0, 1)) : 0;
}

float AutoplayHands::Pitch() {
    Camera* c = ViewCamera();
    return c ? PitchOf(c->GetTransform().Rotation() * vec3(0, 0, 1)) : 0;
}

float AutoplayHands::YawOf(const vec3& dir) {
    return std::atan2(dir.x, dir.z) * kRad2Deg;
}

// Straight down gives 90 and (0, -1, 1) gives 45. A vector of almost no length has no direction
// and gives 0; the clamp keeps rounding from pushing the ratio outside what asin accepts.
float AutoplayHands::PitchOf(const vec3& dir) {
    float l = glm::length(dir);
    return l < 1e-6f ? 0 : std::asin(glm::clamp(-dir.y / l, -1.0f, 1.0f)) * kRad2Deg;
}

void AutoplayHands::Walk(const vec3& dir) {
    // The stick works relative to the view, so the world direction is turned back by the camera's
    // yaw: facing +X (yaw 90), a walk towards +X becomes the stick (0, 1). When the view turns,
    // the same direction needs other axes, so callers repeat Walk each frame.
    vec3 local = RotateYaw(vec3(dir.x, 0, dir.z), -Yaw());
    vec2 axes(glm::clamp(local.x, -1.0f, 1.0f), glm::clamp(local.z, -1.0f, 1.0f));
    if (axes == stick_) return;
    stick_ = axes;
    host_.Input().SetJoystick(axes);
}

bool AutoplayHands::LookAt(float yaw, float pitch, float tolerance) {
    float dYaw = WrapAngle180(yaw - Yaw());
    // The target is held to 75 degrees either way, so a request for 85 counts as reached at 75
    // instead of being chased for ever.
    float dPitch = glm::clamp(pitch, -75.0f, 75.0f) - Pitch();
    if (std::abs(dYaw) <= tolerance && std::abs(dPitch) <= tolerance) return true;
    if (!PlayerManager::ins || !PlayerManager::ins->controlCamera) return false;
    UiSystem& ui = host_.Ui();
    if (pointerUsed_) return false;
    DragArea* area = lookArea_.Get();
    if (!area || !area->Object().ActiveInHierarchy()) lookArea_ = area = ui.FindDragArea();
    // A panel over the look area (one that opened this very frame) would take the drag as a tap.
    if (!area || !Reaches(*area)) return false;
    // The look turns by step x sensitivity per pixel; half the error per frame settles without
    // overshooting the camera's own easing.
    float dt = host_.World().Time().deltaTime > 0 ? host_.World().Time().deltaTime : 1.0f / 60;
    float k = PlayerManager::ins->controlCamera->sensivitePlayer * InfoPlayer::SettingSensitivity;
    // The drag is divided by this product, so a sensitivity of zero must stop here.
    if (k <= 0) return false;
    // With 10 degrees to go, a step of 1/60 s and k = 6, this is 5 / 0.1 = 50 pixels. Each axis is
    // then limited to 0.4 of the screen's height, 432 pixels on a screen 1080 high, so a large
    // turn takes several frames.
    vec2 px(0.5f * dYaw / (dt * k), 0.5f * dPitch / (dt * k));
    float limit = ui.ScreenSize().y * 0.4f;
    px = glm::clamp(px, vec2(-limit), vec2(limit));
    ui.DragScripted(*area, px, 1);
    pointerUsed_ = true;
    return false;
}

bool AutoplayHands::LookTowards(const vec3& point, float tolerance) {
    auto eye = Eye();
    if (!eye) return false;
    vec3 d = point - *eye;
    return LookAt(YawOf(d), PitchOf(d), tolerance);
}
