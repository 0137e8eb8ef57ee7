/*
 * Plays a single scripted kill. The trigger volume and EventAttack both lead to StartAttackPlayer,
 * where isAttack_ lets only the first one through. RunAttackPlayer then hides the game panel,
 * turns the view, waits, and calls StepTowards once a frame until the monster is in reach, after
 * which the attack camera and the lose panel follow. The target is the position taken at the
 * start, so moving away afterwards does not change where the monster goes.
 */
#include "creatures/YeuTinhXanh.h"

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/MenuManager.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Tween.h"
#include "platform/runtime/World.h"
#include "player/ControlCamera.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(YeuTinhXanh, eng::Component) {
    d.Field("ani", &YeuTinhXanh::ani);
    d.Field("offsetPlayer", &YeuTinhXanh::offsetPlayer);
    d.Field("audioYeuTinh", &YeuTinhXanh::audioYeuTinh);
    d.Field("clipAttack", &YeuTinhXanh::clipAttack);
    d.Field("speedMove", &YeuTinhXanh::speedMove);
    d.Field("speedRotate", &YeuTinhXanh::speedRotate);
    d.Field("posPlayerLook", &YeuTinhXanh::posPlayerLook);
    d.Field("cameraAttack", &YeuTinhXanh::cameraAttack);
    d.Op("EventAttack", &YeuTinhXanh::EventAttack);
}

eng::Transform& YeuTinhXanh::Body() const {
    eng::Animator* a = ani.Get();
    return a ? a->GetTransform() : GetTransform();
}

void YeuTinhXanh::OnTriggerEnter(eng::Collider& other) {
    if (isAttack_ || !other.Object().CompareTag("Player") || !GameManager::CanStartDeath()) return;
    // Play ends here, as at every other death, so no second death or chapter end can start.
    GameManager::ins->isGamePlay = false;
    StartAttackPlayer(other.GetTransform().Position());
}

void YeuTinhXanh::EventAttack() {
    if (!PlayerManager::ins) {
        eng::Log::ErrorF("YeuTinhXanh on ", Object().Path(), ": no player to attack");
        return;
    }
    StartAttackPlayer(PlayerManager::ins->GetTransform().Position());
}

void YeuTinhXanh::StartAttackPlayer(const eng::vec3& target) {
    if (isAttack_) return;
    // Nothing in this class clears the flag, so the object attacks once in its life.
    isAttack_ = true;
    StartSequence(RunAttackPlayer(target));
}

void YeuTinhXanh::TurnViewToLook() {
    ControlCamera* look = PlayerManager::ins ? PlayerManager::ins->controlCamera.Get() : nullptr;
    eng::SceneObject* view = look ? look->cameraPlayer.Get() : nullptr;
    if (!view || !posPlayerLook) {
        eng::Log::ErrorF("YeuTinhXanh on ", Object().Path(),
                         ": no player camera or no posPlayerLook; the view stays where it is");
        return;
    }
    eng::Transform& t = view->GetTransform();
    eng::vec3 to = posPlayerLook->GetTransform().Position() - t.Position();
    // A camera already at the point has no direction to turn to.
    if (glm::length(to) < 1e-6f) return;
    eng::TweenRotate(t, eng::LookRotation(glm::normalize(to)), kLookSeconds);
}

bool YeuTinhXanh::StepTowards(const eng::vec3& target, float dt) {
    eng::Transform& t = Body();
    eng::vec3 position = t.Position();
    // The aim is always 1 unit below the current height, so the sinking gets steeper as the target
    // nears. At flat distance 3, speed 1 and dt 0.02, the step is about 0.019 across and 0.006
    // down.
    eng::vec3 aim(target.x, position.y - kSinkPerStep, target.z);
    t.SetPosition(eng::MoveTowards(position, aim, speedMove * dt));

    if (PlayerManager::ins) {
        eng::vec3 player = PlayerManager::ins->GetTransform().Position();
        // The monster faces the player's present position although it travels to the stored
        // target. It turns by at most speedRotate * dt: 3 * 0.02 = 0.06 radians in a frame of 0.02
        // s.
        eng::vec3 flat(player.x - t.Position().x, 0, player.z - t.Position().z);
        if (glm::length(flat) > 1e-6f) {
            eng::vec3 forward = eng::RotateTowards(t.Forward(), glm::normalize(flat), speedRotate * dt);
            if (glm::length(forward) > 1e-6f) t.SetRotation(eng::LookRotation(glm::normalize(forward)));
        }
    }
    // Within 3-D reach means within flat reach too; the flat test alone also lets a monster that has
    // sunk past the target's height strike instead of sinking for ever.
    return eng::FlatDistance(t.Position(), target) < offsetPlayer;
}

// The target is taken by value because the sequence lives on after the caller returns; a reference
// could dangle after the first wait.
eng::Sequence YeuTinhXanh::RunAttackPlayer(eng::vec3 target) {
    if (MenuManager::ins && MenuManager::ins->panelGamePlay)
        MenuManager::ins->panelGamePlay->SetActive(false);
    if (audioYeuTinh) audioYeuTinh->Stop();
    TurnViewToLook();
    if (audioYeuTinh) {
        audioYeuTinh->SetClip(clipAttack);
        audioYeuTinh->loop = false;
        audioYeuTinh->Play();
    }
    co_await eng::WaitSeconds(kWakeDelay);

    ani.SetBool("Attack", true);
    ani.SetSpeed(1);
    // The first step comes before any wait, so a monster already in reach strikes in the same
    // frame.
    while (!StepTowards(target, GetWorld().Time().deltaTime))
        co_await eng::NextFrame();

    isStrike_ = true;
    if (cameraAttack) cameraAttack->SetActive(true);
    co_await eng::WaitSeconds(kLoseDelay);
    if (MenuManager::ins && MenuManager::ins->panelLose) MenuManager::ins->panelLose->SetActive(true);
    // Outside the panel's test, so the cue sounds even when there is no lose panel.
    AudioManager::PlayCue(TypeSound::Lose);
}
