#pragma once
// Chapter 1's scripted moments on the player body, fired by the tags of the trigger volumes the
// player walks into or out of: tutorials, the drone mission's end, the pig's idle sound, the
// train-barrier notice.
#include "platform/content/Declaration.h"

namespace eng {
class Collider;
}

class PlayerChapter1 : public eng::Component {
    FACILITY_DECLARE(PlayerChapter1)
  public:
    // Popup child opened the first time the player touches the train barrier.
    static constexpr int kPopupRaoChanTau = 8;

    // The train-barrier notice has been opened in this run.
    bool isPopupRaoChanTau = false;

    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

  private:
    void EnterTutDoor();
    void FinishMission1(eng::SceneObject& volume);
};
