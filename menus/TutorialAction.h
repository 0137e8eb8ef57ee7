#pragma once
// The chapter's tutorials: bubbles that slide down from the top of the screen with a line and a voice
// line, the first-time pick-up overlay, and chapter 1's drone-control overlay with its camera.
// One-time bubbles and both overlays are remembered in the saved store for good.
#include <string>
#include <vector>

#include "menus/DataTut.h"
#include "platform/content/Declaration.h"
#include "platform/media/LocalizedText.h"
#include "platform/media/Text.h"

class TutorialAction : public eng::Component {
    FACILITY_DECLARE(TutorialAction)
  public:
    // The scene's tutorials, set at first activation; cleared when destroyed.
    static TutorialAction* ins;

    // Store keys of the two overlays.
    static constexpr const char* kKeyTutorialPick = "TutorialPick";
    static constexpr const char* kKeyTutorialControlFlycam = "TutorialControlFlycam";
    // The bubble's local y at rest (above the screen) and shown, and its timeline in seconds.
    static constexpr float kBubbleRestY = 20;
    static constexpr float kBubbleShownY = -114;
    static constexpr float kBubbleSlideIn = 0.5f;
    static constexpr float kBubbleStay = 4;
    static constexpr float kBubbleSlideOut = 1;
    // Seconds the drone tutorial's camera shows the drone before its overlay appears.
    static constexpr float kFlycamOverlayDelay = 1;

    // Bubble n of the chapter is element n - 1 (content).
    std::vector<DataTut> dataTuts;
    // The bubble panel and its label.
    eng::Ref<eng::SceneObject> bg;
    eng::Ref<eng::Text> txt;
    // The pick-up overlay and the drone-control overlay.
    eng::Ref<eng::SceneObject> tutPick;
    eng::Ref<eng::SceneObject> tutControlFlycam;
    // The camera that shows the drone during the drone-control tutorial.
    eng::Ref<eng::SceneObject> cameraTutControlFlycam;
    // The binding that drives txt.
    eng::Ref<eng::LocalizedText> localizeStringEvent;
    // The tutorial string table.
    std::string tableReference = "tutorial";
    bool isShow = false;
    // Entry key of the bubble shown last.
    std::string strAction;

    // Shows bubble `index` (from 1) of the current chapter. One-time bubbles (isLoop false) show once
    // per chapter and install, remembered under "TutAction" + chapter + index.
    void ShowTutorialAction(bool isLoop, int index);
    // true: the look ray came to rest on an item; the first time, the player is frozen and the pick
    // overlay shows. false (overlay button): performs the pick, hands control back, bubble 3.
    void TutorialPick(bool isShow);
    // true: chapter 1's drone door; the first time, the player is frozen, the tutorial camera shows
    // the drone and the overlay follows a second later. false (close button): control back, popup 1.
    void ShowTutControlFlycam(bool isShow);

    // The pick overlay is up and waiting for its confirm (the HUD pick button confirms it too).
    bool IsPickTutorialOpen() const;

    void OnFirstActivate() override;
    void OnDestroy() override;

  protected:
    // The drone tutorial's wait before its overlay.
    eng::Sequence RunTutControlFlycam();

  private:
    // Sets both input gates of the player; false when there is no player.
    static bool SetPlayerControl(bool on);
    static bool PlayerHasControl();
    static bool InPlay();
    void SlideBubble();

    bool pickTookControl_ = false;
    bool flycamTookControl_ = false;
    bool closingPick_ = false;
};
