#pragma once
// The tower room, the last room of chapter 2: entering it parks the jester, and after a 5-s intro a
// countdown runs on the room's clock while the towers set off one after another. Running out of
// time, or leaving the room after the intro, brings the jester down on the player.
#include <string>
#include <vector>

#include "platform/content/Declaration.h"
#include "platform/media/Text3D.h"

class IntroRoomJester;

class RoomJester2 : public eng::Component {
    FACILITY_DECLARE(RoomJester2)
  public:
    // Intro timeline, seconds: the intro camera goes at 4 s, the countdown starts at 5 s.
    static constexpr float kIntroCameraSeconds = 4;
    static constexpr float kIntroEndDelay = 1;
    // Seconds between towers (one more frame is waited after it).
    static constexpr float kTowerInterval = 1;
    // The death: the camera's turn to the jester, and the wait before the jester is set on the player.
    static constexpr float kLookTurnSeconds = 1;
    static constexpr float kJesterMoveDelay = 3;

    eng::Ref<eng::SceneObject> cameraIntro;
    // The towers, inactive at first, launched in list order.
    std::vector<eng::Ref<eng::SceneObject>> tuThap;
    // Seconds left; the countdown counts this field down.
    float timeMiniGame = 60;
    // The room's clock.
    eng::Ref<eng::Text3D> txtTime;
    eng::Ref<IntroRoomJester> introRoomJester;
    // The player has entered and the minigame is theirs; cleared by a fatal exit.
    bool isStartMission = false;
    // The room's door: towers push the player towards it.
    eng::Ref<eng::SceneObject> posDoor;
    // The 5-s intro is running (exits are ignored).
    bool isIntroStartMinigame = false;

    // "{0:00}:{1:00}" of the minutes and seconds in `seconds` (a negative time reads 00:00).
    static std::string FormatTime(int seconds);

    void OnFirstActivate() override;
    // "Player" entering during play parks the jester and starts the intro.
    void OnTriggerEnter(eng::Collider& other) override;
    // "Player" leaving after the intro, while a death may start, is the death.
    void OnTriggerExit(eng::Collider& other) override;

  protected:
    eng::Sequence IntroMission();
    eng::Sequence CountDownTime();
    eng::Sequence EventStartMiniGame();
    eng::Sequence EventDelayPlayerDie();

  private:
    void ShowTime();
    // Starts the death unless play has ended or the chapter's end has begun.
    void StartDeath();
};
