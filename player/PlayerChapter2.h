#pragma once
// Chapter 2's scripted moment on the player body: the first time the player walks into the volume
// tagged "FirstControlFly" the view goes to the drone's preview camera for two seconds of game time.
#include "platform/content/Declaration.h"

namespace eng {
class Collider;
}

class PlayerChapter2 : public eng::Component {
    FACILITY_DECLARE(PlayerChapter2)
  public:
    // Popup child opened one second into the first drone view.
    static constexpr int kPopupFirstControlFly = 0;
    // Tutorial bubble shown with the first drone view.
    static constexpr int kTutorialFirstControlFly = 3;
    // Seconds of game time before the popup, and again before control comes back.
    static constexpr float kPopupDelay = 1;
    static constexpr float kControlBackDelay = 1;

    // The first drone view has been shown in this run.
    bool FirstControlFly = false;

    void OnTriggerEnter(eng::Collider& other) override;

  protected:
    eng::Sequence DelayHideFirstControlFly();
};
