#pragma once
// A button: a click calls its bound operation (with the binding's constant argument), then its C++
// handlers. A click is a press on the button followed by a release over the same button while it
// is still reachable (active, interactable, not covered). It plays no sound; the operations it
// calls play their own cues.
#include "platform/content/Declaration.h"
#include "platform/media/UiControl.h"
#include "platform/runtime/Event.h"

namespace eng {

class Button : public UiControl {
    FACILITY_DECLARE(Button)
  public:
    OpBinding onClick;
    // Multiplies the button's image colour while pressed, and while not interactable.
    vec4 pressedTint{0.78f, 0.78f, 0.78f, 1};
    vec4 disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    // Handlers added by code, called after the bound operation, on every click.
    ActionList clicked;

    // Held down by the pointer: the renderer draws the pressed state.
    bool IsPressed() const { return IsHeld(); }
    // Clicks so far (diagnostics and tests).
    int ClickCount() const { return clicks_; }

  protected:
    void PointerUp(const UiPointer& p, bool over) override;

  private:
    void Click();
    int clicks_ = 0;
};

} // namespace eng
