/*
 * Computes where a UI rectangle lies inside its parent's, in canvas units with y up. Place does
 * the arithmetic from the fields that Stretch and Pin fill in. It reads nothing but its arguments,
 * so a layout pass can call it from parent to child, handing each result down.
 */
#include "platform/media/UiRect.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/Transform.h"

namespace eng {

FACILITY_REGISTER(UiRect, Component) {
    d.Field("anchorMin", &UiRect::anchorMin);
    d.Field("anchorMax", &UiRect::anchorMax);
    d.Field("pivot", &UiRect::pivot);
    d.Field("anchoredPosition", &UiRect::anchoredPosition);
    d.Field("sizeDelta", &UiRect::sizeDelta);
}

void UiRect::Stretch() {
    anchorMin = vec2(0);
    anchorMax = vec2(1);
    anchoredPosition = vec2(0);
    sizeDelta = vec2(0);
}

void UiRect::Pin(const vec2& anchor, const vec2& position, const vec2& size) {
    // The pivot follows the anchor: at anchor (1, 1) a position of (-10, -10) leaves a 10-unit gap
    // to the parent's upper right corner.
    anchorMin = anchorMax = pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
}

UiFrame UiRect::Place(const UiFrame& parent, const UiRect* rect, const Transform& transform) {
    vec3 local = transform.LocalPosition();
    vec3 localScale = transform.LocalScale();
    vec2 aMin = rect ? rect->anchorMin : vec2(0);
    vec2 aMax = rect ? rect->anchorMax : vec2(1);
    vec2 pivot = rect ? rect->pivot : vec2(0.5f);
    vec2 offset = (rect ? rect->anchoredPosition : vec2(0)) + vec2(local.x, local.y);
    vec2 sizeDelta = rect ? rect->sizeDelta : vec2(0);

    // In the parent's own units, from its lower-left corner.
    vec2 boxMin = aMin * parent.size, boxMax = aMax * parent.size;
    // Parent 800 wide, anchors 0 to 1, pivot 0.5, sizeDelta -20: pivotAt is 400, the size 780 and
    // the corner 400 - 390 = 10.
    vec2 pivotAt = boxMin + (boxMax - boxMin) * pivot + offset;
    UiFrame f;
    f.size = glm::max(boxMax - boxMin + sizeDelta, vec2(0));
    f.scale = parent.scale * vec2(localScale.x, localScale.y);
    // The offset to the pivot uses the parent's scale, the way back to the corner this object's
    // own, so scaling leaves the pivot in place.
    f.corner = parent.corner + parent.scale * pivotAt - f.scale * f.size * pivot;
    return f;
}

void UiRect::OnCreate() {
    // A negative size would hide the object and make it unclickable with no visible cause.
    if ((sizeDelta.x < 0 && anchorMin.x == anchorMax.x) || (sizeDelta.y < 0 && anchorMin.y == anchorMax.y))
        Log::WarningF("UiRect ", Object().Path(), ": negative sizeDelta (", sizeDelta.x, ", ", sizeDelta.y,
                      ") on pinned anchors gives an empty rectangle");
}

} // namespace eng
