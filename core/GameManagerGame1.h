#pragma once
// The chapter controller of "Game1": the three missions' HUD counters, the train and the first
// kangaroo, and the chapter's end (after the train crash the pig speeds up, the screen fades to black
// and chapter 2 loads).
#include <string>

#include "core/GameManager.h"
#include "platform/media/Image.h"

class ControlTrain;
class KanguroChpater1;

class GameManagerGame1 : public GameManager {
    FACILITY_DECLARE(GameManagerGame1)
  public:
    // The chapter-1 controller (the same object as GameManager::ins); set at first activation.
    static GameManagerGame1* ins;

    // Pig agent speed while the screen is still clear after the crash (units per second).
    static constexpr float kEndPigSpeed = 35;
    // Seconds of game time between the crash and the start of the fade.
    static constexpr float kEndWait = 2;
    // Seconds the fade to black takes.
    static constexpr float kEndFade = 1;

    // The train's object (its ControlTrain), and through it the pig that chases it (content).
    eng::Ref<eng::SceneObject> controlTrain;
    eng::Ref<eng::SceneObject> uiMissionFlycam;
    eng::Ref<eng::SceneObject> uiMissonSortDisk;
    eng::Ref<eng::SceneObject> uiMissionBoxWood;
    // The missions' counters, written as count "/" target by the missions.
    eng::Ref<eng::Text> txtMissionFlycam;
    eng::Ref<eng::Text> txtMissonSortDisk;
    eng::Ref<eng::Text> txtMissionBoxWood;
    // The kangaroo (its KanguroChpater1 on this object or a parent) whose chase starts when the
    // drone mission ends (content).
    eng::Ref<eng::SceneObject> kanguroChpater1;
    bool isShowPopup = false;

    // The ControlTrain on controlTrain, or null.
    ControlTrain* Train() const;

    // Starts the chapter end once; later calls do nothing.
    void EndGame1();
    // True once the chapter end has started; no death starts after it (GameManager::CanStartDeath).
    bool IsEndGameStarted() const { return isEndGame; }

    // The drone mission is over (in play or replayed): its panel gives way to the disk panel, the
    // kangaroo sets off and the hint moves on.
    void FinishDroneMission();
    // Writes a mission counter as count "/" target.
    static void ShowCount(const eng::Ref<eng::Text>& counter, int count, int target);
    // The kangaroo of kanguroChpater1, or null with an error saying what is left undone (`why`).
    KanguroChpater1* Kangaroo(const char* why);

    void OnFirstActivate() override;
    void OnDestroy() override;

    // Full-screen black image faded in at the chapter's end (content).
    eng::Ref<eng::Image> fadeEndGame;

  private:
    eng::Sequence EndSequence();
    void FinishEnd();
};
