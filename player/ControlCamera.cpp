#include "player/ControlCamera.h"

#include <algorithm>
#include <cmath>

#include "core/InfoPlayer.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

FACILITY_REGISTER(ControlCamera, eng::Component) {
    d.Field("cameraPlayer", &ControlCamera::cameraPlayer);
    d.Field("sensivitePlayer", &ControlCamera::sensivitePlayer);
    d.Field("xRotation", &ControlCamera::xRotation);
    d.Field("yRotation", &ControlCamera::yRotation);
    d.Field("isControl", &ControlCamera::isControl);
    d.Field("maxLookXNormal", &ControlCamera::maxLookXNormal);
    d.Field("minLookXNormal", &ControlCamera::minLookXNormal);
    d.Field("maxLookX", &ControlCamera::maxLookX);
    d.Field("minLookX", &ControlCamera::minLookX);
    d.Op("SetLimitLook", &ControlCamera::SetLimitLook);
}

void ControlCamera::OnCreate() {
    SetLimitLook();
}

void ControlCamera::SetLimitLook() {
    maxLookX = maxLookXNormal;
    minLookX = minLookXNormal;
}

void ControlCamera::OnActivate() {
    if (!cameraPlayer) {
        eng::Log::ErrorF("ControlCamera on ", Object().Path(), ": no cameraPlayer");
        return;
    }
    ReadAngles();
}

void ControlCamera::ReadAngles() {
    eng::Transform& cam = cameraPlayer->GetTransform();
    eng::vec3 euler = cam.LocalEulerAngles();
    // Reported 0-360: a camera pitched 10 degrees up reads 350, which the clamp would snap to the
    // lower limit on the first drag.
    xRotation = eng::WrapAngle180(euler.x);
    yRotation = euler.y;
    written_ = cam.LocalRotation();
}

void ControlCamera::OnDrag(const eng::DragEvent& drag) {
    if (!isControl || !cameraPlayer) return;
    eng::Transform& cam = cameraPlayer->GetTransform();
    // A script (the runner's aim, a cut-scene) turned the camera since the last drag: go on from there.
    if (std::abs(glm::dot(cam.LocalRotation(), written_)) < 0.999999f) ReadAngles();

    const float dt = GetWorld().Time().deltaTime;
    const float k = sensivitePlayer * InfoPlayer::SettingSensitivity;
    // Screen pixels run y down; the look runs "up is positive", so dragging up looks up.
    const float up = -drag.delta.y;
    // max of min, not std::clamp: limits crossed in content must not be undefined behaviour.
    xRotation = std::max(minLookX, std::min(maxLookX, xRotation - dt * (up * k)));
    yRotation += dt * (drag.delta.x * k);

    eng::quat target = eng::EulerToQuat(eng::vec3(xRotation, yRotation, 0));
    written_ = eng::Nlerp(cam.LocalRotation(), target, kLookInterpolation);
    cam.SetLocalRotation(written_);
}
