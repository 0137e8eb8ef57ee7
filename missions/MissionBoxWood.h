#pragma once
// The wooden boxes and ducks mission (chapter 1, mission 2): every box and duck goes to the rack
// spot with its pairing number; the last placement opens the iron door and runs the cut-scene in
// which the train starts, the pig breaks through the glass and the player's view turns to it. The
// component also carries the area's entrance volume. It has no replay: nothing in the chapter comes
// after it.
#include <vector>

#include "core/MissionManager.h"
#include "platform/media/AnimatorRef.h"

class ControlPigster;

class MissionBoxWood : public MissionManager {
    FACILITY_DECLARE(MissionBoxWood)
  public:
    // Popups opened by the mission and its items (child indices of the chapter's popup list).
    static constexpr int kPopupEnterArea = 6;
    static constexpr int kPopupSecondPick = 7;
    static constexpr int kPopupLookedAtPig = 9;
    static constexpr int kPopupHandsFull = 10;
    static constexpr int kPopupTutorial = 11;
    // The finish's timeline, seconds after the last placement: the iron door's two sounds, the
    // train's short run, the pig breaking the glass, and the turn of the player's view to the pig.
    static constexpr float kCuaSat1Delay = 0.5f;
    static constexpr float kCuaSat2Delay = 2.5f;
    static constexpr float kTrainDelay = 4;
    static constexpr float kTrainWatch = 3;
    static constexpr float kTurnToPig = 1;

    // Boxes and ducks to place; also the HUD counter's target (content).
    int finishMission = 0;
    // The boxes and ducks carried now.
    std::vector<eng::Ref<eng::SceneObject>> woodPickUp;
    // The iron door; trigger "Open".
    eng::AnimatorRef aniCuaSat;
    // The completion indicator; trigger "Done".
    eng::AnimatorRef aniDone;
    // The pig chaser whose glass run the cut-scene starts.
    eng::Ref<ControlPigster> pig;
    // The cut-scene camera on the train (outranks the player's camera while active).
    eng::Ref<eng::SceneObject> cameraLookTrain;
    // Boxes and ducks picked up so far (the HUD counter).
    int countBox = 0;
    // The ducks the rewarded offer picks up at once.
    std::vector<eng::Ref<eng::SceneObject>> listDucks;
    // The entrance popup has been opened.
    bool isShowPopupFirst = false;
    // Boxes and ducks placed so far.
    int countFinishMission = 0;

    // Counts one placement; the last one opens the door and starts the cut-scene.
    void CheckMission();
    // The rewarded duck offer: every duck not yet picked up is picked up and counted. Afterwards the
    // hands are free exactly when nothing is carried.
    void PickAllDucks();

    // The player entering the area for the first time opens its popup.
    void OnTriggerEnter(eng::Collider& other) override;

  protected:
    // 0.5 s, the first iron-door sound; 2.5 s more, the second.
    eng::Sequence SoundOpenDoor();
    // 4 s, the train's short run; 3 s, the camera off, the glass broken and the view turned to the
    // pig over 1 s; then the controls and popup 9 come back, unless play has ended meanwhile.
    eng::Sequence CameraLookPig();

  private:
    void HandBack();
    void Missing(const char* field) const;
};
