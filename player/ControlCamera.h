#pragma once
// The look camera: drags over the HUD's look area turn the player's camera (pitch and yaw on the
// camera's own transform; the body does not turn), the pitch held between two limits.
#include "platform/content/Declaration.h"

class ControlCamera : public eng::Component {
    FACILITY_DECLARE(ControlCamera)
  public:
    // Share of the remaining turn the camera covers per drag event.
    static constexpr float kLookInterpolation = 0.8f;

    // The player's camera; its local rotation is driven here.
    eng::Ref<eng::SceneObject> cameraPlayer;
    // Base look sensitivity, multiplied by the player's setting (InfoPlayer::SettingSensitivity).
    float sensivitePlayer = 20;
    // Pitch target in degrees, positive looks down.
    float xRotation = 0;
    // Yaw target in degrees, unbounded.
    float yRotation = 0;
    // Look input allowed (cleared together with ControlPlayer.isControl).
    bool isControl = true;
    // Normal pitch limits in degrees.
    float maxLookXNormal = 80;
    float minLookXNormal = -80;
    // Pitch limits in force.
    float maxLookX = 80;
    float minLookX = -80;

    // Restores the normal pitch limits.
    void SetLimitLook();

    void OnCreate() override;
    void OnActivate() override;
    // Turns the camera by the drag's pixels: right turns right, up looks up. Ignored without control.
    void OnDrag(const eng::DragEvent& drag) override;

  private:
    // Takes the angles from the camera's local rotation, pitch mapped into (-180, 180].
    void ReadAngles();

    // What the last drag wrote; anything else found on the camera was set from outside.
    eng::quat written_{1, 0, 0, 0};
};
