/*
 * Turns TrueType bytes into text measurements and line breaks. FromFile reads the file and hands
 * it to FromBytes, which builds every Font, so a returned one has its stb tables and vertical
 * metrics ready. Metrics stay in integer font units and are scaled to the requested size on
 * return. Text is decoded to code points before measuring, because stb works on those, and Wrap
 * encodes its lines back to UTF-8.
 */
#include "platform/media/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace eng {

// Defined here so that the header needs no stb types.
struct Font::Impl {
    stbtt_fontinfo info;
    int ascent = 0, descent = 0, lineGap = 0; // font units
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::FromFile(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot open the font file";
        return nullptr;
    }
    // An empty file yields no bytes and is rejected by the size check in FromBytes.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromBytes(std::move(bytes), file, error);
}

std::shared_ptr<Font> Font::FromBytes(std::vector<unsigned char> bytes, const std::string& name,
                                      std::string& error) {
    // stb reads the tables unchecked; reject anything too short to hold a table directory first.
    if (bytes.size() < 12) {
        error = name + ": not a TrueType font (" + std::to_string(bytes.size()) + " bytes)";
        return nullptr;
    }
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<Font> f(new Font());
    f->name_ = name;
    // stb keeps a pointer into this data, so the bytes must reach their final place before
    // stbtt_InitFont and stay unchanged afterwards.
    f->bytes_ = std::move(bytes);
    // Index 0 picks the first font of a collection; a negative result means the data is not a
    // font.
    f->offset_ = stbtt_GetFontOffsetForIndex(f->bytes_.data(), 0);
    if (f->offset_ < 0 || !stbtt_InitFont(&f->impl_->info, f->bytes_.data(), f->offset_)) {
        error = name + ": not a TrueType font";
        return nullptr;
    }
    stbtt_GetFontVMetrics(&f->impl_->info, &f->impl_->ascent, &f->impl_->descent, &f->impl_->lineGap);
    return f;
}

float Font::Scale(float size) const {
    // Pixels per font unit: with 2048 units to the em, size 16 gives 1/128.
    return stbtt_ScaleForMappingEmToPixels(&impl_->info, size);
}

float Font::Ascent(float size) const {
    return impl_->ascent * Scale(size);
}

float Font::Descent(float size) const {
    // stb reports the descent as negative below the baseline, so the sign is flipped.
    return -impl_->descent * Scale(size);
}

float Font::LineHeight(float size) const {
    // Subtracting the negative descent adds it: 1900, -500 and a gap of 0 make 2400 units, or
    // 18.75 at a scale of 1/128.
    return (impl_->ascent - impl_->descent + impl_->lineGap) * Scale(size);
}

bool Font::HasGlyph(char32_t c) const {
    // Glyph 0 is the font's missing-glyph shape.
    return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(c)) != 0;
}

float Font::Advance(char32_t c, float size) const {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(c), &advance, &bearing);
    return advance * Scale(size);
}

float Font::Width(std::u32string_view text, float size) const {
    int units = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(text[i]), &advance, &bearing);
        units += advance;
        // Kerning belongs to a pair, so the last character adds none.
        if (i + 1 < text.size())
            units += stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(text[i]),
                                                   static_cast<int>(text[i + 1]));
    }
    return units * Scale(size);
}

float Font::LineWidth(std::string_view utf8, float size) const {
    return Width(DecodeUtf8(utf8), size);
}

// Splits at newlines, then fills each line greedily word by word, measuring the whole joined line
// each time so kerning across the space counts.
std::vector<std::string> Font::Wrap(std::string_view utf8, float size, float maxWidth) const {
    std::u32string text = DecodeUtf8(utf8);
    std::vector<std::string> lines;
    auto fits = [&](std::u32string_view s) { return maxWidth <= 0 || Width(s, size) <= maxWidth; };
    size_t start = 0;
    while (true) {
        size_t end = text.find(U'\n', start);
        std::u32string_view para(text.data() + start,
                                 (end == std::u32string::npos ? text.size() : end) - start);
        std::u32string line;
        size_t i = 0;
        bool any = false;
        while (i < para.size()) {
            // Skipped spaces come back as a single one when words are joined, so a run inside a
            // line shrinks to one and leading spaces vanish.
            while (i < para.size() && para[i] == U' ')
                ++i;
            size_t j = i;
            while (j < para.size() && para[j] != U' ')
                ++j;
            // Only trailing spaces were left.
            if (i == j) break;
            std::u32string word(para.substr(i, j - i));
            i = j;
            std::u32string joined = line.empty() ? word : line + U' ' + word;
            if (fits(joined)) {
                line = std::move(joined);
                continue;
            }
            // The word does not fit behind the current line, so that line is finished and the word
            // starts a new one below.
            if (!line.empty()) {
                lines.push_back(EncodeUtf8(line));
                any = true;
            }
            line.clear();
            // A word wider than the whole line is cut where it overflows, keeping one character a line.
            for (char32_t c : word) {
                std::u32string next = line + c;
                // If three characters fit, "abcdefgh" gives "abc" and "def", and "gh" stays open
                // for the next word. The empty check accepts one character even when it is too
                // wide, so no blank line is emitted before it.
                if (!line.empty() && !fits(next)) {
                    lines.push_back(EncodeUtf8(line));
                    any = true;
                    next = std::u32string(1, c);
                }
                line = std::move(next);
            }
        }
        // A paragraph without words still yields one empty line: "a\n\nb" gives "a", "", "b", and
        // empty text gives one empty line.
        if (!line.empty() || !any) lines.push_back(EncodeUtf8(line));
        if (end == std::u32string::npos) break;
        start = end + 1;
    }
    return lines;
}

std::u32string Font::Missing(std::string_view utf8) const {
    std::u32string out;
    for (char32_t c : DecodeUtf8(utf8))
        if (c != U'\n' && !HasGlyph(c) && out.find(c) == std::u32string::npos) out.push_back(c);
    return out;
}

std::u32string Font::DecodeUtf8(std::string_view s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that
        // cannot start a sequence.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        // Keeps the lead byte's payload bits. E2 82 AC starts as 2, becomes 0x82 after the second
        // byte and 0x20AC after the third.
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // The last continuation byte must lie inside the input, or the loop would read past its
        // end.
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (cb & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // C0 80, for example, decodes to 0, below the two-byte minimum of 0x80.
        if (ok && (c < kMin[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) ok = false;
        if (!ok) {
            // Only one byte is skipped, so decoding can pick up at the next valid lead byte; a
            // cut-off E2 82 at the end gives two U+FFFD.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

std::string Font::EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        // Values UTF-8 cannot carry are replaced, so the output stays well formed.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // U+00E9 splits into 3 and 0x29, giving C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace eng
