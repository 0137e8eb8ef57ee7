#pragma once
// Sits on the movement controls (the on-screen stick): when they are hidden, switched off or faded
// out with the HUD, the stick's axes go back to zero, so the player does not walk on through a death,
// a cut-scene or a scene change with a stick that was held (by a finger, the keyboard or a script).
#include "platform/content/Declaration.h"

class StickRelease : public eng::Component {
    FACILITY_DECLARE(StickRelease)
public:
    void OnActivate() override;
    void OnFrame() override;
    void OnDeactivate() override;

private:
    void Release();
    bool shown_ = true;
};
