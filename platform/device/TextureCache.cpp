/*
 * Loads images into mipmapped, repeating GL textures and hands them out by path. Get looks in the
 * map first, and on a miss resolves the path, decodes the file and uploads it. A failure is stored
 * as well, with id 0, so it is not tried or logged again until Clear. Construction, loading,
 * clearing and destruction all call GL and need its context current.
 */
#include "platform/device/TextureCache.h"

#include <stb_image.h>

#include "platform/content/AssetCache.h"
#include "platform/runtime/Log.h"

namespace eng {

namespace {
GlTexture Upload(const unsigned char* rgba, int w, int h) {
    GlTexture t;
    t.size = {w, h};
    for (int i = 0; i < w * h; ++i)
        if (rgba[i * 4 + 3] < 255) {
            t.opaque = false;
            break;
        }
    glGenTextures(1, &t.id);
    // Stays bound on return, so a Get that loads replaces the caller's binding on the active unit.
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}
} // namespace

TextureCache::TextureCache(AssetCache& assets) : assets_(assets) {
    const unsigned char white[4] = {255, 255, 255, 255};
    white_ = Upload(white, 1, 1);
}

TextureCache::~TextureCache() {
    Clear();
    glDeleteTextures(1, &white_.id);
}

const GlTexture& TextureCache::Get(const std::string& path) {
    if (path.empty()) return white_;
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second.id ? it->second : white_;
    std::string error;
    std::string file = assets_.Resolve(path, error);
    GlTexture t;
    t.id = 0;
    if (!file.empty()) {
        int w = 0, h = 0, n = 0;
        // GL's first row is the bottom one; UVs here have v = 0 at the bottom.
        stbi_set_flip_vertically_on_load(1);
        // The 4 forces RGBA whatever the file holds, as Upload steps four bytes per pixel.
        unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
        // The flag is global to stb_image, so it is put back for other loads.
        stbi_set_flip_vertically_on_load(0);
        if (pixels) {
            t = Upload(pixels, w, h);
            stbi_image_free(pixels);
        } else {
            error = file + ": not a readable image (" +
                    (stbi_failure_reason() ? stbi_failure_reason() : "?") + ")";
        }
    }
    if (!t.id) Log::ErrorF("texture ", path, ": ", error, "; drawn plain");
    // The map's copy owns the GL name; references to it hold until Clear, as later inserts do not
    // move entries.
    auto& slot = textures_[path] = t;
    return slot.id ? slot : white_;
}

bool TextureCache::Loaded(const std::string& path) const {
    auto it = textures_.find(path);
    // Being in the map is not enough, since failures are kept there too.
    return it != textures_.end() && it->second.id;
}

void TextureCache::Clear() {
    for (auto& [path, t] : textures_)
        if (t.id) glDeleteTextures(1, &t.id);
    textures_.clear();
}

} // namespace eng
