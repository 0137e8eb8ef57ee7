#pragma once
// GL textures of the content's images (PNG, JPEG, TGA... through stb_image), loaded on first use by
// content-relative path and kept until the cache is cleared. A missing or unreadable image is
// logged once with its path and drawn as plain white (so its colour tint still shows).
#include <string>
#include <unordered_map>

#include "platform/device/Gl.h"
#include "platform/runtime/Math.h"

namespace eng {

class AssetCache;

struct GlTexture {
    GLuint id = 0;
    glm::ivec2 size{1};
    bool opaque = true; // no pixel below full alpha
};

class TextureCache {
  public:
    explicit TextureCache(AssetCache& assets);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of a content image ("textures/crosshair.png"); the white texture for "" and for
    // images that cannot be loaded.
    const GlTexture& Get(const std::string& path);
    // A 1 x 1 white texture.
    const GlTexture& White() const { return white_; }
    // Whether `path` loaded (false also before the first Get).
    bool Loaded(const std::string& path) const;
    // Frees every texture but the white one.
    void Clear();

  private:
    AssetCache& assets_;
    GlTexture white_;
    std::unordered_map<std::string, GlTexture> textures_;
};

} // namespace eng
