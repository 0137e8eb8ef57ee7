/*
 * Runs chapter 1's drone-mission handover and its end. Invoking actionEndGame reaches EndGame1,
 * which starts EndSequence; after the wait and the fade, FinishEnd stops the train and moves to
 * the next chapter. Scene references may be missing: the steps that need them are skipped or
 * logged, and the rest still runs.
 */
#include "core/GameManagerGame1.h"

#include "core/HintManager.h"
#include "creatures/ControlTrain.h"
#include "creatures/KanguroChpater1.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Tween.h"

GameManagerGame1* GameManagerGame1::ins = nullptr;

FACILITY_REGISTER(GameManagerGame1, GameManager) {
    d.Field("controlTrain", &GameManagerGame1::controlTrain);
    d.Field("fadeEndGame", &GameManagerGame1::fadeEndGame);
    d.Field("uiMissionFlycam", &GameManagerGame1::uiMissionFlycam);
    d.Field("uiMissonSortDisk", &GameManagerGame1::uiMissonSortDisk);
    d.Field("uiMissionBoxWood", &GameManagerGame1::uiMissionBoxWood);
    d.Field("txtMissionFlycam", &GameManagerGame1::txtMissionFlycam);
    d.Field("txtMissonSortDisk", &GameManagerGame1::txtMissonSortDisk);
    d.Field("txtMissionBoxWood", &GameManagerGame1::txtMissionBoxWood);
    d.Field("kanguroChpater1", &GameManagerGame1::kanguroChpater1);
    d.Field("isShowPopup", &GameManagerGame1::isShowPopup);
    d.Op("EndGame1", &GameManagerGame1::EndGame1);
}

void GameManagerGame1::OnFirstActivate() {
    ins = this;
    // Registered under this object as owner; EndGame1 tolerates repeated invocations through
    // isEndGame.
    actionEndGame.Add(this, [this] { EndGame1(); });
}

void GameManagerGame1::OnDestroy() {
    if (ins == this) ins = nullptr;
    GameManager::OnDestroy();
}

ControlTrain* GameManagerGame1::Train() const {
    // Looks the component up on each call, so callers must test for null: either the object or its
    // ControlTrain can be absent.
    return controlTrain ? controlTrain->GetComponent<ControlTrain>() : nullptr;
}

void GameManagerGame1::EndGame1() {
    if (isEndGame) return;
    // Deaths read the base flag: the wait and the fade leave isGamePlay set, and no death may
    // start over the fade.
    isEndGame = true;
    StartSequence(EndSequence());
}

eng::Sequence GameManagerGame1::EndSequence() {
    // A missing train costs only the pig's speed-up; the chapter still ends.
    if (ControlTrain* train = Train())
        train->SetPigSpeed(kEndPigSpeed);
    else
        eng::Log::ErrorF("GameManagerGame1 on ", Object().Path(),
                         ": no train (controlTrain); the pig is not sped up");
    co_await eng::WaitSeconds(kEndWait);
    // Taken after the wait and carried into the callback, which does nothing if the controller is
    // gone when the fade finishes.
    eng::Ref<GameManagerGame1> self(this);
    FadeToBlackThen(fadeEndGame.Get(), kEndFade, [self] {
        if (self) self->FinishEnd();
    });
}

void GameManagerGame1::FinishEnd() {
    // Runs once the fade is done: the train stops and play is switched off before the chapter
    // change is requested.
    if (ControlTrain* train = Train()) train->StopForEnd();
    isGamePlay = false;
    NextChaptter();
}

void GameManagerGame1::FinishDroneMission() {
    if (uiMissionFlycam) uiMissionFlycam->SetActive(false);
    if (uiMissonSortDisk) uiMissonSortDisk->SetActive(true);
    // The kangaroo's switch starts its chase sequence on the kangaroo itself, so it stops with it.
    if (auto* kangaroo = Kangaroo("chase not started")) kangaroo->EventChasePlayer(true);
    if (HintManager::ins) HintManager::ins->LoadHint("Miss_2");
}

void GameManagerGame1::ShowCount(const eng::Ref<eng::Text>& counter, int count, int target) {
    // With count 2 and target 5 the text becomes "2/5"; a missing counter is ignored.
    if (counter) counter->SetText(std::to_string(count) + "/" + std::to_string(target));
}

KanguroChpater1* GameManagerGame1::Kangaroo(const char* why) {
    eng::SceneObject* o = kanguroChpater1.Get();
    // The search includes parents, so the reference may point at a child of the kangaroo.
    KanguroChpater1* kangaroo = o ? o->GetComponentInParent<KanguroChpater1>() : nullptr;
    // The message tells an unset reference from an object that lacks the component, since each
    // needs a different repair in the scene.
    if (!kangaroo)
        eng::Log::ErrorF("GameManagerGame1 on ", Object().Path(), ": ",
                         o ? o->Path() + " carries no KanguroChpater1"
                           : std::string("no kangaroo (kanguroChpater1)"),
                         "; ", why);
    return kangaroo;
}
