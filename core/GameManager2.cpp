/*
 * Drives the end of chapter 2 on top of the base controller. StartEndGame2 changes the play flags
 * and starts EndSequence, which waits, fades and then calls NextChaptter.
 */
#include "core/GameManager2.h"

#include "core/MenuManager.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Tween.h"
#include "player/ControlFlycam.h"

GameManager2* GameManager2::ins = nullptr;

FACILITY_REGISTER(GameManager2, GameManager) {
    d.Field("uiMissionKimTiem", &GameManager2::uiMissionKimTiem);
    d.Field("uiMissionColorThuoc", &GameManager2::uiMissionColorThuoc);
    d.Field("txtMissionKimTiem", &GameManager2::txtMissionKimTiem);
    d.Field("txtMissionColorThuoc", &GameManager2::txtMissionColorThuoc);
    d.Field("eventControlFlycam", &GameManager2::eventControlFlycam);
    d.Field("cameraControlFlyCam", &GameManager2::cameraControlFlyCam);
    d.Field("fadeEndGame", &GameManager2::fadeEndGame);
    d.Op("EndGame2", &GameManager2::EndGame2);
}

void GameManager2::OnFirstActivate() {
    ins = this;
}

void GameManager2::OnDestroy() {
    // Clears the pointer only if it still names this object, so a controller activated since then
    // keeps its place.
    if (ins == this) ins = nullptr;
    GameManager::OnDestroy();
}

bool GameManager2::StartEndGame2() {
    if (isEndGame || !isGamePlay) return false;
    if (MenuManager::ins && MenuManager::ins->panelGamePlay)
        MenuManager::ins->panelGamePlay->SetActive(false);
    // Play stops before the wait begins, unlike chapter 1, which clears the flag after its fade.
    isGamePlay = false;
    isEndGame = true;
    StartSequence(EndSequence());
    return true;
}

eng::Sequence GameManager2::EndSequence() {
    co_await eng::WaitSeconds(kEndWait);
    // The fade outlives this sequence, so its callback tests the reference before using the
    // controller.
    eng::Ref<GameManager2> self(this);
    FadeToBlackThen(fadeEndGame.Get(), kEndFade, [self] {
        if (self) self->NextChaptter();
    });
}
