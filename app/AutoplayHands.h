#pragma once
// The bot's hands: everything it does goes through the inputs a player has. The on-screen stick
// (walks along the camera's yaw), drags over the look area (turn the camera), and taps on visible
// buttons. It also reads what a player sees of their own body: where it stands and where it looks.
#include <optional>
#include <string>
#include <vector>

#include "app/AutoplaySight.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Ref.h"

class GameHost;
namespace eng {
class UiControl;
class SceneObject;
class DragArea;
} // namespace eng

class AutoplayHands {
  public:
    explicit AutoplayHands(GameHost& host);

    // Once a frame, before anything is asked.
    void NextFrame();
    AutoplaySight& Sight() { return sight_; }

    // Visible buttons a tap would click now, by bound operation ("PopupManager.EventContinue").
    std::vector<std::string> ClickableOps();
    bool CanPress(const std::string& op);
    // Taps the button bound to `op`; false when none is visible and clickable.
    bool Press(const std::string& op);

    // The player's body and camera, when there is a player.
    eng::SceneObject* Body();
    std::optional<eng::vec3> Eye();
    // The camera's world yaw (degrees, 0 along +Z) and pitch (degrees, positive looks down).
    float Yaw();
    float Pitch();

    // Holds the stick so the body walks along the world direction `dir` (horizontal, length 0..1).
    void Walk(const eng::vec3& dir);
    void Stop() { Walk(eng::vec3(0)); }
    // One drag this frame towards the yaw and pitch; true when the view is within `tolerance` degrees.
    bool LookAt(float yaw, float pitch, float tolerance = 1.5f);
    bool LookTowards(const eng::vec3& point, float tolerance = 1.5f);

    static float YawOf(const eng::vec3& dir);
    static float PitchOf(const eng::vec3& dir);

  private:
    // Whether a finger at the control's centre would reach it now, laid out afresh.
    bool Reaches(eng::UiControl& control);

    GameHost& host_;
    AutoplaySight sight_;
    eng::vec2 stick_{0};
    // The buttons and the look area are looked at every few frames: each look lays out the whole UI.
    std::vector<std::string> ops_;
    bool opsLooked_ = false;
    long frame_ = 0;
    eng::Ref<eng::DragArea> lookArea_;
    // Only one pointer gesture a frame: a tap and a drag in the same frame would tangle.
    bool pointerUsed_ = false;
};
