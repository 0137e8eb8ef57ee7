#pragma once
// The on-screen stick: pressing inside its rectangle and dragging sets the joystick axes of the
// world's input state from the pointer's offset from the rectangle's centre (full deflection at
// `radius`, clamped to the unit circle, up positive); releasing centres them. Movement reads the
// axes through it, so the keyboard and the script, which set the same axes, drive it too.
#include "platform/content/Declaration.h"
#include "platform/media/UiControl.h"

namespace eng {

class UiJoystick : public UiControl {
    FACILITY_DECLARE(UiJoystick)
  public:
    // Pointer offset for full deflection, in canvas units.
    float radius = 100;
    // The knob, moved with the stick (optional).
    Ref<UiRect> handle;

    // Axes, each -1..1: the world's input state's, or this stick's own when the world has none.
    vec2 Axes() const;
    float Horizontal() const { return Axes().x; }
    float Vertical() const { return Axes().y; }

  protected:
    void PointerDown(const UiPointer& p) override;
    void PointerDrag(const UiPointer& p) override;
    void PointerUp(const UiPointer& p, bool over) override;
    void PointerCancel() override;

  private:
    void Set(const vec2& axes);
    vec2 axes_{0};
};

} // namespace eng
