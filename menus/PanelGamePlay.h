#pragma once
// The play HUD: hides the movement-controls hint overlay at the first touch of each chapter load.
#include "platform/content/Declaration.h"

class PanelGamePlay : public eng::Component {
    FACILITY_DECLARE(PanelGamePlay)
  public:
    // The movement-controls hint overlay (content).
    eng::Ref<eng::SceneObject> tutControl;

    bool IsTutControl() const { return isTutControl; }

    void OnFrame() override;

  private:
    bool isTutControl = false;
};
