/*
 * Steers a navigation agent after the player and turns one contact into a timed death. The chase
 * loop keeps isChase in step with the agent's speed, and the trigger handler accepts a contact
 * only while that flag is set. A kill raises isKilling, which nothing lowers, and replaces the
 * chase with the attack timeline; later contacts and chase requests are then ignored.
 */
#include "creatures/KanguroChpater1.h"

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/MenuManager.h"
#include "platform/physics/Collider.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(KanguroChpater1, eng::Component) {
    d.Field("nav", &KanguroChpater1::nav);
    d.Field("ani", &KanguroChpater1::ani);
    d.Field("isChase", &KanguroChpater1::isChase);
    d.Field("audioChuotTui", &KanguroChpater1::audioChuotTui);
    d.Field("clipAttack", &KanguroChpater1::clipAttack);
    d.Field("cameraAttack", &KanguroChpater1::cameraAttack);
    d.Field("skinnedMesh", &KanguroChpater1::skinnedMesh);
    d.Field("linkMesh", &KanguroChpater1::linkMesh);
    d.Op("EventSoundJump", &KanguroChpater1::EventSoundJump);
    d.Op("EventAttack", &KanguroChpater1::EventAttack);
}

void KanguroChpater1::EventChasePlayer(bool chase) {
    // After a kill the attack timeline must run to its lose panel.
    if (isKilling) return;
    if (chase)
        StartSequence(RunEventChasePlayer());
    else
        StopAllSequences();
}

eng::Sequence KanguroChpater1::RunEventChasePlayer() {
    if (skinnedMesh) skinnedMesh->SetWeight(0, 0);
    for (;;) {
        FollowPlayer();
        co_await eng::NextFrame();
    }
}

void KanguroChpater1::FollowPlayer() {
    if (!nav) return;
    if (PlayerManager::ins) nav->SetDestination(PlayerManager::ins->GetTransform().Position());
    bool moving = glm::length(nav->Velocity()) >= kRestSpeed;
    if (!moving) {
        // Triggers fire only when the state changes; without the flag, "Idle" or "Jump" would be
        // set again every frame.
        if (isChase) {
            isChase = false;
            ani.SetTrigger("Idle");
        }
    } else if (!isChase) {
        isChase = true;
        ani.SetTrigger("Jump");
    }
}

void KanguroChpater1::EventSoundJump() {
    if (audioChuotTui) audioChuotTui->Play();
}

void KanguroChpater1::EventAttack() {
    if (isKilling) return;
    isKilling = true;
    if (MenuManager::ins && MenuManager::ins->panelGamePlay)
        MenuManager::ins->panelGamePlay->SetActive(false);
    if (nav) nav->SetEnabled(false);
    // Must come before DelayKill is started: in the opposite order it would stop the attack
    // timeline too, and the lose panel would never appear.
    StopAllSequences();
    StartSequence(DelayKill());
}

void KanguroChpater1::OnTriggerEnter(eng::Collider& other) {
    if (!other.Object().CompareTag("Player") || !isChase || isKilling) return;
    if (!GameManager::CanStartDeath()) return;
    EventAttack();
    // The chase loop has been stopped by now, so FollowPlayer cannot follow this with another
    // "Jump"; the figure idles until "Attack" half a second later.
    ani.SetTrigger("Idle");
    GameManager::ins->isGamePlay = false;
}

eng::Sequence KanguroChpater1::DelayKill() {
    if (cameraAttack) cameraAttack->SetActive(true);
    if (audioChuotTui) audioChuotTui->Play();
    co_await eng::WaitSeconds(kAttackDelay);
    // Heard at the next EventSoundJump the attack animation calls.
    if (audioChuotTui) audioChuotTui->SetClip(clipAttack);
    ani.SetTrigger("Attack");
    co_await eng::WaitSeconds(kLoseDelay);
    if (MenuManager::ins && MenuManager::ins->panelLose) MenuManager::ins->panelLose->SetActive(true);
    AudioManager::PlayCue(TypeSound::Lose);
}
