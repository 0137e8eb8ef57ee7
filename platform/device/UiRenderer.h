#pragma once
// Draws the UI of a world over the scene: every node the UI system lays out, in its draw order.
// Images with their sprite, colour, fill and the groups' alpha; a button's image tinted by its
// pressed, hovered or disabled state; text through the font atlases; sliders as a track, a fill
// up to the value and a knob.
#include "platform/device/Batch2D.h"
#include "platform/device/FontAtlases.h"
#include "platform/device/TextLayout.h"
#include "platform/device/TextureCache.h"
#include "platform/media/UiSystem.h"

namespace eng {

class Image;
class Slider;
class Text;

class UiRenderer {
  public:
    UiRenderer(TextureCache& textures, FontAtlases& fonts) : textures_(textures), fonts_(fonts) {}

    // Lays out `ui` on a framebuffer of `pixels` (the UI system's screen size is set to it) for the
    // next Draw. True when an opaque image covers the whole screen: nothing beneath it (the scene
    // included) needs drawing.
    bool Prepare(UiSystem& ui, const glm::ivec2& pixels);
    // Draws what Prepare laid out, from the topmost opaque full-screen image up.
    void Draw();
    // Draw calls of the last Draw.
    int DrawCalls() const { return draws_; }
    // Pixels covered by the images of the last Draw, overlaps counted again (the fill cost).
    double ImagePixels() const { return filled_; }

    // The colour an image is drawn with, before the groups' alpha: its own colour, times the tint of
    // a button on the same object (pressed, disabled), or lifted towards white while hovered.
    static vec4 ImageColor(const Image& image, const UiNode& node);

  private:
    void DrawImage(const Image& image, const UiNode& node);
    void DrawSlider(const Slider& slider, const UiNode& node, bool hasImage);
    void DrawText(const Text& text, const UiNode& node);

    TextureCache& textures_;
    FontAtlases& fonts_;
    Batch2D batch_;
    TextLayouts layouts_;
    std::vector<UiNode> nodes_;
    size_t first_ = 0; // the first node drawn
    glm::ivec2 pixels_{0};
    int draws_ = 0;
    double filled_ = 0;
};

} // namespace eng
