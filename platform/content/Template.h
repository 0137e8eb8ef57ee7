#pragma once
// A reusable object tree read from content/templates/<name>.json: used inside scene files with
// {"template": "templates/player.json", ...} and copied under a parent during play with Instantiate.
// Inside a template, object paths start at the template's own root (by its name in the file), so a
// copy's references point into that copy.
#include <memory>
#include <string>
#include <vector>

#include "platform/content/AssetCache.h"
#include "platform/content/AssetRef.h"
#include "platform/content/ContentError.h"
#include "platform/content/Declaration.h"
#include "platform/content/JsonDoc.h"

namespace eng {

class World;

class Template {
  public:
    Template(std::string file, JsonDoc doc);

    // The file as opened, for messages ("content/templates/player.json").
    const std::string& File() const { return file_; }
    // The content-relative path it was loaded by ("templates/player.json").
    const std::string& Path() const { return path_; }
    // The root object as written.
    JsonDoc::Value Root() const { return doc_.Root(); }

    // The template at a content-relative path, read once per cache; null with `error` set when the
    // file is missing, outside the content folder, or not a JSON object.
    static std::shared_ptr<const Template> Load(AssetCache& assets, const std::string& path,
                                                std::string& error);

    // Every error a copy would meet in the template's own content (classes, fields, values, paths
    // inside it), found without building anything. Worked out once and kept.
    const std::vector<ContentError>& Check(AssetCache& assets) const;

  private:
    std::string file_;
    std::string path_;
    JsonDoc doc_;
    mutable bool checked_ = false;
    mutable bool checking_ = false;
    mutable std::vector<ContentError> checkErrors_;
};

// How components hold templates ("instructionPaper"): shared, null for none.
using TemplatePtr = std::shared_ptr<const Template>;

template <> struct AssetLoader<Template> {
    static std::shared_ptr<Template> Load(const std::string& file, std::string& error);
};

// A template field is written as the template's content-relative path, or null. The template is
// checked when the field is read, so a broken one fails the scene, not the moment it is copied.
template <> struct AssetKind<Template> {
    static std::string Expected() { return "the path of a template file under the content folder, or null"; }
    static TemplatePtr Load(AssetCache& assets, const std::string& path, std::string& error);
    static const std::string& PathOf(const Template& t) { return t.Path(); }
    static bool Accept(const Template& t, const std::string& path, LoadContext& ctx,
                       const std::string& pointer);
};

// Builds a copy of `tmpl` as the last child of `parent`, keeping the template root's placement as
// its local placement. When the parent is active, the copy's components are created and activated
// before this returns and first activated before their next frame. On any content error each error
// is logged and the result is null: the half-built copy never activates, leaves the parent at once
// and is gone at the end of the frame.
SceneObject* Instantiate(const TemplatePtr& tmpl, SceneObject& parent,
                         AssetCache& assets = AssetCache::Main());
// The same, with the template loaded by its content-relative path.
SceneObject* Instantiate(const std::string& templatePath, SceneObject& parent,
                         AssetCache& assets = AssetCache::Main());
// The same, as a root object of the world's current scene (the kept scene when there is none).
SceneObject* Instantiate(const TemplatePtr& tmpl, World& world, AssetCache& assets = AssetCache::Main());

} // namespace eng
