/*
 * Looks a path up among the built atlases, then among the paths that failed before, and only then
 * loads the font and builds its atlas.
 */
#include "platform/device/FontAtlases.h"

#include "platform/content/AssetCache.h"
#include "platform/media/Font.h"
#include "platform/media/Text.h"
#include "platform/runtime/Log.h"

namespace eng {

GlyphAtlas* FontAtlases::Get(const std::string& path) {
    if (auto it = atlases_.find(path); it != atlases_.end()) return it->second.get();
    if (auto it = fallback_.find(path); it != fallback_.end())
        return it->second.empty() ? nullptr : Get(it->second);
    std::string error;
    std::shared_ptr<Font> font = assets_.Get<Font>(path, error);
    if (!font) {
        bool isDefault = path == kDefaultFont;
        Log::ErrorF("font ", path, ": ", error,
                    isDefault ? "; text is not drawn" : "; drawn in the default font");
        // Recorded before the retry, so asking again neither reloads nor logs. The default font
        // never falls back to itself, which ends the recursion.
        fallback_[path] = isDefault ? "" : kDefaultFont;
        return isDefault ? nullptr : Get(kDefaultFont);
    }
    auto& slot = atlases_[path];
    slot = std::make_unique<GlyphAtlas>(font);
    return slot.get();
}

} // namespace eng
