/*
 * Converts JSON content values to the C++ fields of components and back, and binds the operations
 * that content calls by name. ReadFields finds each key's field through the class chain and hands
 * the value to its codec, which reports a bad value to the LoadContext and returns false. Object
 * references and calls are finished by callbacks queued with DeferObject; these hold the field's
 * address, so the component must stay where it is until they have run. WriteFields goes the other
 * way, from fields to JSON.
 */
#include "platform/content/Declaration.h"

#include "platform/runtime/World.h"

#include <cmath>
#include <cstdio>

namespace eng {

// Text over 60 bytes is cut to 57 plus "...", so a large object cannot swamp an error message.
std::string Describe(const Json& j) {
    std::string s = j.dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    const char* kind = j.is_null() ? "null" : j.is_boolean() ? "a bool" : j.is_number() ? "a number"
                     : j.is_string() ? "a string" : j.is_array() ? "an array" : "an object";
    return std::string(kind) + " " + s;
}

namespace {
bool Fail(LoadContext& ctx, const std::string& p, const std::string& expected, const Json& j) {
    ctx.Error(p, "expected " + expected + ", found " + Describe(j));
    return false;
}
// JSON has no number for NaN or infinity, so these go out as strings that can still be told apart
// in a dump.
Json Finite(double v) { return std::isfinite(v) ? Json(v) : Json(std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf")); }

// A wrong shape is reported at p, a bad element at its own index: [1, "x", 3] fails at p + "/1",
// with v[0] already set to 1.
template <int N, class V> bool ReadFloats(const Json& j, V& v, LoadContext& ctx, const std::string& p,
                                          const std::string& expected) {
    if (!j.is_array() || j.size() != N) return Fail(ctx, p, expected, j);
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) return Fail(ctx, p + "/" + std::to_string(i), "a number", j[i]);
        v[i] = j[i].get<float>();
    }
    return true;
}
}  // namespace

bool Codec<bool>::Read(const Json& j, bool& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_boolean()) return Fail(ctx, p, Expected(), j);
    v = j.get<bool>();
    return true;
}

bool Codec<int>::Read(const Json& j, int& v, LoadContext& ctx, const std::string& p) {
    // The test is on how the number is held, so 3.0 is refused just as 3.5 is.
    if (!j.is_number_integer()) return Fail(ctx, p, Expected(), j);
    v = j.get<int>();
    return true;
}

bool Codec<float>::Read(const Json& j, float& v, LoadContext& ctx, const std::string& p) {
    // is_number accepts integers as well, so content may write 2 for 2.0.
    if (!j.is_number()) return Fail(ctx, p, Expected(), j);
    v = j.get<float>();
    return true;
}
Json Codec<float>::Write(const float& v) { return Finite(v); }

bool Codec<double>::Read(const Json& j, double& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_number()) return Fail(ctx, p, Expected(), j);
    v = j.get<double>();
    return true;
}
Json Codec<double>::Write(const double& v) { return Finite(v); }

bool Codec<std::string>::Read(const Json& j, std::string& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_string()) return Fail(ctx, p, Expected(), j);
    v = j.get<std::string>();
    return true;
}

bool Codec<vec2>::Read(const Json& j, vec2& v, LoadContext& ctx, const std::string& p) {
    return ReadFloats<2>(j, v, ctx, p, Expected());
}
bool Codec<vec3>::Read(const Json& j, vec3& v, LoadContext& ctx, const std::string& p) {
    return ReadFloats<3>(j, v, ctx, p, Expected());
}

bool Codec<vec4>::Read(const Json& j, vec4& v, LoadContext& ctx, const std::string& p) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        unsigned r, g, b, a = 255;
        bool ok = s.size() == 7 || s.size() == 9;
        // The length test comes first, so s[0] and the scans are reached only with 7 or 9
        // characters. Seven leave a at 255: "#ff8000" scans as 255, 128, 0 and is stored as about
        // (1, 0.5, 0, 1).
        ok = ok && s[0] == '#' &&
             (s.size() == 7 ? std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3
                            : std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
        if (!ok) return Fail(ctx, p, Expected(), j);
        v = vec4(r, g, b, a) / 255.0f;
        return true;
    }
    // Three numbers must be caught here, as the four-number read below would refuse their count;
    // the last component becomes 1.
    if (j.is_array() && j.size() == 3) {
        vec3 c;
        if (!ReadFloats<3>(j, c, ctx, p, Expected())) return false;
        v = vec4(c, 1);
        return true;
    }
    return ReadFloats<4>(j, v, ctx, p, Expected());
}

bool Codec<quat>::Read(const Json& j, quat& v, LoadContext& ctx, const std::string& p) {
    vec3 e;
    if (!ReadFloats<3>(j, e, ctx, p, Expected())) return false;
    v = EulerToQuat(e);
    return true;
}
// Different angle triples can describe one rotation, so the angles written may differ from those
// that were read.
Json Codec<quat>::Write(const quat& v) {
    vec3 e = QuatToEuler(v);
    return Json::array({e.x, e.y, e.z});
}

bool Codec<Ref<SceneObject>>::Read(const Json& j, Ref<SceneObject>& v, LoadContext& ctx, const std::string& p) {
    if (j.is_null()) {
        v.Reset();
        return true;
    }
    if (!j.is_string()) return Fail(ctx, p, Expected(), j);
    // The callback fills the field through this address after Read has returned, so true here
    // means only that the value has the right form, not that the object was found.
    Ref<SceneObject>* slot = &v;
    ctx.DeferObject(j.get<std::string>(), p, [slot](SceneObject* o) -> std::string {
        *slot = Ref<SceneObject>(o);
        return "";
    });
    return true;
}
// The prefix marks an object in the world's kept scene, whose path alone would not say which scene
// it belongs to. An object without a scene gets its plain path.
std::string ReferencePath(const SceneObject& o) {
    bool kept = o.GetScene() && o.GetScene() == &o.GetWorld().KeptScene();
    return kept ? "kept:" + o.Path() : o.Path();
}

Json Codec<Ref<SceneObject>>::Write(const Ref<SceneObject>& v) { return v ? Json(ReferencePath(*v)) : Json(nullptr); }

// ------------------------------------------------------------------------------------------ operations

void OpBinding::Invoke() const {
    // A call that was never bound, or whose target is gone, does nothing.
    if (Component* c = target.Get(); c && op) op->call(*c, arg);
}

std::string OpBinding::Text() const {
    if (!op) return "";
    std::string s = className + "." + op->name;
    if (std::holds_alternative<bool>(arg)) s += std::get<bool>(arg) ? "(true)" : "(false)";
    if (std::holds_alternative<int>(arg)) s += "(" + std::to_string(std::get<int>(arg)) + ")";
    if (std::holds_alternative<std::string>(arg)) s += "(" + std::get<std::string>(arg) + ")";
    return s;
}

// Checks that need only the JSON and the class table all come before v is changed, so a call
// refused by them leaves the old binding whole. Finding the target component is left to the
// callback.
bool Codec<OpBinding>::Read(const Json& j, OpBinding& v, LoadContext& ctx, const std::string& p) {
    if (j.is_null()) {
        v = OpBinding{};
        return true;
    }
    if (!j.is_object() || !j.contains("call") || !j["call"].is_string()) return Fail(ctx, p, Expected(), j);
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "call" && it.key() != "arg") {
            ctx.Error(p + "/" + it.key(), "unknown key \"" + it.key() + "\" in a call");
            return false;
        }
    std::string call = j["call"].get<std::string>();
    // The first dot splits the name: "Door.Open" gives class "Door" and operation "Open".
    size_t dot = call.find('.');
    if (dot == std::string::npos) return Fail(ctx, p + "/call", "\"Class.Operation\"", j["call"]);
    std::string cls = call.substr(0, dot), opName = call.substr(dot + 1);
    const ClassInfo* info = Registry::Get().Find(cls);
    if (!info) {
        ctx.Error(p + "/call", "unknown component class \"" + cls + "\"");
        return false;
    }
    std::string declaring;
    const OpInfo* op = info->FindOp(opName, &declaring);
    if (!op) {
        ctx.Error(p + "/call", "class " + cls + " has no operation \"" + opName + "\"");
        return false;
    }
    OpArg arg;
    if (j.contains("arg")) {
        const Json& a = j["arg"];
        // ArgKind::None matches none of these, so an "arg" given to an operation that takes none
        // is refused, even a null one.
        bool ok = (op->arg == ArgKind::Bool && a.is_boolean()) || (op->arg == ArgKind::Int && a.is_number_integer()) ||
                  (op->arg == ArgKind::String && a.is_string());
        if (!ok) return Fail(ctx, p + "/arg", "the argument of " + call, a);
        if (a.is_boolean()) arg = a.get<bool>();
        if (a.is_number_integer()) arg = a.get<int>();
        if (a.is_string()) arg = a.get<std::string>();
    } else if (op->arg != ArgKind::None) {
        ctx.Error(p, call + " takes an argument (\"arg\")");
        return false;
    }
    v.op = op;
    v.arg = arg;
    // Keeps the class content named, not the base that declares the operation, so Text and Write
    // give back the same call.
    v.className = cls;
    std::string target = j.value("target", std::string());
    OpBinding* slot = &v;
    // cls is captured by copy because the local is gone when the callback runs. A non-empty return
    // value is the message for what went wrong.
    ctx.DeferObject(target, p + "/target", [slot, cls](SceneObject* o) -> std::string {
        if (!o) return "a call needs a target object";
        // The first match in component order wins, and IsA lets a call naming "Door" bind to a
        // component of a class derived from it.
        for (auto& c : o->Components()) {
            const ClassInfo* ci = Registry::Get().Of(*c);
            if (ci && ci->IsA(cls)) {
                slot->target = Ref<Component>(c.get());
                return "";
            }
        }
        return "object " + o->Path() + " carries no " + cls;
    });
    return true;
}

Json Codec<OpBinding>::Write(const OpBinding& v) {
    if (!v.op) return nullptr;
    // The same shape Read takes, so a dumped call loads back.
    Json o = {{"call", v.className + "." + v.op->name}};
    if (v.target) o["target"] = ReferencePath(v.target->Object());
    if (std::holds_alternative<bool>(v.arg)) o["arg"] = std::get<bool>(v.arg);
    if (std::holds_alternative<int>(v.arg)) o["arg"] = std::get<int>(v.arg);
    if (std::holds_alternative<std::string>(v.arg)) o["arg"] = std::get<std::string>(v.arg);
    return o;
}

// --------------------------------------------------------------------------------------------- classes

Registry& Registry::Get() {
    // Made on first use, so it exists even for a caller that runs during static initialisation.
    static Registry r;
    return r;
}

// Scans in stored order, so the earlier entry wins if two share a name.
const ClassInfo* Registry::Find(const std::string& name) const {
    for (auto& c : classes_)
        if (c->name == name) return c.get();
    return nullptr;
}

// A base name the registry does not know also gives null, so the searches below stop there as they
// would at a root class.
const ClassInfo* ClassInfo::Base() const { return baseName.empty() ? nullptr : Registry::Get().Find(baseName); }

// Starting from the class itself lets a redeclared field hide the base's field of that name.
const FieldInfo* ClassInfo::FindField(const std::string& field) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        for (auto& f : c->fields)
            if (f.name == field) return &f;
    return nullptr;
}

const OpInfo* ClassInfo::FindOp(const std::string& op, std::string* declaringClass) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        for (auto& o : c->ops)
            if (o.name == op) {
                if (declaringClass) *declaringClass = c->name;
                return &o;
            }
    return nullptr;
}

std::vector<const FieldInfo*> ClassInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    // Recursing first puts the root class's fields at the front and this class's own at the end.
    if (auto* b = Base()) out = b->AllFields();
    for (auto& f : fields) out.push_back(&f);
    return out;
}

// A class counts as its own kind: the walk starts at this, not at its base.
bool ClassInfo::IsA(const std::string& className) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        if (c->name == className) return true;
    return false;
}

bool ReadFields(const ClassInfo& info, Component& c, const Json& fields, LoadContext& ctx, const std::string& p) {
    if (!fields.is_object()) return Fail(ctx, p, "an object of fields", fields);
    bool ok = true;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldInfo* f = info.FindField(it.key());
        if (!f) {
            ctx.Error(p + "/" + it.key(), "class " + info.name + " has no field \"" + it.key() + "\"");
            // Carries on after an unknown key so that the remaining fields are still read and
            // their errors reported too.
            ok = false;
            continue;
        }
        ok &= f->codec->Read(it.value(), f->address(c), ctx, p + "/" + it.key());
    }
    return ok;
}

Json WriteFields(const Component& c) {
    Json o = Json::object();
    const ClassInfo* info = Registry::Get().Of(c);
    if (!info) return o;
    // address takes only a mutable component, hence the cast; the codecs' Write functions take the
    // value by const reference. For a redeclared field the derived value is written last and
    // replaces the base's, matching what FindField would pick.
    for (auto* f : info->AllFields()) o[f->name] = f->codec->Write(f->address(const_cast<Component&>(c)));
    return o;
}

}  // namespace eng
