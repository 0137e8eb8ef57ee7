#pragma once
// The open panels that pause the game (popups, the shop, the pause panel, later the consent form and
// the social SDK's hide). Game time stops while any panel holds a pause and runs again when the last
// lets go, so pauses nest. A hold belongs to the panel's object: each counts once however often it
// asks, and a destroyed panel's hold is dropped.
#include "platform/runtime/SceneObject.h"

class PauseCounter {
  public:
    // `panel` pauses the game (time scale 0); holding again changes nothing.
    static void Hold(eng::SceneObject& panel);
    // `panel` lets go; the time scale goes back to 1 once no live panel holds a pause.
    static void Release(eng::SceneObject& panel);
    // Drops the holds of panels destroyed meanwhile; time runs again when none is left.
    static void Refresh();
    // Live holds (destroyed panels are forgotten, as by Refresh).
    static int Count();
    static bool IsHeld(const eng::SceneObject& panel);
    // Sets time scale 1 in `world` only when no panel holds a pause (an interstitial's close).
    static void ResumeIfFree(eng::World& world);
    // Forgets every hold (tests).
    static void Reset();
};
