#pragma once
// Watches the movement controls (the on-screen stick, or the panel holding it): when they are
// hidden, switched off or faded out with the HUD, the stick's axes go back to zero, so the player
// does not walk on through a death, a cut-scene or a scene change with a stick that was held (by a
// finger, the keyboard or a script).
#include "platform/content/Declaration.h"

class StickRelease : public eng::Component {
    FACILITY_DECLARE(StickRelease)
  public:
    // The controls watched; empty (or gone): this object.
    eng::Ref<eng::SceneObject> controls;

    // Shown: active, visible and reachable through every group above.
    bool ControlsShown() const;

    void OnActivate() override;
    void OnFrame() override;
    void OnDeactivate() override;

  private:
    void Release();
    bool shown_ = true;
};
