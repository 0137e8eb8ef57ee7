#pragma once
// The content-relative path of an image (a texture or a sprite), checked when content is loaded:
// it must stay inside the content folder and name a file that exists. The pixels are read later by
// the device layer; the model only keeps the path.
#include <string>
#include <utility>

#include "platform/content/Declaration.h"

namespace eng {

struct TexturePath {
    std::string path; // "" for none

    TexturePath() = default;
    TexturePath(std::string p) : path(std::move(p)) {}
    TexturePath(const char* p) : path(p) {}
    operator const std::string&() const { return path; }
    bool empty() const { return path.empty(); }
    bool operator==(const TexturePath&) const = default;
};

// Written as the path string; "" or null for none.
template <> struct Codec<TexturePath> {
    static bool Read(const Json& j, TexturePath& v, LoadContext& ctx, const std::string& p);
    static Json Write(const TexturePath& v) { return v.path; }
    static FieldKind Kind() { return FieldKind::Asset; }
    static std::string Expected() { return "the path of an image under the content folder, or \"\""; }
};

} // namespace eng
