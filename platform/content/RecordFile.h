#pragma once
// A content file that holds one plain record (a material, the key bindings), read with the same
// codecs and the same errors as scene fields: malformed text by line and column, a wrong or unknown
// field by file and pointer, every error of the file listed.
#include <functional>
#include <string>
#include <vector>

#include "platform/content/AssetCache.h"
#include "platform/content/ContentError.h"
#include "platform/content/FieldCodec.h"

namespace eng {

// Reads `file` and hands its top value to `read`; true when neither found an error. Paths in the
// file are checked against `assets`' content folder.
bool ReadContentFile(const std::string& file, AssetCache& assets, std::vector<ContentError>& errors,
                     const std::function<void(const Json&, LoadContext&)>& read);

template <Record R>
bool ReadRecordFile(const std::string& file, R& out, AssetCache& assets, std::vector<ContentError>& errors) {
    return ReadContentFile(file, assets, errors,
                           [&](const Json& j, LoadContext& ctx) { Codec<R>::Read(j, out, ctx, ""); });
}

} // namespace eng
