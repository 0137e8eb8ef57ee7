#pragma once
// The chapter controller of "Game2": the syringe and colour-potion counters, the chapter's drone and
// its preview camera, and the chapter's end (the finish volume hides the HUD, the screen fades to
// black and, chapter 2 being the last, the win panel shows).
#include "core/GameManager.h"
#include "platform/media/Image.h"

class ControlFlycam;

class GameManager2 : public GameManager {
    FACILITY_DECLARE(GameManager2)
  public:
    // The chapter-2 controller (the same object as GameManager::ins); set at first activation.
    static GameManager2* ins;

    // Seconds of game time between the finish volume and the start of the fade.
    static constexpr float kEndWait = 1;
    // Seconds the fade to black takes.
    static constexpr float kEndFade = 2;

    eng::Ref<eng::SceneObject> uiMissionKimTiem;
    eng::Ref<eng::SceneObject> uiMissionColorThuoc;
    // The missions' counters, written as count "/" target by the missions.
    eng::Ref<eng::Text> txtMissionKimTiem;
    eng::Ref<eng::Text> txtMissionColorThuoc;
    // The chapter's drone (inactive until its remote is picked or the syringe mission is replayed).
    eng::Ref<ControlFlycam> eventControlFlycam;
    // The camera that previews the drone the first time the player walks into "FirstControlFly".
    eng::Ref<eng::SceneObject> cameraControlFlyCam;
    // Full-screen black image faded in at the chapter's end (content).
    eng::Ref<eng::Image> fadeEndGame;

    // Starts the chapter end once, and only while the chapter is in play: a dead player carried into
    // the finish volume does not win. True when this call started it.
    bool StartEndGame2();
    // The finish volume's call (StartEndGame2 without the answer).
    void EndGame2() { StartEndGame2(); }
    // True once the chapter end has started; no death starts after it (GameManager::CanStartDeath).
    bool IsEndGameStarted() const { return isEndGame; }

    void OnFirstActivate() override;
    void OnDestroy() override;

  private:
    eng::Sequence EndSequence();
};
