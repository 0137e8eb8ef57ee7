/*
 * Renders glyphs on demand into a CPU-side pixel buffer packed in rows, and copies that buffer to
 * a GL texture when Texture is called. Glyph fills the buffer and sets dirty_, Grow enlarges it
 * and sets resized_ as well, and Texture acts on both flags and clears them. Ask for the glyphs of
 * a text before its texture, and compare Version to notice that texture coordinates copied earlier
 * no longer hold.
 */
#include "platform/device/GlyphAtlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/media/Font.h"
#include "platform/runtime/Log.h"

namespace eng {

GlyphAtlas::GlyphAtlas(std::shared_ptr<const Font> font) : font_(std::move(font)), info_(new stbtt_fontinfo) {
    // stb_truetype keeps a pointer into these bytes instead of copying them, so font_ has to live
    // as long as info_.
    stbtt_InitFont(info_.get(), font_->Bytes().data(), font_->Offset());
    scale_ = stbtt_ScaleForMappingEmToPixels(info_.get(), kBaseSize);
    pixels_.assign(size_t(size_.x) * size_.y, 0);
}

GlyphAtlas::~GlyphAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool GlyphAtlas::Place(int w, int h, glm::ivec2& at) {
    // The extra 1 leaves an empty texel between neighbours, so linear filtering does not mix them.
    // From x = 1 a glyph 30 wide puts the next at x = 32; a shelf at y = 1 whose tallest glyph is
    // 20 puts the next shelf at y = 22.
    if (shelf_.x + w + 1 > size_.x) {
        shelf_ = {1, shelf_.y + shelfHeight_ + 1};
        shelfHeight_ = 0;
    }
    if (shelf_.y + h + 1 > size_.y) return false;
    at = shelf_;
    shelf_.x += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

void GlyphAtlas::Grow() {
    // Doubling the height keeps every placed glyph's pixels where they are; only v coordinates shrink.
    std::vector<unsigned char> bigger(size_t(size_.x) * size_.y * 2, 0);
    std::memcpy(bigger.data(), pixels_.data(), pixels_.size());
    pixels_ = std::move(bigger);
    for (auto& [c, g] : glyphs_) {
        g.uvMin.y *= 0.5f;
        g.uvMax.y *= 0.5f;
    }
    size_.y *= 2;
    ++version_;
    resized_ = dirty_ = true;
}

const AtlasGlyph& GlyphAtlas::Glyph(char32_t codepoint) {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end()) return it->second;
    AtlasGlyph g;
    int index = stbtt_FindGlyphIndex(info_.get(), int(codepoint));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info_.get(), index, &advance, &bearing);
    g.advance = advance * scale_;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // An outline edge is stored as 128 and each pixel of distance changes it by 128 / 5 = 25.6, so
    // the value reaches 0 five pixels outside.
    unsigned char* sdf =
        stbtt_GetGlyphSDF(info_.get(), scale_, index, kSpread, 128, 128.0f / kSpread, &w, &h, &xoff, &yoff);
    if (sdf) {
        glm::ivec2 at;
        while (!Place(w, h, at)) {
            // Height goes 1024, 2048, 4096 and then stops. A glyph that no longer fits is cached
            // with its advance but zero size, so text keeps its spacing and the error is logged
            // once per character.
            if (size_.y >= 4096) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", unsigned(codepoint));
                Log::ErrorF("font ", font_->Name(), ": glyph atlas full, ", code, " not drawn");
                stbtt_FreeSDF(sdf, nullptr);
                return glyphs_[codepoint] = g;
            }
            Grow();
        }
        for (int y = 0; y < h; ++y)
            std::memcpy(&pixels_[size_t(at.y + y) * size_.x + at.x], sdf + size_t(y) * w, size_t(w));
        stbtt_FreeSDF(sdf, nullptr);
        g.offset = vec2(xoff, yoff);
        g.size = vec2(w, h);
        // Computed after the loop because Grow changes size_.
        g.uvMin = vec2(at) / vec2(size_);
        g.uvMax = vec2(at + glm::ivec2(w, h)) / vec2(size_);
        dirty_ = true;
    }
    // The reference stays valid while other glyphs are added, as unordered_map does not move its
    // elements, but a later Grow rewrites its v coordinates.
    return glyphs_[codepoint] = g;
}

float GlyphAtlas::Kern(char32_t a, char32_t b) const {
    return stbtt_GetCodepointKernAdvance(info_.get(), int(a), int(b)) * scale_;
}

GLuint GlyphAtlas::Texture() {
    if (!texture_) {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        resized_ = dirty_ = true;
    }
    if (dirty_) {
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A new height needs new texture storage; otherwise the existing storage is overwritten
        // whole.
        if (resized_)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size_.x, size_.y, 0, GL_RED, GL_UNSIGNED_BYTE,
                         pixels_.data());
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size_.x, size_.y, GL_RED, GL_UNSIGNED_BYTE,
                            pixels_.data());
        dirty_ = resized_ = false;
    }
    return texture_;
}

} // namespace eng
