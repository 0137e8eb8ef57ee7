#pragma once
// What a mesh is drawn with: a base colour, an optional texture tinted by it, and an emissive glow
// (colour times strength) that shows in the dark whatever the lights do. Shared and immutable once
// loaded; a renderer changes its look by switching to another material.
//   content/materials/rust.json:  {"color": "#5a4a40", "texture": "textures/rust.png"}
#include <memory>
#include <string>

#include "platform/content/AssetCache.h"
#include "platform/content/AssetRef.h"
#include "platform/content/Declaration.h"
#include "platform/content/TexturePath.h"

namespace eng {

struct Material {
    vec4 color{1}; // base colour, alpha for transparency
    TexturePath texture;
    vec4 emissive{0, 0, 0, 1};
    float emissiveStrength = 0; // 0: no glow

    // Content-relative file the material came from; "" for one written inline in a field.
    std::string path;

    static void Declare(RecordBuilder<Material>& d);
    // Plain white, no texture, no glow: what a renderer without a material draws with.
    static const Material& Default();
    // The material file at a content-relative path, read once per cache; null with `error` set.
    static std::shared_ptr<const Material> Load(AssetCache& assets, const std::string& path,
                                                std::string& error);
};

// How components hold materials: shared, null for "the default material".
using MaterialPtr = std::shared_ptr<const Material>;

template <> struct AssetLoader<Material> {
    static std::shared_ptr<Material> Load(const std::string& file, std::string& error);
};

// A material field holds the path of a material file ("materials/rust.json"), an inline material
// object ({"color": "#ff0000"}), or null.
template <> struct AssetKind<Material> {
    static std::string Expected() {
        return "the path of a material file under the content folder, a material object, or null";
    }
    static MaterialPtr Load(AssetCache& assets, const std::string& path, std::string& error) {
        return Material::Load(assets, path, error);
    }
    static const std::string& PathOf(const Material& m) { return m.path; }
    static MaterialPtr ReadInline(const Json& j, LoadContext& ctx, const std::string& pointer);
    static Json WriteInline(const Material& m) { return Codec<Material>::Write(m); }
};

} // namespace eng
