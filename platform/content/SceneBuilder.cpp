/*
 * Turns JSON nodes into a flat vector of planned items, then walks that vector to create the
 * objects, and last binds the object references that the field codecs left behind. An item is
 * appended before its children, so a parent has a lower index than its children and one forward
 * pass can build the tree. Each item carries layers of JSON, and each layer names the scope that
 * its errors and paths belong to. The order of calls is a Plan method, Build until it returns
 * true, Resolve, and for a copy FinishCopy; errors gather in one list throughout.
 */
#include "platform/content/SceneBuilder.h"

#include <algorithm>
#include <string_view>

#include "platform/runtime/Assert.h"
#include "platform/runtime/World.h"

namespace eng {
namespace {

using Value = JsonDoc::Value;
// Sends a reference to the roots of the world's kept scene: "kept:HUD/Score" looks for the kept
// root "HUD" and then its child "Score".
constexpr std::string_view kKeptPrefix = "kept:";

bool IsVec3(Value j) {
    return j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number();
}
// Reads three elements without testing them, so callers ask IsVec3 first.
vec3 Vec3(Value j) {
    return vec3(static_cast<float>(j[0].Number()), static_cast<float>(j[1].Number()),
                static_cast<float>(j[2].Number()));
}
std::string Describe(Value v) {
    return eng::Describe(v.ToJson());
}
std::string Quote(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Splits "A/B/C" into names; false for an empty name anywhere ("A//B", "/A", "A/").
bool SplitPath(std::string_view path, std::vector<std::string_view>& out) {
    // The parts are views into the characters of `path`, so that string has to outlive them.
    out.clear();
    // An empty path is well formed and has no parts. An override uses that to mean the copy's
    // root; code that reads parts[0] must rule it out first.
    if (path.empty()) return true;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        // For "A/" the second round starts at 2, the length of the path, where substr still gives
        // an empty view; the test below then refuses the trailing slash.
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty()) return false;
        out.push_back(part);
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

} // namespace

SceneBuilder::SceneBuilder(World* world, AssetCache& assets, Mode mode)
    : world_(world), assets_(assets), mode_(mode) {
    // BuildItem and FindObject use world_ without testing it in the other modes.
    FACILITY_ASSERT(world_ || mode_ == Mode::Check,
                    "a scene or a copy is built into a world; only a check needs none");
}

SceneBuilder::~SceneBuilder() = default;

// ------------------------------------------------------------------------------------------- errors

void SceneBuilder::AddError(ContentError e) {
    // A template used many times reports each of its own errors once.
    if (errorTexts_.insert(e.Text()).second) errors_.push_back(std::move(e));
}

// Planning passes its scope along as it goes from file to file and does not set scope_. The codecs
// know no scope, so Error takes the current one from scope_ instead.
void SceneBuilder::Fail(const Scope& scope, const std::string& pointer, const std::string& message) {
    AddError({scope.file, pointer, message, 0, 0});
}

void SceneBuilder::Error(const std::string& pointer, const std::string& message) {
    AddError({scope_ ? scope_->file : std::string(), pointer, message, 0, 0});
}

// --------------------------------------------------------------------------------------------- plan

SceneBuilder::Scope& SceneBuilder::NewScope(std::string file, bool isTemplate) {
    // push_back on a deque leaves references to its elements valid. Layers, deferred references
    // and the plan calls still running all hold on to scopes while new ones are added.
    scopes_.push_back({std::move(file), isTemplate, {}, -1});
    return scopes_.back();
}

const ClassInfo* SceneBuilder::FindClass(std::string_view name) {
    // Planning and building both ask for the class of each component; a hit here spares the string
    // that the registry lookup needs. An unknown name goes to the registry again each time.
    auto it = classes_.find(name);
    if (it != classes_.end()) return it->second;
    const ClassInfo* info = ComponentRegistry::Get().Find(std::string(name));
    // Only hits are kept: their key lives in the registry.
    if (info) classes_.emplace(info->name, info);
    return info;
}

void SceneBuilder::CheckKeys(Value node, const Scope& scope, const std::string& pointer,
                             std::initializer_list<std::string_view> allowed, const char* what) {
    for (size_t i = 0; i < node.size(); ++i) {
        std::string_view key = node.Key(i);
        if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
        // "comment" is accepted where the caller allows it but left out of the hint: a wrong key
        // in a scene file is answered with "expected objects".
        std::string list;
        for (std::string_view k : allowed)
            if (k != "comment") list += (list.empty() ? "" : ", ") + std::string(k);
        Fail(scope, pointer + "/" + PointerToken(std::string(key)),
             "unknown key " + Quote(key) + " in " + what + " (expected " + list + ")");
    }
}

// A slash is refused because paths split there. On a bad name `out` keeps what it held: "?" for a
// plain object, the template's own name for a use.
void SceneBuilder::CheckName(Value n, const Scope& scope, const std::string& pointer, std::string& out) {
    if (!n.is_string() || n.String().empty() || n.String().find('/') != std::string_view::npos)
        Fail(scope, pointer + "/name",
             "expected a name (a non-empty string without \"/\"), found " + Describe(n));
    else
        out = std::string(n.String());
}

// Reports bad values but stops nothing: the layer is still planned, and ApplyProperties repeats
// these tests and passes over what fails them. Absent keys are no error.
void SceneBuilder::CheckProperties(Value node, const Scope& scope, const std::string& pointer) {
    if (Value t = node.Find("tag"); t && !t.is_string())
        Fail(scope, pointer + "/tag", "expected a tag string, found " + Describe(t));
    if (Value l = node.Find("layer"); l && (!l.is_number_integer() || l.Int() < 0 || l.Int() > 31))
        Fail(scope, pointer + "/layer", "expected a layer number 0-31, found " + Describe(l));
    if (Value a = node.Find("active"); a && !a.is_boolean())
        Fail(scope, pointer + "/active", "expected true or false, found " + Describe(a));
    Value t = node.Find("transform");
    if (!t) return;
    if (!t.is_object()) {
        Fail(scope, pointer + "/transform",
             "expected a transform {\"position\", \"rotation\", \"scale\"}, found " + Describe(t));
        return;
    }
    CheckKeys(t, scope, pointer + "/transform", {"position", "rotation", "scale"}, "a transform");
    if (Value p = t.Find("position"); p && !IsVec3(p))
        Fail(scope, pointer + "/transform/position",
             "expected an array of 3 numbers (metres), found " + Describe(p));
    if (Value r = t.Find("rotation"); r && !IsVec3(r))
        Fail(scope, pointer + "/transform/rotation",
             "expected Euler degrees [x, y, z], found " + Describe(r));
    if (Value s = t.Find("scale"); s && !IsVec3(s) && !s.is_number())
        Fail(scope, pointer + "/transform/scale",
             "expected an array of 3 numbers or one number, found " + Describe(s));
}

void SceneBuilder::CheckComponents(Value list, const Scope& scope, const std::string& pointer) {
    if (!list.is_array()) {
        Fail(scope, pointer, "expected an array of components, found " + Describe(list));
        return;
    }
    for (size_t j = 0; j < list.size(); ++j) {
        Value e = list[j];
        std::string pj = pointer + "/" + std::to_string(j);
        if (!e.is_object()) {
            Fail(scope, pj,
                 "expected a component {\"type\": class, \"fields\": {...}}, found " + Describe(e));
            continue;
        }
        CheckKeys(e, scope, pj, {"type", "fields", "comment"}, "a component");
        Value type = e.Find("type");
        if (!type.is_string()) {
            // Points at "type" when it is there but no string, and at the component itself when it
            // is absent.
            Fail(scope, type ? pj + "/type" : pj, "a component names its class in \"type\"");
        } else if (const ClassInfo* info = FindClass(type.String()); !info) {
            Fail(scope, pj + "/type", "unknown component class " + Quote(type.String()));
        } else if (!info->create) {
            // A class without a create function can still be named by an override, which
            // PatchComponent matches through IsA.
            Fail(scope, pj + "/type",
                 "class " + info->name + " is abstract and cannot be placed on an object");
        }
        // Only the shape is tested here. Field names and values are read against the class in
        // ReadComponentFields, while building.
        if (Value f = e.Find("fields"); f && !f.is_object())
            Fail(scope, pj + "/fields", "expected an object of fields, found " + Describe(f));
    }
}

void SceneBuilder::PlanScene(const JsonDoc& file, const std::string& fileName, Scene& scene) {
    // Kept for BuildItem, which creates the roots in it, and for Resolve, which looks references
    // up among its roots.
    scene_ = &scene;
    const Scope& s = NewScope(fileName, false);
    Value doc = file.Root();
    if (!doc.is_object()) {
        Fail(s, "", "expected an object with the scene's \"objects\", found " + Describe(doc));
        return;
    }
    CheckKeys(doc, s, "", {"objects", "comment"}, "a scene file");
    Value objects = doc.Find("objects");
    if (!objects) {
        Fail(s, "", "a scene file lists its root objects in \"objects\"");
        return;
    }
    if (!objects.is_array()) {
        Fail(s, "/objects", "expected an array of objects, found " + Describe(objects));
        return;
    }
    // Parent -1 marks a root. Pointers grow with the nesting: the third child of the first root is
    // "/objects/0/children/2".
    for (size_t i = 0; i < objects.size(); ++i)
        PlanObject(objects[i], s, "/objects/" + std::to_string(i), -1);
}

void SceneBuilder::PlanCopy(const Template& tmpl, SceneObject* parent, Scene* scene) {
    // The targets are only stored here; the planning itself is the same as for a check.
    parent_ = parent;
    scene_ = scene;
    PlanCheck(tmpl);
}

void SceneBuilder::PlanCheck(const Template& tmpl) {
    Scope& s = NewScope(tmpl.File(), true);
    // On the stack before its root is planned, so that a use of this same template anywhere inside
    // it is refused by PlanUse.
    templateStack_.push_back(tmpl.Path());
    int root = PlanObject(tmpl.Root(), s, "", -1);
    templateStack_.pop_back();
    // The root was not an object. The scope keeps rootItem -1 and no item was planned.
    if (root < 0) return;
    s.rootName = items_[root].name;
    s.rootItem = root;
}

// Returns the index of the planned item, or -1 when the node is not an object. Other errors are
// reported and planning goes on, so one pass finds as many as it can.
int SceneBuilder::PlanObject(Value node, const Scope& scope, const std::string& pointer, int parent) {
    if (!node.is_object()) {
        Fail(scope, pointer, "expected an object, found " + Describe(node));
        return -1;
    }
    if (node.Contains("template")) return PlanUse(node, scope, pointer, parent);
    CheckKeys(node, scope, pointer,
              {"name", "tag", "layer", "active", "transform", "components", "children", "comment"},
              "an object");
    std::string name = "?";
    if (Value n = node.Find("name"))
        CheckName(n, scope, pointer, name);
    else
        Fail(scope, pointer, "an object needs a \"name\"");
    CheckProperties(node, scope, pointer);

    // Items are reached by index from here on, not by reference: planning a child appends to
    // items_, which can move them all.
    int index = static_cast<int>(items_.size());
    items_.emplace_back();
    items_[index].parent = parent;
    items_[index].name = std::move(name);
    // The object's own node is its first layer; uses and overrides are appended later and so win
    // over it.
    items_[index].layers.push_back({Layer::Object, node, &scope, pointer});
    if (parent >= 0) items_[parent].children.push_back(index);
    if (Value c = node.Find("components")) CheckComponents(c, scope, pointer + "/components");
    if (Value ch = node.Find("children")) {
        if (!ch.is_array())
            Fail(scope, pointer + "/children", "expected an array of objects, found " + Describe(ch));
        else
            for (size_t i = 0; i < ch.size(); ++i)
                PlanObject(ch[i], scope, pointer + "/children/" + std::to_string(i), index);
    }
    return index;
}

int SceneBuilder::PlanUse(Value use, const Scope& scope, const std::string& pointer, int parent) {
    CheckKeys(use, scope, pointer,
              {"template", "name", "tag", "layer", "active", "transform", "overrides", "components",
               "children", "comment"},
              "a template use");
    Value t = use.Find("template");
    std::string path(t.String());
    TemplatePtr tmpl;
    if (!t.is_string()) {
        Fail(scope, pointer + "/template", "expected the path of a template file, found " + Describe(t));
    } else if (std::find(templateStack_.begin(), templateStack_.end(), path) != templateStack_.end()) {
        // Spells out the way round: with "a" using "b" and "b" using "a", the stack is a, b and
        // the message ends in (a -> b -> a).
        std::string chain;
        for (auto& s : templateStack_)
            chain += s + " -> ";
        Fail(scope, pointer + "/template", "template " + path + " includes itself (" + chain + path + ")");
    } else {
        std::string error;
        tmpl = Template::Load(assets_, path, error);
        if (!tmpl) Fail(scope, pointer + "/template", "template " + Quote(path) + ": " + error);
    }

    int root = -1;
    if (tmpl) {
        // The layers planned below hold values that point into the template's JSON, so the
        // template must live as long as the builder does.
        held_.push_back(tmpl);
        // Each use gets a scope of its own, even of the same file, because rootItem differs from
        // copy to copy.
        Scope& ts = NewScope(tmpl->File(), true);
        templateStack_.push_back(path);
        // The template's root takes the place of the use under `parent`; the use adds no object of
        // its own.
        root = PlanObject(tmpl->Root(), ts, "", parent);
        // Taken off again so that the same template can be used side by side; only nesting within
        // itself is refused.
        templateStack_.pop_back();
        if (root >= 0) {
            // Recorded before the use below may rename the item. If a template's root is "Door"
            // and a use names it "FrontDoor", references written in the template still start at
            // "Door", while the scene and overrides from outside see "FrontDoor".
            ts.rootName = items_[root].name;
            ts.rootItem = root;
        }
    }
    if (root < 0) {
        // Stand in for the broken template so what the scene puts under it still gets checked.
        root = static_cast<int>(items_.size());
        items_.emplace_back();
        items_[root].parent = parent;
        items_[root].name = "?";
        if (parent >= 0) items_[parent].children.push_back(root);
        tmpl.reset();
    }

    if (Value n = use.Find("name")) CheckName(n, scope, pointer, items_[root].name);
    CheckProperties(use, scope, pointer);
    // Comes after the layers from the template's file, so a tag given here replaces the
    // template's. With nested uses the inner one has already been added, and the outer wins.
    items_[root].layers.push_back({Layer::Use, use, &scope, pointer});
    if (Value c = use.Find("components")) CheckComponents(c, scope, pointer + "/components");
    // These children are added after the template's own.
    if (Value ch = use.Find("children")) {
        if (!ch.is_array())
            Fail(scope, pointer + "/children", "expected an array of objects, found " + Describe(ch));
        else
            for (size_t i = 0; i < ch.size(); ++i)
                PlanObject(ch[i], scope, pointer + "/children/" + std::to_string(i), root);
    }
    // Read last, so an override's layer follows the use's and its path can also reach the children
    // just planned.
    if (Value ov = use.Find("overrides")) {
        if (!ov.is_array())
            Fail(scope, pointer + "/overrides", "expected an array of overrides, found " + Describe(ov));
        else if (tmpl)
            for (size_t i = 0; i < ov.size(); ++i)
                PlanOverride(ov[i], scope, pointer + "/overrides/" + std::to_string(i), root, path);
    }
    return root;
}

void SceneBuilder::PlanOverride(Value entry, const Scope& scope, const std::string& pointer, int root,
                                const std::string& templatePath) {
    if (!entry.is_object()) {
        Fail(scope, pointer, "expected an override {\"path\": ..., ...}, found " + Describe(entry));
        return;
    }
    CheckKeys(entry, scope, pointer,
              {"path", "active", "tag", "layer", "transform", "component", "fields", "comment"},
              "an override");
    Value path = entry.Find("path");
    if (!path.is_string()) {
        Fail(scope, path ? pointer + "/path" : pointer,
             "an override names the object it changes in \"path\" (\"\" for the copy's root)");
        return;
    }
    std::vector<std::string_view> parts;
    if (!SplitPath(path.String(), parts)) {
        Fail(scope, pointer + "/path",
             "malformed path " + Quote(path.String()) + " (names separated by single slashes)");
        return;
    }
    // Goes down by planned names, one part at a time. In a copy named "Door" the path
    // "Frame/Handle" needs a child "Frame" and in it a "Handle"; if the second is missing, the
    // message names "Door/Frame". Among children of the same name the first is taken.
    int target = root;
    std::string walked = items_[root].name;
    for (auto part : parts) {
        int found = -1;
        for (int c : items_[target].children)
            if (items_[c].name == part) {
                found = c;
                break;
            }
        if (found < 0) {
            Fail(scope, pointer + "/path",
                 "nothing at " + Quote(path.String()) + " in the copy of " + templatePath + ": " + walked +
                     " has no child " + Quote(part));
            return;
        }
        target = found;
        walked += "/" + std::string(part);
    }
    CheckProperties(entry, scope, pointer);
    Value comp = entry.Find("component");
    Value fields = entry.Find("fields");
    // Both or neither: an entry with neither changes just the object's own properties.
    if (static_cast<bool>(comp) != static_cast<bool>(fields)) {
        Fail(scope, pointer, "an override of fields names both the \"component\" and its \"fields\"");
        return;
    }
    if (comp) {
        if (!comp.is_string()) {
            Fail(scope, pointer + "/component", "expected a component class name, found " + Describe(comp));
            return;
        }
        // Whether the object carries such a component shows only when its components are made, so
        // PatchComponent reports that.
        if (!FindClass(comp.String())) {
            Fail(scope, pointer + "/component", "unknown component class " + Quote(comp.String()));
            return;
        }
        if (!fields.is_object()) {
            Fail(scope, pointer + "/fields", "expected an object of fields, found " + Describe(fields));
            return;
        }
    }
    // Reached only with a good path and component part; the returns above drop the whole entry,
    // its tag and transform included. A bad property value alone does not.
    items_[target].layers.push_back({Layer::Override, entry, &scope, pointer});
}

// -------------------------------------------------------------------------------------------- build

bool SceneBuilder::Build(int budget) {
    // next_ carries on from call to call. With 5 items and a budget of 2, next_ goes to 2, 4 and
    // 5, and the third call returns true.
    while (next_ < items_.size() && budget > 0) {
        BuildItem(static_cast<int>(next_++));
        --budget;
    }
    // An empty plan is complete at once, and a call with a budget of 0 still tells whether all is
    // built.
    return next_ >= items_.size();
}

void SceneBuilder::BuildItem(int index) {
    // This reference holds because items_ no longer grows once building has begun.
    Item& item = items_[index];
    bool isRoot = item.parent < 0;
    SceneObject* o = nullptr;
    if (mode_ != Mode::Check) {
        // The parent's item comes earlier in the vector, so its object has been made by now. A
        // copy's root goes under parent_, and the scene is passed only when there is no parent.
        SceneObject* parent = isRoot ? parent_ : items_[item.parent].object.Get();
        o = &world_->CreateObject(item.name, parent, parent ? nullptr : scene_);
        // A copy joins a live world: nothing of it may wake before all of it is built and bound.
        if (mode_ == Mode::Copy && isRoot) o->SetActive(false);
        item.object = o;
    }
    // Check mode keeps an object's loose components until its overrides are read.
    std::vector<std::unique_ptr<Component>> loose;
    // Gathers the components of one item across its layers, so that an override can find those
    // from the template and from the uses around it. The pointers are borrowed and matter only for
    // this item.
    made_.clear();
    for (const Layer& layer : item.layers) {
        scope_ = layer.scope;
        ApplyProperties(layer.node, item, o, isRoot);
        // A use's components join those of the template's root; they do not replace them.
        if (layer.kind != Layer::Override) {
            if (Value c = layer.node.Find("components")) AddComponents(c, layer, o, loose, made_);
        } else if (layer.node.Contains("component")) {
            PatchComponent(layer.node, layer, item, made_);
        }
    }
    scope_ = nullptr;
}

void SceneBuilder::ApplyProperties(Value n, Item& item, SceneObject* o, bool isRoot) {
    // In Check mode there is no object to change, and CheckProperties has reported bad values
    // while planning.
    if (!o) return;
    // A key that a layer does not give leaves the value of earlier layers alone. The same holds
    // for each part of the transform: an override with just a position keeps the rotation and
    // scale.
    if (Value t = n.Find("tag"); t.is_string()) o->SetTag(std::string(t.String()));
    if (Value l = n.Find("layer"); l.is_number_integer() && l.Int() >= 0 && l.Int() <= 31)
        o->SetLayer(static_cast<int>(l.Int()));
    if (Value a = n.Find("active"); a.is_boolean()) {
        // The root was switched off when it was made and has to stay so until the references are
        // bound; its flag waits in the item for FinishCopy.
        if (mode_ == Mode::Copy && isRoot)
            item.active = a.Bool();
        else
            o->SetActive(a.Bool());
    }
    Value t = n.Find("transform");
    if (!t.is_object()) return;
    Transform& tr = o->GetTransform();
    if (Value p = t.Find("position"); IsVec3(p)) tr.SetLocalPosition(Vec3(p));
    if (Value r = t.Find("rotation"); IsVec3(r)) tr.SetLocalRotation(EulerToQuat(Vec3(r)));
    if (Value s = t.Find("scale")) {
        if (IsVec3(s))
            tr.SetLocalScale(Vec3(s));
        else if (s.is_number())
            tr.SetLocalScale(vec3(static_cast<float>(s.Number())));
    }
}

void SceneBuilder::AddComponents(Value list, const Layer& layer, SceneObject* o,
                                 std::vector<std::unique_ptr<Component>>& loose,
                                 std::vector<Component*>& made) {
    if (!list.is_array()) return;
    for (size_t j = 0; j < list.size(); ++j) {
        Value e = list[j];
        Value type = e.Find("type");
        // Entries passed over here and below were reported by CheckComponents, so they are skipped
        // without a second error.
        if (!type.is_string()) continue;
        const ClassInfo* info = FindClass(type.String());
        if (!info || !info->create) continue;
        std::unique_ptr<Component> c = info->create();
        // Taken before ownership moves to the object or, in Check mode, to the loose list that
        // BuildItem drops at its end.
        Component* raw = c.get();
        if (o)
            o->AddComponent(std::move(c));
        else
            loose.push_back(std::move(c));
        made.push_back(raw);
        if (Value f = e.Find("fields"); f.is_object()) {
            // `j` is the place in the file, counting skipped entries, so the pointer is right even
            // after a bad one: "/objects/0/components/1/fields".
            componentPointer_.assign(layer.pointer)
                .append("/components/")
                .append(std::to_string(j))
                .append("/fields");
            ReadComponentFields(*info, *raw, f, *layer.scope, componentPointer_, false);
        }
    }
}

// Re-reads fields of the first component, in the order they were made, whose class is the named
// one or derives from it. A second component of that class on the same object is out of an
// override's reach.
void SceneBuilder::PatchComponent(Value entry, const Layer& layer, const Item& item,
                                  const std::vector<Component*>& made) {
    std::string_view type = entry.Find("component").String();
    for (Component* c : made) {
        const ClassInfo* info = FindClass(c->TypeName());
        if (!info || !info->IsA(std::string(type))) continue;
        ReadComponentFields(*info, *c, entry.Find("fields"), *layer.scope, layer.pointer + "/fields", true);
        return;
    }
    // Check mode has no object to ask for its path, so the planned name stands in.
    SceneObject* o = item.object.Get();
    Fail(*layer.scope, layer.pointer + "/component",
         "object " + (o ? o->Path() : item.name) + " carries no " + std::string(type) + " to override");
}

// Sets scope_, component_ and field_ around each read: the codec gets this builder as its context,
// and Error and DeferObject take from there what the codec cannot tell them. scope_ stays set
// until BuildItem clears it.
void SceneBuilder::ReadComponentFields(const ClassInfo& info, Component& c, Value fields, const Scope& scope,
                                       const std::string& pointer, bool patch) {
    scope_ = &scope;
    component_ = &c;
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string key(fields.Key(i));
        fieldPointer_.assign(pointer).append("/").append(PointerToken(key));
        const FieldInfo* f = info.FindField(key);
        // An unknown field is reported and the rest are still read.
        if (!f) {
            Error(fieldPointer_, "class " + info.name + " has no field " + Quote(key));
            continue;
        }
        // If a field was first read as "A/B" and an override makes it "A/C", only "A/C" is left
        // for Resolve to bind.
        if (patch) {
            // The earlier value's references point into storage the new value replaces.
            deferred_.erase(
                std::remove_if(deferred_.begin(), deferred_.end(),
                               [&](const Deferred& d) { return d.owner == &c && d.field == key; }),
                deferred_.end());
        }
        field_ = &key;
        // Writes straight into the component's field. Object references come back through
        // DeferObject, since their targets may not be built yet.
        f->codec->Read(fields[i].ToJson(), f->address(c), *this, fieldPointer_);
        field_ = nullptr;
    }
    component_ = nullptr;
}

// --------------------------------------------------------------------------------------- references

void SceneBuilder::DeferObject(const std::string& path, const std::string& pointer,
                               std::function<std::string(SceneObject*)> bind) {
    // An empty path means no object. It needs no lookup, so it is bound to null right away, in
    // Check mode too.
    if (path.empty()) {
        std::string e = bind(nullptr);
        if (!e.empty()) Error(pointer, e);
        return;
    }
    std::string_view rest = path;
    bool kept = rest.starts_with(kKeptPrefix);
    if (kept) rest.remove_prefix(kKeptPrefix.size());
    std::vector<std::string_view> parts;
    // "kept:" alone leaves an empty rest, which SplitPath accepts with no parts; the second test
    // refuses it. FindObject and FindPlanned rely on this when they read parts[0].
    if (!SplitPath(rest, parts) || parts.empty()) {
        Error(pointer, "malformed object path " + Quote(path) +
                           " (names separated by single slashes, \"kept:\" first for a kept object)");
        return;
    }
    // Nothing is bound in a check. The path is only looked up among the planned items, which are
    // complete before building starts; a kept path is not looked up, as the plan does not hold
    // kept objects.
    if (mode_ == Mode::Check) {
        std::string why;
        if (!kept && scope_ && FindPlanned(path, *scope_, why) < 0) Error(pointer, why);
        return;
    }
    // The field's name is copied because field_ points at a local string of ReadComponentFields.
    // The scope pointer stays good for the builder's life.
    deferred_.push_back(
        {path, pointer, scope_, std::move(bind), component_, field_ ? *field_ : std::string()});
}

int SceneBuilder::FindPlanned(const std::string& path, const Scope& scope, std::string& why) const {
    // 0 here means "no complaint", not the first item: there is no planned template root to start
    // from. The caller tests only for a negative result.
    if (!scope.isTemplate || scope.rootItem < 0) return 0;
    std::vector<std::string_view> parts;
    SplitPath(path, parts);
    if (parts.empty() || parts[0] != scope.rootName) {
        why = "the path " + Quote(path) + " must start at this template's root " + Quote(scope.rootName);
        return -1;
    }
    int cur = scope.rootItem;
    std::string walked = scope.rootName;
    // Part 0 was matched against the root's name as its own file gives it; from there on the
    // planned names count, with any renaming by uses.
    for (size_t i = 1; i < parts.size(); ++i) {
        int found = -1;
        for (int c : items_[cur].children)
            if (items_[c].name == parts[i]) {
                found = c;
                break;
            }
        if (found < 0) {
            why = "nothing at " + Quote(path) + ": " + walked + " has no child " + Quote(parts[i]);
            return -1;
        }
        cur = found;
        walked += "/" + std::string(parts[i]);
    }
    return cur;
}

SceneObject* SceneBuilder::FindObject(const std::string& path, const Scope& scope, std::string& why) {
    std::string_view rest = path;
    bool kept = rest.starts_with(kKeptPrefix);
    if (kept) rest.remove_prefix(kKeptPrefix.size());
    std::vector<std::string_view> parts;
    SplitPath(rest, parts);
    SceneObject* cur = nullptr;
    if (kept) {
        // The first kept root of that name is taken.
        for (SceneObject* r : world_->KeptScene().Roots())
            if (r->Name() == parts[0]) {
                cur = r;
                break;
            }
        if (!cur) why = "nothing at " + Quote(path) + ": no kept object is named " + Quote(parts[0]);
    } else if (scope.isTemplate) {
        // Matches the name from the template's file and then goes by item, so a renamed copy is
        // still found, and each copy's references stay within that copy.
        if (parts[0] != scope.rootName || scope.rootItem < 0)
            why = "the path " + Quote(path) + " must start at this template's root " + Quote(scope.rootName);
        else
            cur = items_[scope.rootItem].object.Get();
    } else {
        auto it = roots_.find(std::string(parts[0]));
        if (it != roots_.end()) cur = it->second;
        if (!cur)
            why = "nothing at " + Quote(path) + ": the scene has no root object named " + Quote(parts[0]);
    }
    // Ends at the first missing name, where cur becomes null and `why` says how far the path got.
    // A root that was not found skips the loop.
    for (size_t i = 1; cur && i < parts.size(); ++i) {
        SceneObject* next = nullptr;
        for (int c = 0, n = cur->ChildCount(); c < n && !next; ++c)
            if (SceneObject* child = cur->Child(c); child->Name() == parts[i]) next = child;
        if (!next)
            why = "nothing at " + Quote(path) + ": " + cur->Path() + " has no child " + Quote(parts[i]);
        cur = next;
    }
    return cur;
}

void SceneBuilder::Resolve() {
    // DeferObject has already looked the paths up in this mode, and there is no object to bind.
    if (mode_ == Mode::Check) return;
    roots_.clear();
    // emplace leaves an existing entry alone, so of several roots with one name the first is
    // found. A copy placed under a parent may have no scene.
    if (scene_)
        for (SceneObject* r : scene_->Roots())
            roots_.emplace(r->Name(), r);
    for (auto& d : deferred_) {
        // An error raised during the lookup or the binding then names the file in which the
        // reference was written.
        scope_ = d.scope;
        std::string why;
        SceneObject* o = FindObject(d.path, *d.scope, why);
        if (!o) {
            Error(d.pointer, why);
            continue;
        }
        // The binder answers with a message, empty on success. One failure does not keep the
        // remaining references from being bound.
        std::string e = d.bind(o);
        if (!e.empty()) Error(d.pointer, e);
    }
    scope_ = nullptr;
    // The binders are done with; a second call would find nothing to bind.
    deferred_.clear();
}

SceneObject* SceneBuilder::FinishCopy() {
    // Nothing was planned, as when the template's root is not an object; the reason is in
    // Errors().
    if (items_.empty()) return nullptr;
    // The root is planned before anything below it, so it is item 0.
    SceneObject* root = items_[0].object.Get();
    if (!root) return nullptr;
    // Any error counts, whether it came from planning, building or binding, so a partly right copy
    // is not handed out.
    if (Failed()) {
        // Off the parent at once, so the parent's children keep their indices (popups are found by index).
        root->SetParent(nullptr, false);
        world_->Destroy(*root);
        return nullptr;
    }
    // Holds the last "active" that the root's layers gave, or true when none did. With false the
    // copy is returned complete but still inactive.
    root->SetActive(items_[0].active);
    return root;
}

} // namespace eng
