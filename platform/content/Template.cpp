/*
 * Reads template files through the asset cache, checks their content and copies them into a world.
 * Checking and copying both run a SceneBuilder over the same parsed document, in Check mode
 * without a world or in Copy mode with one. A template field is checked through Accept, and the
 * Instantiate overloads all end in one Copy helper that logs what went wrong.
 */
#include "platform/content/Template.h"

#include <climits>

#include "platform/content/SceneBuilder.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace eng {

Template::Template(std::string file, JsonDoc doc) : file_(std::move(file)), doc_(std::move(doc)) {}

std::shared_ptr<const Template> Template::Load(AssetCache& assets, const std::string& path,
                                               std::string& error) {
    std::shared_ptr<Template> t = assets.Get<Template>(path, error);
    // The asset loader knows only the opened file, so the content-relative path is filled in here
    // on the first load and left alone afterwards.
    if (t && t->path_.empty()) t->path_ = path;
    return t;
}

const std::vector<ContentError>& Template::Check(AssetCache& assets) const {
    static const std::vector<ContentError> kNone;
    // A template that holds a template field naming itself is checked once, not forever.
    if (checking_) return kNone;
    // The kept list answers later calls, whichever cache they pass.
    if (checked_) return checkErrors_;
    // Set around the build because reading a template field can lead through Accept back to Check
    // on this same object; that inner call gets the empty list.
    checking_ = true;
    SceneBuilder b(nullptr, assets, SceneBuilder::Mode::Check);
    b.PlanCheck(*this);
    b.Build(INT_MAX);
    checkErrors_ = b.Errors();
    checking_ = false;
    checked_ = true;
    return checkErrors_;
}

std::shared_ptr<Template> AssetLoader<Template>::Load(const std::string& file, std::string& error) {
    JsonDoc doc;
    std::vector<ContentError> errors;
    // Stricter than the result of Read: a file that was read but left errors in the list is
    // refused too.
    if (!JsonDoc::Read(file, doc, errors) || !errors.empty()) {
        error = JoinErrors(errors, "; ");
        return nullptr;
    }
    if (!doc.Root().is_object()) {
        error = file + ": a template file holds one object, found " + Describe(doc.Root().ToJson());
        return nullptr;
    }
    return std::make_shared<Template>(file, std::move(doc));
}

TemplatePtr AssetKind<Template>::Load(AssetCache& assets, const std::string& path, std::string& error) {
    TemplatePtr t = Template::Load(assets, path, error);
    if (!t) error = "template \"" + path + "\": " + error;
    return t;
}

bool AssetKind<Template>::Accept(const Template& t, const std::string& path, LoadContext& ctx,
                                 const std::string& p) {
    const auto& errors = t.Check(ctx.Assets());
    if (errors.empty()) return true;
    // A SceneBuilder takes a list, so each error is passed on whole and the field itself gets one
    // summary. Any other context gets them joined into a single message.
    if (auto* builder = dynamic_cast<SceneBuilder*>(&ctx)) {
        for (auto& e : errors)
            builder->AddError(e);
        ctx.Error(p, "template \"" + path + "\" has " + std::to_string(errors.size()) +
                         " error(s), listed with its file");
    } else {
        ctx.Error(p, "template \"" + path + "\": " + JoinErrors(errors, "; "));
    }
    return false;
}

// ------------------------------------------------------------------------------------------ copies

namespace {
SceneObject* Copy(const Template& tmpl, SceneObject* parent, World& world, AssetCache& assets) {
    SceneBuilder b(&world, assets, SceneBuilder::Mode::Copy);
    // With a parent the scene argument is null; without one the copy becomes a root of the current
    // scene.
    b.PlanCopy(tmpl, parent, parent ? nullptr : world.CurrentScene());
    b.Build(INT_MAX);
    b.Resolve();
    // Called after a failed build as well, since its result is what this returns: null in that
    // case, as the header promises.
    SceneObject* root = b.FinishCopy();
    if (b.Failed()) {
        for (auto& e : b.Errors())
            Log::Error(e.Text());
        // The path is empty for a template that did not come through Template::Load, so the file
        // names it instead.
        Log::ErrorF("copy of ", tmpl.Path().empty() ? tmpl.File() : tmpl.Path(),
                    " not made: ", b.Errors().size(), " error(s)");
    }
    return root;
}
} // namespace

SceneObject* Instantiate(const TemplatePtr& tmpl, SceneObject& parent, AssetCache& assets) {
    if (!tmpl) {
        Log::ErrorF("copy under ", parent.Path(), " not made: no template");
        return nullptr;
    }
    return Copy(*tmpl, &parent, parent.GetWorld(), assets);
}

SceneObject* Instantiate(const std::string& templatePath, SceneObject& parent, AssetCache& assets) {
    std::string error;
    TemplatePtr t = Template::Load(assets, templatePath, error);
    if (!t) {
        Log::ErrorF("copy of ", templatePath, " under ", parent.Path(), " not made: ", error);
        return nullptr;
    }
    return Copy(*t, &parent, parent.GetWorld(), assets);
}

SceneObject* Instantiate(const TemplatePtr& tmpl, World& world, AssetCache& assets) {
    if (!tmpl) {
        Log::Error("copy not made: no template");
        return nullptr;
    }
    return Copy(*tmpl, nullptr, world, assets);
}

} // namespace eng
