#pragma once
// Fades and gates a whole UI subtree. Nested groups combine: alphas multiply, and a subtree is
// interactable (or blocks input) only when every group above it says so.
//   alpha          multiplies the drawn alpha of everything below; it blocks nothing by itself
//   interactable   false: buttons, sliders, drag areas and sticks below ignore the pointer, but
//                  their rectangles still catch it, so nothing beneath gets it either
//   blocksInput    false: nothing below catches the pointer; it falls through to what lies beneath
#include "platform/content/Declaration.h"

namespace eng {

// What the groups on an object and its ancestors add up to.
struct UiGroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksInput = true;
    UiGroupState Combine(const UiGroupState& inner) const {
        return {alpha * inner.alpha, interactable && inner.interactable, blocksInput && inner.blocksInput};
    }
};

class UiGroup final : public Component {
    FACILITY_DECLARE(UiGroup)
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksInput = true;

    // This group's own contribution (alpha clamped to 0-1).
    UiGroupState State() const;
    // The combined state of every group on `object` and its ancestors.
    static UiGroupState StateOf(const SceneObject& object);
};

} // namespace eng
