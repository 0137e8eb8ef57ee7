/*
 * Turns the stick, the jump button, repels and speed-up grants into moves of one character
 * controller. OnFrame runs one movement frame while play is on and both gates are open; otherwise
 * it silences the footsteps. A jump press only leaves a flag for the next movement frame, while a
 * repel moves the body from its own sequence and blocks the movement frame through isRepel.
 * isCanSpeedUp, cleared when a speed-up is granted, also selects the footstep clip, and isFootStep
 * tells a change of pace whether the loop must be played again.
 */
#include "player/ControlPlayer.h"

#include <cmath>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "monetisation/ManagerAds.h"
#include "platform/media/InputState.h"
#include "platform/physics/Camera.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(ControlPlayer, eng::Component) {
    d.Field("characterController", &ControlPlayer::characterController);
    d.Field("joystick", &ControlPlayer::joystick);
    d.Field("speedMove", &ControlPlayer::speedMove);
    d.Field("forcePush", &ControlPlayer::forcePush);
    d.Field("canMove", &ControlPlayer::canMove);
    d.Field("groundedPlayer", &ControlPlayer::groundedPlayer);
    d.Field("jumpHeight", &ControlPlayer::jumpHeight);
    d.Field("playerVelocity", &ControlPlayer::playerVelocity);
    d.Field("gravityValue", &ControlPlayer::gravityValue);
    d.Field("audioPlayer", &ControlPlayer::audioPlayer);
    d.Field("isControl", &ControlPlayer::isControl);
    d.Field("footStep", &ControlPlayer::footStep);
    d.Field("footStepFlash", &ControlPlayer::footStepFlash);
    d.Field("jump", &ControlPlayer::jump);
    d.Field("aniPlayerItem", &ControlPlayer::aniPlayerItem);
    d.Field("fxSpeedUp", &ControlPlayer::fxSpeedUp);
    d.Field("isFootStep", &ControlPlayer::isFootStep);
    d.Field("canJump", &ControlPlayer::canJump);
    d.Field("clickJump", &ControlPlayer::clickJump);
    d.Field("isRepel", &ControlPlayer::isRepel);
    d.Field("isCanSpeedUp", &ControlPlayer::isCanSpeedUp);
    d.Op("EventJump", &ControlPlayer::EventJump);
    d.Op("SoundFootStep", &ControlPlayer::SoundFootStep);
    d.Op("RunEventSpeedUp", &ControlPlayer::RunEventSpeedUp);
}

void ControlPlayer::OnActivate() {
    playerVelocity = eng::vec3(0);
    // A repel cut short by a deactivation ended with its sequence; it must not hold the player.
    isRepel = false;
    if (characterController) characterController->Move(eng::vec3(0));
    if (!characterController)
        eng::Log::ErrorF("ControlPlayer on ", Object().Path(), ": no characterController");
    if (!joystick)
        eng::Log::WarningF("ControlPlayer on ", Object().Path(),
                           ": no joystick; reading the input axes directly");
}

void ControlPlayer::OnFrame() {
    bool inPlay = GameManager::ins && GameManager::ins->isGamePlay;
    if (inPlay && canMove && isControl)
        EventControlPlayer();
    else
        SoundFootStep(false);
}

eng::vec2 ControlPlayer::StickAxes() const {
    if (joystick) return joystick->Axes();
    if (auto* input = eng::InputState::Of(GetWorld())) return input->Joystick();
    return eng::vec2(0);
}

float ControlPlayer::CameraYaw() const {
    if (PlayerManager::ins && PlayerManager::ins->mainCamera)
        return PlayerManager::ins->mainCamera->GetTransform().EulerAngles().y;
    return GetTransform().EulerAngles().y;
}

void ControlPlayer::Move(const eng::vec3& delta) {
    if (characterController) characterController->Move(delta);
}

void ControlPlayer::EventControlPlayer() {
    // Vertical speed, canJump and a waiting clickJump stay frozen during a repel and take effect
    // again afterwards. A footstep loop already sounding also goes on.
    if (isRepel) return;
    const float dt = GetWorld().Time().deltaTime;

    groundedPlayer = characterController && characterController->IsGrounded();
    // Only a falling speed is cleared, so a body still reported as grounded just after take-off
    // keeps its lift. Gravity is added again below: at dt 0.02 a standing body gets -1.82 units
    // per second and is pressed down by about 0.036 units a frame, instead of gathering fall
    // speed.
    if (groundedPlayer && playerVelocity.y < 0) {
        playerVelocity.y = 0;
        canJump = true;
    }

    eng::vec2 axes = StickAxes();
    if (axes.x != 0 || axes.y != 0) {
        // Not normalised: a half-tilted stick walks at half speed.
        eng::vec3 walk = eng::RotateYaw(eng::vec3(axes.x, 0, axes.y), CameraYaw());
        Move(walk * speedMove * dt);
        // In the air the footsteps are neither started nor stopped.
        if (canJump) SoundFootStep(true);
    } else {
        SoundFootStep(false);
    }

    if (clickJump) {
        // With jumpHeight 1 and gravity -90.81 the take-off speed is sqrt(90.81), about 9.53 units
        // per second, and 9.53² / (2 * 90.81) gives an apex near 0.5. gravityValue must stay
        // negative while jumpHeight is positive, or the root has no real result.
        playerVelocity.y += std::sqrt(-jumpHeight * gravityValue);
        canJump = false;
        clickJump = false;
        // Must come before the jump clip is played, because it stops the shared source. Later
        // frames in the air ask for the state already set, so they return early and leave the jump
        // sound running.
        SoundFootStep(false);
        if (audioPlayer) {
            audioPlayer->SetClip(jump);
            audioPlayer->loop = false;
            audioPlayer->Play();
        }
    }

    playerVelocity.y += gravityValue * dt;
    Move(playerVelocity * dt);
}

void ControlPlayer::EventJump() {
    if (canJump) clickJump = true;
}

void ControlPlayer::SoundFootStep(bool isOn) {
    // Called on nearly every frame; without this check Play would restart the loop each time and
    // Stop would cut off a jump sound.
    if (isOn == isFootStep) return;
    isFootStep = isOn;
    if (isOn) {
        if (audioPlayer) {
            audioPlayer->SetClip(isCanSpeedUp ? footStep : footStepFlash);
            audioPlayer->loop = true;
            audioPlayer->Play();
        }
        aniPlayerItem.SetBool("Run", true);
    } else {
        if (audioPlayer) audioPlayer->Stop();
        aniPlayerItem.SetBool("Run", false);
    }
}

void ControlPlayer::RunEventSpeedUp() {
    EventSpeedUp({});
}

void ControlPlayer::EventSpeedUp(std::function<void()> callBack) {
    callBackSpeedUp = std::move(callBack);
    AudioManager::PlayCue(TypeSound::ClickUI);
    if (!isCanSpeedUp) return;
    if (!ManagerAds::ins) {
        eng::Log::ErrorF("ControlPlayer on ", Object().Path(), ": no ad manager; no speed-up video");
        return;
    }
    // The speed-up starts only on a granted result; any other result changes neither the speed nor
    // the effect.
    ManagerAds::ins->ShowRewarded(this, [this](bool granted) {
        if (granted) GrantSpeedUp();
    });
}

void ControlPlayer::GrantSpeedUp() {
    // A second grant while sped up would multiply the speed twice and divide it once.
    if (!isCanSpeedUp) return;
    if (fxSpeedUp) fxSpeedUp->SetActive(true);
    isCanSpeedUp = false;
    if (audioPlayer) {
        audioPlayer->SetClip(footStepFlash);
        // A new clip stops the source; footsteps that were sounding go on at the fast pace.
        if (isFootStep) audioPlayer->Play();
    }
    if (IsActive()) StartSequence(CountDownSpeed());
    if (callBackSpeedUp) {
        // Runs a copy, so a callback that calls EventSpeedUp again can replace callBackSpeedUp
        // without destroying the function being executed.
        auto call = callBackSpeedUp;
        call();
    }
}

// Scales the current speed instead of restoring a saved one: 5 becomes 7.5 and then 5 again, and a
// change made to speedMove in between is kept in proportion.
eng::Sequence ControlPlayer::CountDownSpeed() {
    speedMove *= kSpeedUpFactor;
    co_await eng::WaitSeconds(kSpeedUpSeconds);
    speedMove /= kSpeedUpFactor;
    isCanSpeedUp = true;
    if (fxSpeedUp) fxSpeedUp->SetActive(false);
    if (audioPlayer) {
        audioPlayer->SetClip(footStep);
        if (isFootStep)
            audioPlayer->Play();
        else
            audioPlayer->Stop();
    }
}

void ControlPlayer::EventRepel(eng::vec3 dir) {
    if (!IsActive()) return;
    // Two repels running together would push at double speed, and the older one would clear
    // isRepel before the newer had finished.
    StopSequence(sequenceRepel);
    sequenceRepel = StartSequence(RunEventRepel(dir));
}

eng::Sequence ControlPlayer::RunEventRepel(eng::vec3 dir) {
    float timeRepel = kRepelSeconds;
    isRepel = true;
    for (;;) {
        const float dt = GetWorld().Time().deltaTime;
        // The push comes before the time check, so even a very long frame pushes once. At
        // forcePush 8 and dt 0.02 each frame moves 0.16 units, about 8 units over the full second.
        // `dir` is not normalised here, so a longer vector pushes faster.
        Move(dir * forcePush * dt);
        timeRepel -= dt;
        if (timeRepel <= 0) {
            isRepel = false;
            co_return;
        }
        co_await eng::NextFrame();
    }
}
