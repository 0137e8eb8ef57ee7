#include "platform/content/Material.h"

#include "platform/content/AssetCache.h"
#include "platform/content/JsonDoc.h"

namespace eng {
namespace {

// The cache a material file is being read for: its texture paths are checked against the same
// content folder. The asset loader interface passes only the file, so Material::Load sets this.
thread_local AssetCache* gLoadingFor = nullptr;

class MaterialFileContext final : public LoadContext {
  public:
    explicit MaterialFileContext(const std::string& file) : file_(file) {}
    void Error(const std::string& pointer, const std::string& message) override {
        errors.push_back({file_, pointer, message, 0, 0});
    }
    void DeferObject(const std::string&, const std::string& pointer,
                     std::function<std::string(SceneObject*)>) override {
        Error(pointer, "a material cannot name scene objects");
    }
    AssetCache& Assets() override { return gLoadingFor ? *gLoadingFor : AssetCache::Main(); }
    std::vector<ContentError> errors;

  private:
    const std::string& file_;
};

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
    JsonDoc doc;
    std::vector<ContentError> errors;
    if (JsonDoc::Read(file, doc, errors)) {
        MaterialFileContext ctx(file);
        auto m = std::make_shared<Material>();
        Codec<Material>::Read(doc.Root().ToJson(), *m, ctx, "");
        errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
        if (errors.empty()) return m;
    }
    error = "material " + JoinErrors(errors, "; ");
    return nullptr;
}

MaterialPtr AssetKind<Material>::ReadInline(const Json& j, LoadContext& ctx, const std::string& p) {
    auto m = std::make_shared<Material>();
    if (!Codec<Material>::Read(j, *m, ctx, p)) return nullptr;
    return m;
}

} // namespace eng
