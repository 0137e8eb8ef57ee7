#pragma once
// Turns content JSON into objects: the objects of a scene file as roots of a scene that is not live
// yet, one copy of a template (under a parent or as a root), or a dry check of a template that
// builds nothing. Work goes in three steps: Plan (structure checked, templates expanded, overrides
// matched to their objects), Build (objects and components made and their fields read, a budget of
// objects at a time, parents first), Resolve (object and component references bound, once every
// object exists). Every error is collected with its file and JSON pointer; nothing stops at the first.
// The loader and Instantiate drive it; components never see it.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/Declaration.h"
#include "platform/content/JsonDoc.h"
#include "platform/content/Template.h"

namespace eng {

class Scene;
class World;

class SceneBuilder final : public LoadContext {
  public:
    enum class Mode {
        Scene, // into a scene that is not live; the caller activates it
        Copy,  // a template copy into the live world, held inactive until it is complete
        Check, // nothing is built; components are made loose, read, and dropped
    };

    // `world` may be null in Check mode.
    SceneBuilder(World* world, AssetCache& assets, Mode mode);
    ~SceneBuilder() override;
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    // Plans the objects of a parsed scene file as roots of `scene`, which outlives what is built.
    // The document must outlive the builder.
    void PlanScene(const JsonDoc& doc, const std::string& file, Scene& scene);
    // Plans one copy of `tmpl`: under `parent`, or (null) as a root of `scene`.
    void PlanCopy(const Template& tmpl, SceneObject* parent, Scene* scene);
    // Plans `tmpl` for Check mode.
    void PlanCheck(const Template& tmpl);

    int Total() const { return static_cast<int>(items_.size()); }
    int Built() const { return static_cast<int>(next_); }
    // Builds up to `budget` more objects; true once every planned object is built.
    bool Build(int budget);
    // Binds every reference, after Build has returned true. Check mode checked them while building.
    void Resolve();
    // Copy mode, after Resolve: without errors the copy takes its own active flag (hooks run now) and
    // is returned; with errors it is marked for destruction, never having been active, and null returned.
    SceneObject* FinishCopy();

    const std::vector<ContentError>& Errors() const { return errors_; }
    bool Failed() const { return !errors_.empty(); }
    // Adds an error unless the same one is already listed.
    void AddError(ContentError e);

    // LoadContext, for the codecs of the fields being read.
    void Error(const std::string& pointer, const std::string& message) override;
    void DeferObject(const std::string& path, const std::string& pointer,
                     std::function<std::string(SceneObject*)> bind) override;
    AssetCache& Assets() override { return assets_; }

  private:
    // One file's view of paths: a scene file's paths start at the scene's roots, a template's at
    // the root of the copy being made.
    struct Scope {
        std::string file;
        bool isTemplate = false;
        std::string rootName; // the template root's name as written in its file
        int rootItem = -1;
    };
    // One source of values for an object, applied in order: its own node, the template uses that
    // wrap it (innermost first), then overrides (innermost file first). Later ones win.
    struct Layer {
        enum Kind { Object, Use, Override } kind;
        JsonDoc::Value node;
        const Scope* scope;
        std::string pointer;
    };
    struct Item {
        int parent = -1;
        std::string name;
        std::vector<int> children;
        std::vector<Layer> layers;
        Ref<SceneObject> object;
        bool active = true; // the copy root's own flag, applied once the copy is complete
    };
    struct Deferred {
        std::string path;
        std::string pointer;
        const Scope* scope;
        std::function<std::string(SceneObject*)> bind;
        const Component* owner; // with `field`: which field read it, so a re-read drops it
        std::string field;
    };

    using Value = JsonDoc::Value;
    int PlanObject(Value node, const Scope& scope, const std::string& pointer, int parent);
    int PlanUse(Value use, const Scope& scope, const std::string& pointer, int parent);
    void PlanOverride(Value entry, const Scope& scope, const std::string& pointer, int root,
                      const std::string& templatePath);
    void CheckKeys(Value node, const Scope& scope, const std::string& pointer,
                   std::initializer_list<std::string_view> allowed, const char* what);
    void CheckName(Value name, const Scope& scope, const std::string& pointer, std::string& out);
    void CheckProperties(Value node, const Scope& scope, const std::string& pointer);
    void CheckComponents(Value node, const Scope& scope, const std::string& pointer);
    const ClassInfo* FindClass(std::string_view name);
    Scope& NewScope(std::string file, bool isTemplate);
    void Fail(const Scope& scope, const std::string& pointer, const std::string& message);

    void BuildItem(int index);
    void ApplyProperties(Value node, Item& item, SceneObject* o, bool isRoot);
    void AddComponents(Value list, const Layer& layer, SceneObject* o,
                       std::vector<std::unique_ptr<Component>>& loose, std::vector<Component*>& made);
    void PatchComponent(Value entry, const Layer& layer, const Item& item,
                        const std::vector<Component*>& made);
    void ReadComponentFields(const ClassInfo& info, Component& c, Value fields, const Scope& scope,
                             const std::string& pointer, bool patch);

    // The object at `path` seen from `scope`, or null with `why` set.
    SceneObject* FindObject(const std::string& path, const Scope& scope, std::string& why);
    // The planned object at `path` inside the template copy of `scope` (Check mode), or -1 with `why`.
    int FindPlanned(const std::string& path, const Scope& scope, std::string& why) const;

    World* world_;
    AssetCache& assets_;
    Mode mode_;
    Scene* scene_ = nullptr;        // where root objects go
    SceneObject* parent_ = nullptr; // Copy mode: the copy's parent
    std::deque<Scope> scopes_;
    std::vector<Item> items_;
    size_t next_ = 0;
    std::vector<Deferred> deferred_;
    std::vector<std::shared_ptr<const Template>> held_; // templates whose JSON the items point into
    std::vector<std::string> templateStack_;            // against a template that includes itself
    std::unordered_map<std::string_view, const ClassInfo*> classes_; // keys point into the registry
    // Reused while building, against an allocation per object, component and field.
    std::vector<Component*> made_;
    std::string componentPointer_;
    std::string fieldPointer_;
    std::unordered_map<std::string, SceneObject*> roots_; // Scene mode: first root of each name
    std::vector<ContentError> errors_;
    std::unordered_set<std::string> errorTexts_;

    // What is being read now, for errors and deferred references raised by codecs.
    const Scope* scope_ = nullptr;
    const Component* component_ = nullptr;
    const std::string* field_ = nullptr;
};

} // namespace eng
