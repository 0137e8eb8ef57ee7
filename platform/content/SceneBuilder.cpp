#include "platform/content/SceneBuilder.h"

#include <algorithm>
#include <string_view>

#include "platform/runtime/World.h"

namespace eng {
namespace {

constexpr const char* kKeptPrefix = "kept:";

bool IsVec3(const Json& j) {
    return j.is_array() && j.size() == 3 && std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); });
}
vec3 Vec3(const Json& j) { return vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>()); }

// Splits "A/B/C" into names; false for an empty name anywhere ("A//B", "/A", "A/").
bool SplitPath(std::string_view path, std::vector<std::string_view>& out) {
    out.clear();
    if (path.empty()) return true;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty()) return false;
        out.push_back(part);
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

SceneBuilder::SceneBuilder(World* world, AssetCache& assets, Mode mode)
    : world_(world), assets_(assets), mode_(mode) {}

SceneBuilder::~SceneBuilder() = default;

// ------------------------------------------------------------------------------------------- errors

void SceneBuilder::AddError(ContentError e) {
    // A template used many times reports each of its own errors once.
    if (errorTexts_.insert(e.Text()).second) errors_.push_back(std::move(e));
}

void SceneBuilder::Fail(const Scope& scope, const std::string& pointer, const std::string& message) {
    AddError({scope.file, pointer, message, 0, 0});
}

void SceneBuilder::Error(const std::string& pointer, const std::string& message) {
    AddError({scope_ ? scope_->file : std::string(), pointer, message, 0, 0});
}

// ------------------------------------------------------------------------------------------- plan

SceneBuilder::Scope& SceneBuilder::NewScope(std::string file, bool isTemplate) {
    scopes_.push_back({std::move(file), isTemplate, {}, -1});
    return scopes_.back();
}

const ClassInfo* SceneBuilder::FindClass(const std::string& name) {
    auto it = classes_.find(name);
    if (it != classes_.end()) return it->second;
    const ClassInfo* info = Registry::Get().Find(name);
    classes_.emplace(name, info);
    return info;
}

void SceneBuilder::CheckKeys(const Json& node, const Scope& scope, const std::string& pointer,
                             std::initializer_list<const char*> allowed, const char* what) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        if (std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; })) continue;
        std::string list;
        for (const char* k : allowed)
            if (std::string_view(k) != "comment") list += std::string(list.empty() ? "" : ", ") + k;
        Fail(scope, pointer + "/" + PointerToken(it.key()),
             "unknown key " + Quote(it.key()) + " in " + what + " (expected " + list + ")");
    }
}

void SceneBuilder::CheckProperties(const Json& node, const Scope& scope, const std::string& pointer) {
    if (auto t = node.find("tag"); t != node.end() && !t->is_string())
        Fail(scope, pointer + "/tag", "expected a tag string, found " + Describe(*t));
    if (auto l = node.find("layer"); l != node.end() &&
                                      (!l->is_number_integer() || l->get<int64_t>() < 0 || l->get<int64_t>() > 31))
        Fail(scope, pointer + "/layer", "expected a layer number 0-31, found " + Describe(*l));
    if (auto a = node.find("active"); a != node.end() && !a->is_boolean())
        Fail(scope, pointer + "/active", "expected true or false, found " + Describe(*a));
    auto t = node.find("transform");
    if (t == node.end()) return;
    std::string tp = pointer + "/transform";
    if (!t->is_object()) {
        Fail(scope, tp, "expected a transform {\"position\", \"rotation\", \"scale\"}, found " + Describe(*t));
        return;
    }
    CheckKeys(*t, scope, tp, {"position", "rotation", "scale"}, "a transform");
    if (auto p = t->find("position"); p != t->end() && !IsVec3(*p))
        Fail(scope, tp + "/position", "expected an array of 3 numbers (metres), found " + Describe(*p));
    if (auto r = t->find("rotation"); r != t->end() && !IsVec3(*r))
        Fail(scope, tp + "/rotation", "expected Euler degrees [x, y, z], found " + Describe(*r));
    if (auto s = t->find("scale"); s != t->end() && !IsVec3(*s) && !s->is_number())
        Fail(scope, tp + "/scale", "expected an array of 3 numbers or one number, found " + Describe(*s));
}

void SceneBuilder::CheckComponents(const Json& list, const Scope& scope, const std::string& pointer) {
    if (!list.is_array()) {
        Fail(scope, pointer, "expected an array of components, found " + Describe(list));
        return;
    }
    for (size_t j = 0; j < list.size(); ++j) {
        const Json& e = list[j];
        std::string pj = pointer + "/" + std::to_string(j);
        if (!e.is_object()) {
            Fail(scope, pj, "expected a component {\"type\": class, \"fields\": {...}}, found " + Describe(e));
            continue;
        }
        CheckKeys(e, scope, pj, {"type", "fields", "comment"}, "a component");
        auto type = e.find("type");
        if (type == e.end() || !type->is_string()) {
            Fail(scope, type == e.end() ? pj : pj + "/type", "a component names its class in \"type\"");
        } else if (const ClassInfo* info = FindClass(type->get<std::string>()); !info) {
            Fail(scope, pj + "/type", "unknown component class " + Quote(type->get<std::string>()));
        } else if (!info->create) {
            Fail(scope, pj + "/type", "class " + info->name + " is abstract and cannot be placed on an object");
        }
        if (auto f = e.find("fields"); f != e.end() && !f->is_object())
            Fail(scope, pj + "/fields", "expected an object of fields, found " + Describe(*f));
    }
}

void SceneBuilder::PlanScene(const Json& doc, const std::string& file, Scene& scene) {
    scene_ = &scene;
    const Scope& s = NewScope(file, false);
    if (!doc.is_object()) {
        Fail(s, "", "expected an object with the scene's \"objects\", found " + Describe(doc));
        return;
    }
    CheckKeys(doc, s, "", {"objects", "comment"}, "a scene file");
    auto objects = doc.find("objects");
    if (objects == doc.end()) {
        Fail(s, "", "a scene file lists its root objects in \"objects\"");
        return;
    }
    if (!objects->is_array()) {
        Fail(s, "/objects", "expected an array of objects, found " + Describe(*objects));
        return;
    }
    items_.reserve(objects->size());
    for (size_t i = 0; i < objects->size(); ++i) PlanObject((*objects)[i], s, "/objects/" + std::to_string(i), -1);
}

void SceneBuilder::PlanCopy(const Template& tmpl, SceneObject* parent, Scene* scene) {
    parent_ = parent;
    scene_ = scene;
    PlanCheck(tmpl);
}

void SceneBuilder::PlanCheck(const Template& tmpl) {
    Scope& s = NewScope(tmpl.File(), true);
    templateStack_.push_back(tmpl.Path());
    int root = PlanObject(tmpl.Root(), s, "", -1);
    templateStack_.pop_back();
    if (root < 0) return;
    s.rootName = items_[root].name;
    s.rootItem = root;
}

int SceneBuilder::PlanObject(const Json& node, const Scope& scope, const std::string& pointer, int parent) {
    if (!node.is_object()) {
        Fail(scope, pointer, "expected an object, found " + Describe(node));
        return -1;
    }
    if (node.contains("template")) return PlanUse(node, scope, pointer, parent);
    CheckKeys(node, scope, pointer, {"name", "tag", "layer", "active", "transform", "components", "children", "comment"},
              "an object");
    std::string name = "?";
    auto n = node.find("name");
    if (n == node.end())
        Fail(scope, pointer, "an object needs a \"name\"");
    else if (!n->is_string() || n->get_ref<const std::string&>().empty() ||
             n->get_ref<const std::string&>().find('/') != std::string::npos)
        Fail(scope, pointer + "/name", "expected a name (a non-empty string without \"/\"), found " + Describe(*n));
    else
        name = n->get<std::string>();
    CheckProperties(node, scope, pointer);

    int index = static_cast<int>(items_.size());
    items_.emplace_back();
    items_[index].parent = parent;
    items_[index].name = std::move(name);
    items_[index].layers.push_back({Layer::Object, &node, &scope, pointer});
    if (parent >= 0) items_[parent].children.push_back(index);
    if (auto c = node.find("components"); c != node.end()) CheckComponents(*c, scope, pointer + "/components");
    if (auto ch = node.find("children"); ch != node.end()) {
        if (!ch->is_array())
            Fail(scope, pointer + "/children", "expected an array of objects, found " + Describe(*ch));
        else
            for (size_t i = 0; i < ch->size(); ++i)
                PlanObject((*ch)[i], scope, pointer + "/children/" + std::to_string(i), index);
    }
    return index;
}

int SceneBuilder::PlanUse(const Json& use, const Scope& scope, const std::string& pointer, int parent) {
    CheckKeys(use, scope, pointer,
              {"template", "name", "tag", "layer", "active", "transform", "overrides", "components", "children",
               "comment"},
              "a template use");
    const Json& t = use["template"];
    std::string path = t.is_string() ? t.get<std::string>() : std::string();
    TemplatePtr tmpl;
    if (!t.is_string()) {
        Fail(scope, pointer + "/template", "expected the path of a template file, found " + Describe(t));
    } else if (std::find(templateStack_.begin(), templateStack_.end(), path) != templateStack_.end()) {
        std::string chain;
        for (auto& s : templateStack_) chain += s + " -> ";
        Fail(scope, pointer + "/template", "template " + path + " includes itself (" + chain + path + ")");
    } else {
        std::string error;
        tmpl = Template::Load(assets_, path, error);
        if (!tmpl) Fail(scope, pointer + "/template", "template " + Quote(path) + ": " + error);
    }

    int root = -1;
    if (tmpl) {
        held_.push_back(tmpl);
        Scope& ts = NewScope(tmpl->File(), true);
        templateStack_.push_back(path);
        root = PlanObject(tmpl->Root(), ts, "", parent);
        templateStack_.pop_back();
        if (root >= 0) {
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

    if (auto n = use.find("name"); n != use.end()) {
        if (!n->is_string() || n->get_ref<const std::string&>().empty() ||
            n->get_ref<const std::string&>().find('/') != std::string::npos)
            Fail(scope, pointer + "/name", "expected a name (a non-empty string without \"/\"), found " + Describe(*n));
        else
            items_[root].name = n->get<std::string>();
    }
    CheckProperties(use, scope, pointer);
    items_[root].layers.push_back({Layer::Use, &use, &scope, pointer});
    if (auto c = use.find("components"); c != use.end()) CheckComponents(*c, scope, pointer + "/components");
    if (auto ch = use.find("children"); ch != use.end()) {
        if (!ch->is_array())
            Fail(scope, pointer + "/children", "expected an array of objects, found " + Describe(*ch));
        else
            for (size_t i = 0; i < ch->size(); ++i)
                PlanObject((*ch)[i], scope, pointer + "/children/" + std::to_string(i), root);
    }
    if (auto ov = use.find("overrides"); ov != use.end()) {
        if (!ov->is_array())
            Fail(scope, pointer + "/overrides", "expected an array of overrides, found " + Describe(*ov));
        else if (tmpl)
            for (size_t i = 0; i < ov->size(); ++i)
                PlanOverride((*ov)[i], scope, pointer + "/overrides/" + std::to_string(i), root, path);
    }
    return root;
}

void SceneBuilder::PlanOverride(const Json& entry, const Scope& scope, const std::string& pointer, int root,
                                const std::string& templatePath) {
    if (!entry.is_object()) {
        Fail(scope, pointer, "expected an override {\"path\": ..., ...}, found " + Describe(entry));
        return;
    }
    CheckKeys(entry, scope, pointer, {"path", "active", "tag", "layer", "transform", "component", "fields", "comment"},
              "an override");
    auto path = entry.find("path");
    if (path == entry.end() || !path->is_string()) {
        Fail(scope, path == entry.end() ? pointer : pointer + "/path",
             "an override names the object it changes in \"path\" (\"\" for the copy's root)");
        return;
    }
    std::vector<std::string_view> parts;
    if (!SplitPath(path->get_ref<const std::string&>(), parts)) {
        Fail(scope, pointer + "/path", "malformed path " + Quote(path->get<std::string>()) +
                                           " (names separated by single slashes)");
        return;
    }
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
            Fail(scope, pointer + "/path", "nothing at " + Quote(path->get<std::string>()) + " in the copy of " +
                                               templatePath + ": " + walked + " has no child " + Quote(part));
            return;
        }
        target = found;
        walked += "/" + std::string(part);
    }
    CheckProperties(entry, scope, pointer);
    auto comp = entry.find("component");
    auto fields = entry.find("fields");
    if ((comp == entry.end()) != (fields == entry.end())) {
        Fail(scope, pointer, "an override of fields names both the \"component\" and its \"fields\"");
        return;
    }
    if (comp != entry.end()) {
        if (!comp->is_string()) {
            Fail(scope, pointer + "/component", "expected a component class name, found " + Describe(*comp));
            return;
        }
        if (!FindClass(comp->get<std::string>())) {
            Fail(scope, pointer + "/component", "unknown component class " + Quote(comp->get<std::string>()));
            return;
        }
        if (!fields->is_object()) {
            Fail(scope, pointer + "/fields", "expected an object of fields, found " + Describe(*fields));
            return;
        }
    }
    items_[target].layers.push_back({Layer::Override, &entry, &scope, pointer});
}

// ------------------------------------------------------------------------------------------ build

bool SceneBuilder::Build(int budget) {
    while (next_ < items_.size() && budget > 0) {
        BuildItem(static_cast<int>(next_++));
        --budget;
    }
    return next_ >= items_.size();
}

void SceneBuilder::BuildItem(int index) {
    Item& item = items_[index];
    bool isRoot = item.parent < 0;
    SceneObject* o = nullptr;
    if (mode_ != Mode::Check) {
        SceneObject* parent = isRoot ? parent_ : items_[item.parent].object.Get();
        o = &world_->CreateObject(item.name, parent, parent ? nullptr : scene_);
        // A copy joins a live world: nothing of it may wake before all of it is built and bound.
        if (mode_ == Mode::Copy && isRoot) o->SetActive(false);
        item.object = o;
    }
    std::vector<std::unique_ptr<Component>> loose;
    std::vector<Component*> made;
    for (const Layer& layer : item.layers) {
        scope_ = layer.scope;
        const Json& n = *layer.node;
        ApplyProperties(n, item, o, isRoot);
        if (layer.kind != Layer::Override) {
            if (auto c = n.find("components"); c != n.end()) AddComponents(*c, layer, o, loose, made);
        } else if (n.contains("component")) {
            PatchComponent(n, layer, item, made);
        }
    }
    scope_ = nullptr;
    component_ = nullptr;
    field_ = nullptr;
}

void SceneBuilder::ApplyProperties(const Json& n, Item& item, SceneObject* o, bool isRoot) {
    if (!o) return;
    if (auto t = n.find("tag"); t != n.end() && t->is_string()) o->SetTag(t->get<std::string>());
    if (auto l = n.find("layer"); l != n.end() && l->is_number_integer() && l->get<int64_t>() >= 0 &&
                                   l->get<int64_t>() <= 31)
        o->SetLayer(l->get<int>());
    if (auto a = n.find("active"); a != n.end() && a->is_boolean()) {
        if (mode_ == Mode::Copy && isRoot)
            item.active = a->get<bool>();
        else
            o->SetActive(a->get<bool>());
    }
    auto t = n.find("transform");
    if (t == n.end() || !t->is_object()) return;
    Transform& tr = o->GetTransform();
    if (auto p = t->find("position"); p != t->end() && IsVec3(*p)) tr.SetLocalPosition(Vec3(*p));
    if (auto r = t->find("rotation"); r != t->end() && IsVec3(*r)) tr.SetLocalRotation(EulerToQuat(Vec3(*r)));
    if (auto s = t->find("scale"); s != t->end()) {
        if (IsVec3(*s))
            tr.SetLocalScale(Vec3(*s));
        else if (s->is_number())
            tr.SetLocalScale(vec3(s->get<float>()));
    }
}

void SceneBuilder::AddComponents(const Json& list, const Layer& layer, SceneObject* o,
                                 std::vector<std::unique_ptr<Component>>& loose, std::vector<Component*>& made) {
    if (!list.is_array()) return;
    for (size_t j = 0; j < list.size(); ++j) {
        const Json& e = list[j];
        if (!e.is_object()) continue;
        auto type = e.find("type");
        if (type == e.end() || !type->is_string()) continue;
        const ClassInfo* info = FindClass(type->get<std::string>());
        if (!info || !info->create) continue;
        std::unique_ptr<Component> c = info->create();
        Component* raw = c.get();
        if (o)
            o->AddComponent(std::move(c));
        else
            loose.push_back(std::move(c));
        made.push_back(raw);
        if (auto f = e.find("fields"); f != e.end() && f->is_object())
            ReadComponentFields(*info, *raw, *f, *layer.scope,
                                layer.pointer + "/components/" + std::to_string(j) + "/fields", false);
    }
}

void SceneBuilder::PatchComponent(const Json& entry, const Layer& layer, const Item& item,
                                  const std::vector<Component*>& made) {
    const std::string& type = entry["component"].get_ref<const std::string&>();
    for (Component* c : made) {
        const ClassInfo* info = FindClass(c->TypeName());
        if (!info || !info->IsA(type)) continue;
        ReadComponentFields(*info, *c, entry["fields"], *layer.scope, layer.pointer + "/fields", true);
        return;
    }
    SceneObject* o = item.object.Get();
    Fail(*layer.scope, layer.pointer + "/component",
         "object " + (o ? o->Path() : item.name) + " carries no " + type + " to override");
}

void SceneBuilder::ReadComponentFields(const ClassInfo& info, Component& c, const Json& fields, const Scope& scope,
                                       const std::string& pointer, bool patch) {
    scope_ = &scope;
    component_ = &c;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        std::string p = pointer + "/" + PointerToken(it.key());
        const FieldInfo* f = info.FindField(it.key());
        if (!f) {
            Error(p, "class " + info.name + " has no field " + Quote(it.key()));
            continue;
        }
        if (patch) {
            // The earlier value's references point into storage the new value replaces.
            deferred_.erase(std::remove_if(deferred_.begin(), deferred_.end(),
                                           [&](const Deferred& d) { return d.owner == &c && d.field == it.key(); }),
                            deferred_.end());
        }
        field_ = &it.key();
        f->codec->Read(it.value(), f->address(c), *this, p);
        field_ = nullptr;
    }
    component_ = nullptr;
}

// ------------------------------------------------------------------------------------- references

void SceneBuilder::DeferObject(const std::string& path, const std::string& pointer,
                               std::function<std::string(SceneObject*)> bind) {
    if (path.empty()) {
        std::string e = bind(nullptr);
        if (!e.empty()) Error(pointer, e);
        return;
    }
    std::string_view rest = path;
    bool kept = rest.starts_with(kKeptPrefix);
    if (kept) rest.remove_prefix(std::string_view(kKeptPrefix).size());
    std::vector<std::string_view> parts;
    if (!SplitPath(rest, parts) || parts.empty()) {
        Error(pointer, "malformed object path " + Quote(path) + " (names separated by single slashes, " +
                           "\"kept:\" first for a kept object)");
        return;
    }
    if (mode_ == Mode::Check) {
        std::string why;
        if (!kept && scope_ && FindPlanned(path, *scope_, why) < 0) Error(pointer, why);
        return;
    }
    deferred_.push_back({path, pointer, scope_, std::move(bind), component_, field_ ? *field_ : std::string()});
}

int SceneBuilder::FindPlanned(const std::string& path, const Scope& scope, std::string& why) const {
    if (!scope.isTemplate || scope.rootItem < 0) return 0;
    std::vector<std::string_view> parts;
    SplitPath(path, parts);
    if (parts.empty() || parts[0] != scope.rootName) {
        why = "the path " + Quote(path) + " must start at this template's root " + Quote(scope.rootName);
        return -1;
    }
    int cur = scope.rootItem;
    std::string walked = scope.rootName;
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
    if (kept) rest.remove_prefix(std::string_view(kKeptPrefix).size());
    std::vector<std::string_view> parts;
    SplitPath(rest, parts);
    SceneObject* cur = nullptr;
    if (kept) {
        for (SceneObject* r : world_->KeptScene().Roots())
            if (r->Name() == parts[0]) {
                cur = r;
                break;
            }
        if (!cur) why = "nothing at " + Quote(path) + ": no kept object is named " + Quote(parts[0]);
    } else if (scope.isTemplate) {
        if (parts[0] != scope.rootName || scope.rootItem < 0)
            why = "the path " + Quote(path) + " must start at this template's root " + Quote(scope.rootName);
        else
            cur = items_[scope.rootItem].object.Get();
    } else {
        auto it = roots_.find(std::string(parts[0]));
        if (it != roots_.end()) cur = it->second;
        if (!cur) why = "nothing at " + Quote(path) + ": the scene has no root object named " + Quote(parts[0]);
    }
    for (size_t i = 1; cur && i < parts.size(); ++i) {
        SceneObject* next = nullptr;
        for (int c = 0, n = cur->ChildCount(); c < n && !next; ++c)
            if (SceneObject* child = cur->Child(c); child->Name() == parts[i]) next = child;
        if (!next) why = "nothing at " + Quote(path) + ": " + cur->Path() + " has no child " + Quote(parts[i]);
        cur = next;
    }
    return cur;
}

void SceneBuilder::Resolve() {
    if (mode_ == Mode::Check) return;
    roots_.clear();
    if (scene_)
        for (SceneObject* r : scene_->Roots()) roots_.emplace(r->Name(), r);
    for (auto& d : deferred_) {
        scope_ = d.scope;
        std::string why;
        SceneObject* o = FindObject(d.path, *d.scope, why);
        if (!o) {
            Error(d.pointer, why);
            continue;
        }
        std::string e = d.bind(o);
        if (!e.empty()) Error(d.pointer, e);
    }
    scope_ = nullptr;
    deferred_.clear();
}

SceneObject* SceneBuilder::FinishCopy() {
    if (items_.empty()) return nullptr;
    SceneObject* root = items_[0].object.Get();
    if (!root) return nullptr;
    if (Failed()) {
        world_->Destroy(*root);
        return nullptr;
    }
    root->SetActive(items_[0].active);
    return root;
}

}  // namespace eng
