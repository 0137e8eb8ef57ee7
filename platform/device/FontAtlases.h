#pragma once
// The glyph atlas of every font the content names, by content-relative path, built on first use.
// A font that cannot be loaded is logged once with its path and replaced by the default font.
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/device/GlyphAtlas.h"

namespace eng {

class AssetCache;

class FontAtlases {
  public:
    explicit FontAtlases(AssetCache& assets) : assets_(assets) {}
    // The atlas of `path`; null only when neither it nor the default font loads.
    GlyphAtlas* Get(const std::string& path);

  private:
    AssetCache& assets_;
    std::unordered_map<std::string, std::unique_ptr<GlyphAtlas>> atlases_;
    std::unordered_map<std::string, std::string> fallback_; // failed path -> what draws instead
};

} // namespace eng
