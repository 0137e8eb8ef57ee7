#include "platform/content/Material.h"

#include "platform/content/AssetCache.h"
#include "platform/content/RecordFile.h"

namespace eng {
namespace {

// The cache a material file is being read for: its texture paths are checked against the same
// content folder. The asset loader interface passes only the file, so Material::Load sets this.
thread_local AssetCache* gLoadingFor = nullptr;

} // namespace

void Material::Declare(RecordBuilder<Material>& d) {
    d.Field("color", &Material::color);
    d.Field("texture", &Material::texture);
    d.Field("emissive", &Material::emissive);
    d.Field("emissiveStrength", &Material::emissiveStrength);
}

const Material& Material::Default() {
    static const Material m;
    return m;
}

std::shared_ptr<const Material> Material::Load(AssetCache& assets, const std::string& path,
                                               std::string& error) {
    AssetCache* outer = gLoadingFor;
    gLoadingFor = &assets;
    std::shared_ptr<Material> m = assets.Get<Material>(path, error);
    gLoadingFor = outer;
    if (m && m->path.empty()) m->path = path;
    return m;
}

std::shared_ptr<Material> AssetLoader<Material>::Load(const std::string& file, std::string& error) {
    std::vector<ContentError> errors;
    auto m = std::make_shared<Material>();
    if (ReadRecordFile(file, *m, gLoadingFor ? *gLoadingFor : AssetCache::Main(), errors)) return m;
    error = "material " + JoinErrors(errors, "; ");
    return nullptr;
}

MaterialPtr AssetKind<Material>::ReadInline(const Json& j, LoadContext& ctx, const std::string& p) {
    auto m = std::make_shared<Material>();
    if (!Codec<Material>::Read(j, *m, ctx, p)) return nullptr;
    return m;
}

} // namespace eng
