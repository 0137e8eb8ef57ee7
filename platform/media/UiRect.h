#pragma once
// Where a UI object sits inside its parent's rectangle: the usual anchor model, in canvas units
// (reference pixels) with y up. The UI system turns it into a screen rectangle.
//   anchors: fractions of the parent's rectangle (0,0 lower left; 1,1 upper right); equal anchors
//            pin a point, different ones stretch
//   size = (anchorMax - anchorMin) * parent size + sizeDelta
//   pivot: the point of this rectangle (fractions of its size) placed at the anchor reference
//          point (the anchors blended by the pivot) plus anchoredPosition
// The object's transform adds its local position (x, y) to anchoredPosition and scales the
// rectangle and everything under it about the pivot by its local scale (x, y), so transform tweens
// move and scale UI. Rotation is ignored. An object without a UiRect fills its parent.
#include "platform/content/Declaration.h"
#include "platform/runtime/Math.h"

namespace eng {

// A rectangle on the screen in pixels, origin at the top-left corner, y down (as pointers report).
struct ScreenRect {
    vec2 min{0}; // top-left corner
    vec2 max{0}; // bottom-right corner
    vec2 Size() const { return max - min; }
    vec2 Center() const { return (min + max) * 0.5f; }
    // Inclusive of the top-left edges, exclusive of the bottom-right ones, so two rectangles that
    // share an edge never both contain a point.
    bool Contains(const vec2& p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
};

// A placed rectangle while walking a UI tree: canvas units, y up, origin at the canvas's lower left.
struct UiFrame {
    vec2 corner{0}; // lower-left corner
    vec2 size{0};   // in this object's own units, before `scale`
    vec2 scale{1};  // accumulated local scales of this object and its ancestors
};

class UiRect : public Component {
    FACILITY_DECLARE(UiRect)
  public:
    vec2 anchorMin{0.5f};
    vec2 anchorMax{0.5f};
    vec2 pivot{0.5f};
    vec2 anchoredPosition{0};
    vec2 sizeDelta{100};

    // Anchors to the parent's corners with no margin: the rectangle fills its parent.
    void Stretch();
    // Pins a fixed-size rectangle: anchors and pivot at `anchor`, then offset and size.
    void Pin(const vec2& anchor, const vec2& position, const vec2& size);

    // Places an object's rectangle inside its parent's frame; `rect` may be null (fills the parent).
    static UiFrame Place(const UiFrame& parent, const UiRect* rect, const Transform& transform);
    void OnCreate() override;
};

} // namespace eng
