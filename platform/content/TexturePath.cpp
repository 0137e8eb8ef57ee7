/*
 * Reads an image path and stores it only when it resolves to a file; null and "" clear it, and a
 * failed read leaves the old value in place.
 */
#include "platform/content/TexturePath.h"

#include "platform/content/AssetCache.h"

namespace eng {

bool Codec<TexturePath>::Read(const Json& j, TexturePath& v, LoadContext& ctx, const std::string& p) {
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
        v.path.clear();
        return true;
    }
    if (!j.is_string()) return Mismatch(ctx, p, Expected(), j);
    std::string error;
    if (ctx.Assets().Resolve(j.get<std::string>(), error).empty()) {
        ctx.Error(p, error);
        return false;
    }
    v.path = j.get<std::string>();
    return true;
}

} // namespace eng
