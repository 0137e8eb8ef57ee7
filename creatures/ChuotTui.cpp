/*
 * Runs a one-shot death trap: the trigger checks who entered and whether a death may start, ends
 * play, then hands over to a timed sequence. That sequence hides the kangaroo, brings it back for
 * the leap and finally opens the lose panel.
 */
#include "creatures/ChuotTui.h"

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/MenuManager.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Tween.h"

FACILITY_REGISTER(ChuotTui, eng::Component) {
    d.Field("killPlayer", &ChuotTui::killPlayer);
    d.Field("aniChuot", &ChuotTui::aniChuot);
    d.Field("posChuotKill", &ChuotTui::posChuotKill);
    d.Field("audioKill", &ChuotTui::audioKill);
}

void ChuotTui::OnTriggerEnter(eng::Collider& other) {
    if (isSprung || !other.Object().CompareTag("Player") || !GameManager::CanStartDeath()) return;
    // Set before the sequence starts, so entering again during its waits cannot start it twice.
    isSprung = true;
    // Play ends here, as at every other death, so no second death or chapter end can start.
    GameManager::ins->isGamePlay = false;
    StartSequence(EventKillPlayer());
}

eng::Sequence ChuotTui::EventKillPlayer() {
    eng::Animator* kangaroo = aniChuot.Get();
    if (kangaroo) kangaroo->Object().SetActive(false);
    if (MenuManager::ins && MenuManager::ins->panelGamePlay)
        MenuManager::ins->panelGamePlay->SetActive(false);
    if (audioKill) audioKill->Play();
    co_await eng::WaitSeconds(kHideSeconds);

    // Fetched again because the animator may have been destroyed during the wait.
    kangaroo = aniChuot.Get();
    if (kangaroo) kangaroo->Object().SetActive(true);
    if (killPlayer) killPlayer->SetActive(true);
    if (kangaroo && posChuotKill) {
        eng::TweenMove(kangaroo->GetTransform(), posChuotKill->GetTransform().Position(), kLeapSeconds)
            .OnComplete([leaper = eng::Ref<eng::Animator>(kangaroo)] {
                if (leaper) leaper->SetTrigger("Attack");
            });
    } else {
        // With no landing point there is no leap to wait for, so the attack triggers at once.
        aniChuot.SetTrigger("Attack");
    }
    // The tween runs alongside this wait: 3.0 s includes the 0.5 s leap, which leaves 2.5 s
    // between landing and the lose panel.
    co_await eng::WaitSeconds(kLoseDelay);
    if (MenuManager::ins && MenuManager::ins->panelLose) MenuManager::ins->panelLose->SetActive(true);
    AudioManager::PlayCue(TypeSound::Lose);
}
