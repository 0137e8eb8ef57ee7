/*
 * Turns a string into placed, textured glyph quads: the font breaks and measures the lines, the
 * atlas supplies each glyph and its kerning at a base size, and both are scaled to the box.
 * LayoutText works this out from nothing, while TextLayouts keeps one result per owner and calls
 * it again only when an input differs. Get marks an entry as asked for and Sweep drops the
 * unmarked ones, so two sweeps with no Get between them empty the memo.
 */
#include "platform/device/TextLayout.h"

#include <algorithm>
#include <utility>

#include "platform/device/GlyphAtlas.h"
#include "platform/media/Font.h"

namespace eng {

void LayoutText(GlyphAtlas& atlas, std::string_view utf8, const TextBox& box, std::vector<GlyphQuad>& out) {
    const Font& font = atlas.GetFont();
    if (utf8.empty() || box.size <= 0) return;
    float width = box.max.x - box.min.x;
    std::vector<std::string> lines = font.Wrap(utf8, box.size, box.wrap ? width : 0);
    float lineHeight = font.LineHeight(box.size);
    float ascent = font.Ascent(box.size);
    // The last line adds only its ascent and descent: three lines take two line heights plus
    // those.
    float blockHeight = lineHeight * float(lines.size() - 1) + ascent + font.Descent(box.size);

    // Relies on TextAlign running row by row: 5 gives column 2, row 1, the right middle.
    int a = static_cast<int>(box.alignment);
    int column = a % 3, row = a / 3; // 0 left/upper, 1 centre/middle, 2 right/lower
    float top = box.min.y;
    if (row == 1) top = (box.min.y + box.max.y - blockHeight) * 0.5f;
    if (row == 2) top = box.max.y - blockHeight;

    float k = box.size / GlyphAtlas::kBaseSize;
    // The outline lies kSpread atlas pixels inside each side of a glyph's field.
    float inset = box.margin < 0 ? 0 : std::max(0.0f, GlyphAtlas::kSpread * k - box.margin);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::u32string text = Font::DecodeUtf8(lines[i]);
        float lineWidth = font.LineWidth(lines[i], box.size);
        float x = box.min.x;
        if (column == 1) x = (box.min.x + box.max.x - lineWidth) * 0.5f;
        if (column == 2) x = box.max.x - lineWidth;
        float baseline = top + ascent + lineHeight * float(i);
        for (size_t j = 0; j < text.size(); ++j) {
            const AtlasGlyph& g = atlas.Glyph(text[j]);
            if (g.size.x > 0) {
                GlyphQuad q;
                q.min = vec2(x, baseline) + g.offset * k;
                q.max = q.min + g.size * k;
                q.uvMin = g.uvMin;
                q.uvMax = g.uvMax;
                // At most half the quad, so the corners can meet but not cross.
                vec2 cut = glm::min(vec2(inset), (q.max - q.min) * 0.5f);
                // Trims the texture in step with the quad, or the glyph would stretch: cutting 2
                // from a quad 10 wide that spans 0.2 moves the coordinate by 0.04.
                vec2 uvPer = (g.uvMax - g.uvMin) / (q.max - q.min);
                q.min += cut;
                q.max -= cut;
                q.uvMin += cut * uvPer;
                q.uvMax -= cut * uvPer;
                out.push_back(q);
            }
            x += g.advance * k;
            if (j + 1 < text.size()) x += atlas.Kern(text[j], text[j + 1]) * k;
        }
    }
}

const std::vector<GlyphQuad>& TextLayouts::Get(const void* owner, GlyphAtlas& atlas, std::string_view utf8,
                                               const TextBox& box) {
    Entry& e = entries_[owner];
    e.asked = true;
    // A new entry has a null atlas, so its first request is laid out.
    if (e.atlas == &atlas && e.atlasVersion == atlas.Version() && e.text == utf8 && e.box == box)
        return e.quads;
    // LayoutText appends, so the old quads must go first.
    e.quads.clear();
    LayoutText(atlas, utf8, box, e.quads);
    // Read after laying out: glyphs met for the first time may have grown the atlas.
    e.atlas = &atlas;
    e.atlasVersion = atlas.Version();
    e.text.assign(utf8);
    e.box = box;
    ++laidOut_;
    return e.quads;
}

void TextLayouts::Sweep() {
    for (auto it = entries_.begin(); it != entries_.end();)
        if (!std::exchange(it->second.asked, false))
            it = entries_.erase(it);
        else
            ++it;
}

} // namespace eng
