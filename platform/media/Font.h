#pragma once
// A TrueType font loaded from content: the file's bytes and its metrics, enough to measure and wrap
// text headless. The device layer builds its glyph atlas from Bytes() and Offset() with
// stb_truetype. Sizes are em sizes in whatever unit the caller draws in (canvas units, metres).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/AssetCache.h"

namespace eng {

class Font {
  public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Reads a TrueType file; null with `error` naming the file when it cannot be read or parsed.
    static std::shared_ptr<Font> FromFile(const std::string& file, std::string& error);
    // Parses TrueType data; `name` labels it in errors.
    static std::shared_ptr<Font> FromBytes(std::vector<unsigned char> bytes, const std::string& name,
                                           std::string& error);

    const std::string& Name() const { return name_; }
    // The raw file and the offset of the font inside it, for the atlas builder.
    const std::vector<unsigned char>& Bytes() const { return bytes_; }
    int Offset() const { return offset_; }

    // Distance from the baseline up to the tallest glyph, at em size `size`.
    float Ascent(float size) const;
    // Distance from the baseline down to the lowest glyph (positive).
    float Descent(float size) const;
    // Baseline to baseline.
    float LineHeight(float size) const;
    bool HasGlyph(char32_t codepoint) const;
    // Horizontal advance of one character, kerning not included.
    float Advance(char32_t codepoint, float size) const;
    // Width of one line of UTF-8 text, kerning included (newlines are not expected).
    float LineWidth(std::string_view utf8, float size) const;
    // Breaks UTF-8 text into lines no wider than `maxWidth`: at newlines, then between words, and
    // inside a word only when it alone is too wide. Runs of spaces at a break are dropped.
    // maxWidth <= 0 breaks at newlines only.
    std::vector<std::string> Wrap(std::string_view utf8, float size, float maxWidth) const;
    // The characters of `utf8` this font has no glyph for (newlines excepted), in order, once each.
    std::u32string Missing(std::string_view utf8) const;

    // UTF-8 to code points; a malformed sequence becomes U+FFFD.
    static std::u32string DecodeUtf8(std::string_view utf8);
    static std::string EncodeUtf8(std::u32string_view text);

  private:
    struct Impl;
    Font();
    float Scale(float size) const;
    float Width(std::u32string_view text, float size) const;

    std::string name_;
    std::vector<unsigned char> bytes_;
    int offset_ = 0;
    std::unique_ptr<Impl> impl_;
};

template <> struct AssetLoader<Font> {
    static std::shared_ptr<Font> Load(const std::string& file, std::string& error) {
        return Font::FromFile(file, error);
    }
};

} // namespace eng
