#pragma once
// The base of the UI pieces that answer the pointer: buttons, sliders, drag areas and the stick.
// A control always catches the pointer over its own rectangle. The UI system gives it the pointer
// only while it is active, its own `interactable` is set and every group above it is interactable;
// the pointer that went down on it stays with it (even outside its rectangle) until released.
#include "platform/content/Declaration.h"
#include "platform/media/UiRect.h"

namespace eng {

// The pointer as a control sees it.
struct UiPointer {
    vec2 position{0};    // screen pixels
    vec2 delta{0};       // pixels moved since the previous call (drags)
    ScreenRect rect;     // the control's rectangle now
    float unitScale = 1; // screen pixels per canvas unit at the control (canvas scale x local scales)
};

class UiControl : public Component {
    FACILITY_DECLARE(UiControl)
  public:
    ~UiControl() override = 0;
    bool interactable = true;

    // The pointer went down on this control and has not been released (or taken away) since.
    bool IsHeld() const { return held_; }
    // The pointer rests over this control and would reach it (mouse hover; touch while held).
    bool IsHovered() const { return hovered_; }

    void OnFirstActivate() override;
    void OnDeactivate() override;

  protected:
    friend class UiSystem;
    // The pointer went down on the control.
    virtual void PointerDown(const UiPointer& p) {}
    // The held pointer moved (once a frame at most, with the frame's movement).
    virtual void PointerDrag(const UiPointer& p) {}
    // The held pointer was released; `over` when it was released over this same control.
    virtual void PointerUp(const UiPointer& p, bool over) {}
    // The control lost the held pointer without a release (deactivated, made non-interactable).
    virtual void PointerCancel() {}

  private:
    bool held_ = false;
    bool hovered_ = false;
};

} // namespace eng
