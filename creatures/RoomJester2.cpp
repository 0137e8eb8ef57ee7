/*
 * Runs the tower-room minigame as a chain of sequences. The player's entry stops the jester and
 * starts IntroMission, which shows the intro camera and then starts the countdown and the tower
 * launcher side by side. Running out of time and leaving the room both go through StartDeath,
 * which turns GameManager's isGamePlay off before it starts the death sequence. That shared flag
 * also ends the tower launcher, while isStartMission and isIntroStartMinigame decide which trigger
 * events count.
 */
#include "creatures/RoomJester2.h"

#include <cmath>
#include <cstdio>

#include "core/GameManager.h"
#include "core/MenuManager.h"
#include "creatures/IntroRoomJester.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Tween.h"
#include "platform/runtime/World.h"
#include "player/ControlCamera.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(RoomJester2, eng::Component) {
    d.Field("cameraIntro", &RoomJester2::cameraIntro);
    d.Field("tuThap", &RoomJester2::tuThap);
    d.Field("timeMiniGame", &RoomJester2::timeMiniGame);
    d.Field("txtTime", &RoomJester2::txtTime);
    d.Field("introRoomJester", &RoomJester2::introRoomJester);
    d.Field("isStartMission", &RoomJester2::isStartMission);
    d.Field("posDoor", &RoomJester2::posDoor);
    d.Field("isIntroStartMinigame", &RoomJester2::isIntroStartMinigame);
}

std::string RoomJester2::FormatTime(int seconds) {
    // The minutes are not wrapped into hours: 75 gives 01:15 and 3600 gives 60:00.
    if (seconds < 0) seconds = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

void RoomJester2::ShowTime() {
    // The fraction is cut, not rounded: 59.98 reads 00:59, and 00:00 already shows during the last
    // second before the death.
    if (txtTime) txtTime->text = FormatTime(static_cast<int>(std::trunc(timeMiniGame)));
}

void RoomJester2::OnFirstActivate() {
    ShowTime();
}

void RoomJester2::OnTriggerEnter(eng::Collider& other) {
    if (!other.Object().CompareTag("Player") || !GameManager::ins || !GameManager::ins->isGamePlay ||
        isStartMission)
        return;
    // Set before the sequence starts, so a second enter event cannot start a second intro.
    isStartMission = true;
    if (auto* jester = introRoomJester.Get()) {
        if (jester->navJester) jester->navJester->SetEnabled(false);
        jester->StopSequenceJesterChase();
        if (jester->audioJester) jester->audioJester->Stop();
        if (jester->audioJester2) jester->audioJester2->Stop();
        jester->aniJester.SetTrigger("Idle");
    } else {
        // Without a jester the intro, the countdown and the towers still run.
        eng::Log::ErrorF("RoomJester2 on ", Object().Path(),
                         ": no jester (introRoomJester); nothing is parked");
    }
    StartSequence(IntroMission());
}

eng::Sequence RoomJester2::IntroMission() {
    IntroRoomJester::SetPlayerControl(false);
    if (MenuManager::ins) MenuManager::ins->ActiveCutScene(false);
    // Must be set before the first wait: from here until the countdown starts, OnTriggerExit
    // ignores the player.
    isIntroStartMinigame = true;
    if (cameraIntro) cameraIntro->SetActive(true);
    co_await eng::WaitSeconds(kIntroCameraSeconds);
    if (cameraIntro) cameraIntro->SetActive(false);
    co_await eng::WaitSeconds(kIntroEndDelay);
    StartSequence(CountDownTime());
    StartSequence(EventStartMiniGame());
    isIntroStartMinigame = false;
    // Killed during the intro: the controls and the HUD stay off.
    if (GameManager::CanStartDeath()) {
        IntroRoomJester::SetPlayerControl(true);
        if (MenuManager::ins) MenuManager::ins->ActiveCutScene(true);
    }
}

eng::Sequence RoomJester2::CountDownTime() {
    for (;;) {
        // The first step is taken before any wait, so with 60 s the clock leaves 01:00 at once.
        // The loop does not look at isGamePlay: after a fatal exit it runs on to zero, where
        // StartDeath makes its own check.
        timeMiniGame -= GetWorld().Time().deltaTime;
        ShowTime();
        if (timeMiniGame <= 0) {
            StartDeath();
            co_return;
        }
        co_await eng::NextFrame();
    }
}

eng::Sequence RoomJester2::EventStartMiniGame() {
    for (size_t count = 0;; ++count) {
        // Tested before each launch, so no tower starts once play is off, and an empty list ends
        // here at once. An empty entry still uses up its interval, which keeps the later towers on
        // time.
        if (!GameManager::ins || !GameManager::ins->isGamePlay || count >= tuThap.size()) co_return;
        if (auto* tower = tuThap[count].Get())
            tower->SetActive(true);
        else
            eng::Log::ErrorF("RoomJester2 on ", Object().Path(), ": tuThap[", count, "] is empty");
        co_await eng::WaitSeconds(kTowerInterval);
        co_await eng::NextFrame();
    }
}

void RoomJester2::OnTriggerExit(eng::Collider& other) {
    if (!other.Object().CompareTag("Player") || !isStartMission || isIntroStartMinigame) return;
    // Carried out by the chapter's end, or already dead: no second ending.
    if (!GameManager::CanStartDeath()) return;
    // Stepping back in does not restart the intro: OnTriggerEnter also needs isGamePlay, which
    // StartDeath turns off.
    isStartMission = false;
    StartDeath();
}

void RoomJester2::StartDeath() {
    if (!GameManager::CanStartDeath()) return;
    // This death is claimed now, so nothing else kills meanwhile and no more towers set off; the
    // jester's contact carries it out though play is off.
    GameManager::ins->isGamePlay = false;
    StartSequence(EventDelayPlayerDie());
}

eng::Sequence RoomJester2::EventDelayPlayerDie() {
    auto* jester = introRoomJester.Get();
    if (!jester) {
        eng::Log::ErrorF("RoomJester2 on ", Object().Path(),
                         ": no jester (introRoomJester); the death has no killer");
        co_return;
    }
    // Armed before the jester is moved, because the contact made by the move at the end is what
    // kills.
    jester->ArmKill();
    IntroRoomJester::SetPlayerControl(false);
    if (MenuManager::ins && MenuManager::ins->panelGamePlay)
        MenuManager::ins->panelGamePlay->SetActive(false);
    if (jester->audioJester2) {
        jester->audioJester2->SetClip(jester->jesterAttack2);
        jester->audioJester2->loop = false;
        jester->audioJester2->Play();
    }
    // Held as a Ref because it is used again after the wait; the raw jester pointer is used only
    // before it.
    eng::Ref<eng::SceneObject> jesterObject(jester->aniJester.Get() ? &jester->aniJester.Get()->Object()
                                                                    : nullptr);
    auto* player = PlayerManager::ins;
    eng::SceneObject* camera =
        player && player->controlCamera ? player->controlCamera->cameraPlayer.Get() : nullptr;
    if (camera && jesterObject) {
        eng::vec3 look = jesterObject->GetTransform().Position() - camera->GetTransform().Position();
        // Without the height difference the camera turns level. A jester straight above or below
        // leaves a zero vector, which has no direction, so the turn is skipped.
        look.y = 0;
        if (glm::length(look) > 1e-5f)
            eng::TweenRotate(camera->GetTransform(), eng::LookRotation(glm::normalize(look)),
                             kLookTurnSeconds);
    }
    // The turn takes 1 s of these 3 s, which leaves about 2 s of facing the jester.
    co_await eng::WaitSeconds(kJesterMoveDelay);
    if (jesterObject && PlayerManager::ins) {
        // Read after the wait, so the jester lands where the player is now. It keeps its own
        // height: player (4, 1, 7) and jester height 0.2 give (4, 0.2, 7).
        eng::vec3 at = PlayerManager::ins->GetTransform().Position();
        auto& t = jesterObject->GetTransform();
        t.SetPosition(eng::vec3(at.x, t.Position().y, at.z));
    }
}
