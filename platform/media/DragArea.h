#pragma once
// A screen area that turns the held pointer's movement into drag events: once a frame while the
// pointer that went down on it moves, the components of the target object (this object when no
// target is set) get OnDrag with the movement in screen pixels. The look area of the HUD is one.
#include "platform/content/Declaration.h"
#include "platform/media/UiControl.h"

namespace eng {

class DragArea : public UiControl {
    FACILITY_DECLARE(DragArea)
  public:
    // The object whose components handle the drags; null: this object.
    Ref<SceneObject> target;

    // Drag events sent so far (diagnostics and tests).
    int DragCount() const { return drags_; }

  protected:
    void PointerDrag(const UiPointer& p) override;

  private:
    int drags_ = 0;
};

} // namespace eng
