#pragma once
// What the game core needs of the chapter's player, without depending on the player's classes: its
// body, to stand it at a revive point, and its drone controls, which follow the HUD in cut-scenes.
// The player's component (PlayerManager) implements it and registers while it lives.
#include "platform/runtime/Math.h"

namespace eng {
class SceneObject;
}

class PlayerHandle {
  public:
    virtual ~PlayerHandle();
    // Height of the player's character controller, in units.
    virtual float BodyHeight() const = 0;
    // Puts the player's body at world `position` without turning it (through the controller, so the
    // physics body follows).
    virtual void PlaceBody(const eng::vec3& position) = 0;
    // The drone controls group (remote in hand and drone buttons), or null.
    virtual eng::SceneObject* DroneControls() const = 0;

    // The registered player, or null (no player in the scene).
    static PlayerHandle* Current() { return current_; }
    // Called by the player when it is created and destroyed; unregistering another one does nothing.
    static void Register(PlayerHandle* player) { current_ = player; }
    static void Unregister(PlayerHandle* player) {
        if (current_ == player) current_ = nullptr;
    }

  private:
    static inline PlayerHandle* current_ = nullptr;
};
