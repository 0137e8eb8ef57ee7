#pragma once
// A slider: a value between minValue and maxValue set by dragging along its rectangle. Only the
// player's press or drag fires the value-changed call and handlers, and only when the value really
// changes; SetValue from code (applying a saved setting) fires nothing.
#include "platform/content/Declaration.h"
#include "platform/media/UiControl.h"
#include "platform/runtime/Event.h"

namespace eng {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public UiControl {
    FACILITY_DECLARE(Slider)
  public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    // Values snap to whole numbers.
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    // Called when the player changes the value (the operation reads Value()).
    OpBinding onValueChanged;
    // Handlers added by code, called after the bound operation.
    ActionList valueChanged;

    // The value as shown: within the range, snapped when whole numbers are asked for.
    float Value() const { return Constrain(value); }
    // 0 at minValue, 1 at maxValue (0 when the range is empty).
    float NormalizedValue() const;
    // Sets the value from code; fires nothing.
    void SetValue(float v) { value = Constrain(v); }
    // Sets the value as the player's drag does: fires the call and handlers when it changes.
    void SetValueByPlayer(float v);

    void OnCreate() override;

  protected:
    void PointerDown(const UiPointer& p) override;
    void PointerDrag(const UiPointer& p) override;

  private:
    float Constrain(float v) const;
    void SetFromPointer(const UiPointer& p);
};

} // namespace eng

FACILITY_ENUM(eng::SliderDirection, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom")
