#pragma once
// Lays UTF-8 text out in a box the way the UI model measures it (Font::Wrap, line height, kerning):
// lines broken at the box's width when wrapping, aligned in the box, as glyph quads from a GlyphAtlas.
// Coordinates are the caller's units with y down (screen pixels for the HUD, metres for 3D labels).
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/media/Text.h"
#include "platform/runtime/Math.h"

namespace eng {

class GlyphAtlas;

struct GlyphQuad {
    vec2 min{0}, max{0};     // top-left and bottom-right corners
    vec2 uvMin{0}, uvMax{0}; // atlas coordinates of the same corners
};

struct TextBox {
    vec2 min{0}, max{0}; // y down
    float size = 36;     // em size, same units
    TextAlign alignment = TextAlign::UpperLeft;
    bool wrap = true;
    // How much of the distance field's spread to keep around each glyph, in the same units: the quads
    // shrink to the glyph's outline plus this (what software GL fills around a glyph is paid for
    // even where it is clear). Below 0 all of it is kept (3D labels, whose size on screen varies).
    float margin = -1;

    bool operator==(const TextBox&) const = default;
};

// Appends the quads of `utf8` laid out in `box` to `out`.
void LayoutText(GlyphAtlas& atlas, std::string_view utf8, const TextBox& box, std::vector<GlyphQuad>& out);

// The layouts of the texts a renderer draws frame after frame, each kept while its text, box and atlas
// stay the same: most labels never change, and laying one out costs more than drawing it.
class TextLayouts {
  public:
    // The quads of `utf8` in `box`, laid out again only when one of them (or the atlas's glyph
    // places) changed since `owner` last asked.
    const std::vector<GlyphQuad>& Get(const void* owner, GlyphAtlas& atlas, std::string_view utf8,
                                      const TextBox& box);
    // Forgets the layouts no one asked for since the last sweep (once a frame).
    void Sweep();
    // Layouts worked out (not taken from the memo) so far.
    int LaidOut() const { return laidOut_; }

  private:
    struct Entry {
        const GlyphAtlas* atlas = nullptr;
        int atlasVersion = -1;
        std::string text;
        TextBox box;
        std::vector<GlyphQuad> quads;
        bool asked = false;
    };
    std::unordered_map<const void*, Entry> entries_;
    int laidOut_ = 0;
};

} // namespace eng
