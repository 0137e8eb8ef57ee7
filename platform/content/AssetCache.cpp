/*
 * Turns a content-relative path into a file under the root, refusing with "" and a message
 * whatever is empty, absolute, climbing out or missing.
 */
#include "platform/content/AssetCache.h"

#include <filesystem>

namespace eng {

AssetCache& AssetCache::Main() {
    static AssetCache cache;
    return cache;
}

std::string AssetCache::Resolve(const std::string& relative, std::string& error) const {
    namespace fs = std::filesystem;
    fs::path rel(relative);
    if (relative.empty() || rel.is_absolute()) {
        error = "asset path \"" + relative + "\" must be relative to the content folder";
        return "";
    }
    // Normalising first lets "a/../b.png" pass as "b.png", while "a/../../b.png" becomes
    // "../b.png" and is refused.
    for (auto& part : rel.lexically_normal())
        if (part == "..") {
            error = "asset path \"" + relative + "\" leaves the content folder";
            return "";
        }
    fs::path full = fs::path(root_) / rel.lexically_normal();
    if (!fs::exists(full)) {
        error = "asset file " + full.string() + " does not exist";
        return "";
    }
    return full.string();
}

} // namespace eng
