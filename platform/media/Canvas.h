#pragma once
// The root of a UI tree. Its rectangle is the whole screen, measured in reference pixels: the
// reference resolution is scaled to the screen by blending the width and height ratios. Canvases
// draw, and take the pointer, in sort order: the highest on top (the loading screen's canvas
// carries the highest order of the game so it covers every scene's UI).
#include "platform/content/Declaration.h"
#include "platform/runtime/Math.h"

namespace eng {

class UiSystem;

class Canvas : public Component {
    FACILITY_DECLARE(Canvas)
  public:
    // Higher draws above lower; equal orders draw in scene order (kept scene first, later above).
    int sortOrder = 0;
    // On a canvas inside another: its subtree is drawn and hit-tested with the canvases of its own
    // sortOrder (laid out where its parent puts it), so a panel can cover UI of a canvas above its
    // parent's. Off, a nested canvas is an ordinary object of the outer tree.
    bool overrideSorting = false;
    // The screen the layout is designed for: a phone in landscape.
    vec2 referenceResolution{1920, 1080};
    // 0 scales by the width ratio, 1 by the height ratio, in between blends them (geometrically).
    // Landscape phones differ in width, not height, so height is the default.
    float matchWidthOrHeight = 1;

    // Screen pixels per canvas unit on a screen of `screen` pixels.
    float ScaleFactor(const vec2& screen) const;
    // The canvas size in canvas units on that screen.
    vec2 CanvasSize(const vec2& screen) const { return screen / ScaleFactor(screen); }

    ~Canvas() override;
    void OnCreate() override;
    // An active canvas is listed by its world's UI system, which lays out from that list.
    void OnActivate() override;
    void OnDeactivate() override;

  private:
    friend class UiSystem;
    UiSystem* ui_ = nullptr; // the UI system listing it
};

} // namespace eng
