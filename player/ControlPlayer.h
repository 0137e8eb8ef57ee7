#pragma once
// The first-person walking controller on the player body: the stick walks the body along the camera's
// yaw, a strong gravity pulls it down, the jump button lifts it, footsteps loop while it walks, a
// repel pushes it for one second and a rewarded video speeds it up by 1.5 for 60 seconds.
#include <functional>

#include "platform/content/Declaration.h"
#include "platform/media/AnimatorRef.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/media/UiJoystick.h"
#include "platform/physics/CharacterController.h"

class ControlPlayer : public eng::Component {
    FACILITY_DECLARE(ControlPlayer)
  public:
    // Speed-up factor and how long it lasts, in seconds of game time.
    static constexpr float kSpeedUpFactor = 1.5f;
    static constexpr float kSpeedUpSeconds = 60.0f;
    // How long a repel pushes, in seconds of game time.
    static constexpr float kRepelSeconds = 1.0f;

    // The body that is moved; its grounded flag and height are read.
    eng::Ref<eng::CharacterController> characterController;
    // The on-screen stick (axes -1..1). Without one the world's input axes are read directly.
    eng::Ref<eng::UiJoystick> joystick;
    // Walking speed in units per second (x 1.5 while sped up).
    float speedMove = 5;
    // Speed of a repel push in units per second.
    float forcePush = 8;
    // Walking allowed (the train ride clears it while the player rides).
    bool canMove = true;
    // Grounded flag read in the last movement frame.
    bool groundedPlayer = false;
    // Jump strength: the apex lies jumpHeight / 2 above the take-off point.
    float jumpHeight = 1;
    // Vertical motion carrier; only y ever changes.
    eng::vec3 playerVelocity{0};
    // Vertical acceleration in units per second squared (deliberately strong).
    float gravityValue = -90.81f;
    // Plays the footstep loops and the jump sound.
    eng::Ref<eng::AudioSource> audioPlayer;
    // Player input allowed (tutorials and cut-scenes clear it together with ControlCamera.isControl).
    bool isControl = true;
    eng::AudioClipPtr footStep;
    eng::AudioClipPtr footStepFlash;
    eng::AudioClipPtr jump;
    // First-person arms; bool "Run" mirrors the footsteps.
    eng::AnimatorRef aniPlayerItem;
    // Speed-up effect, active only while sped up.
    eng::Ref<eng::SceneObject> fxSpeedUp;
    bool isFootStep = false;
    // A jump may be requested (set on touching ground while falling).
    bool canJump = false;
    // A jump was requested; the next movement frame performs it.
    bool clickJump = false;
    // A repel is running: walking and gravity are suspended.
    bool isRepel = false;
    // No speed-up is running, so one may be bought.
    bool isCanSpeedUp = true;
    // Called once a requested speed-up has been granted (may be empty).
    std::function<void()> callBackSpeedUp;
    // The repel now running.
    eng::SequenceHandle sequenceRepel;

    // One movement frame: grounding, stick walk, jump, gravity. Run by the per-frame hook while play
    // is on and both gates are open.
    void EventControlPlayer();
    // HUD jump button: requests a jump when one may be made; otherwise the press is dropped.
    void EventJump();
    // Switches the footstep loop and the arms' "Run" bool; the same state again changes nothing.
    void SoundFootStep(bool isOn);
    // Offers a rewarded video for the speed-up; `callBack` runs once it is granted. While a speed-up
    // runs no video is offered and the callback is not called.
    void EventSpeedUp(std::function<void()> callBack);
    // HUD speed-up button: EventSpeedUp without a callback.
    void RunEventSpeedUp();
    // Pushes the player along `dir` (a unit vector) at forcePush for one second, starting this frame;
    // a new repel restarts the full second.
    void EventRepel(eng::vec3 dir);

    void OnActivate() override;
    void OnFrame() override;

  protected:
    // The 60-second speed-up.
    eng::Sequence CountDownSpeed();
    // The repel: one push per frame until a second of game time has passed.
    eng::Sequence RunEventRepel(eng::vec3 dir);

  private:
    eng::vec2 StickAxes() const;
    // World yaw of the main camera in degrees (the body's when there is no camera).
    float CameraYaw() const;
    void Move(const eng::vec3& delta);
    void GrantSpeedUp();
};
