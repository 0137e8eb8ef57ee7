#pragma once
// Glyphs of one font as signed distance fields in a single-channel GL texture, rendered with
// stb_truetype on first use, so any size on screen or in the world draws crisp from one atlas and
// every character the content uses (Vietnamese included) is there without a fixed list.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/device/Gl.h"
#include "platform/runtime/Math.h"

struct stbtt_fontinfo;

namespace eng {

class Font;

// One glyph at the atlas's base em size, in pixels, y down from the baseline.
struct AtlasGlyph {
    vec2 offset{0}; // top-left corner of the bitmap from the pen position
    vec2 size{0};   // bitmap size (0 for blanks)
    vec2 uvMin{0}, uvMax{0};
    float advance = 0;
};

class GlyphAtlas {
  public:
    explicit GlyphAtlas(std::shared_ptr<const Font> font);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Em size in pixels the distance fields are rendered at.
    static constexpr float kBaseSize = 40;
    // Pixels of distance the field covers on each side of an outline.
    static constexpr int kSpread = 5;

    const Font& GetFont() const { return *font_; }
    // The glyph of a code point (the font's missing-glyph box when it has none), added on first use.
    const AtlasGlyph& Glyph(char32_t codepoint);
    // Kerning between two code points at the base size, pixels.
    float Kern(char32_t a, char32_t b) const;
    // The texture, with every glyph asked for so far uploaded.
    GLuint Texture();
    int GlyphCount() const { return static_cast<int>(glyphs_.size()); }
    // Goes up each time the atlas grows, which moves every glyph's place in it.
    int Version() const { return version_; }

  private:
    bool Place(int w, int h, glm::ivec2& at);
    void Grow();

    std::shared_ptr<const Font> font_;
    std::unique_ptr<stbtt_fontinfo> info_;
    float scale_ = 1;
    std::unordered_map<char32_t, AtlasGlyph> glyphs_;
    std::vector<unsigned char> pixels_;
    glm::ivec2 size_{1024, 1024};
    glm::ivec2 shelf_{1, 1}; // next free x on the current shelf, top of the shelf
    int shelfHeight_ = 0;
    GLuint texture_ = 0;
    bool dirty_ = true;
    bool resized_ = true;
    int version_ = 0;
};

} // namespace eng
