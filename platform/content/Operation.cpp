/*
 * Reads, runs, prints and writes calls that content makes on components. Read settles the class,
 * operation and argument at once through the component registry, but leaves the target to a
 * callback handed to the load context, which supplies the scene object. Invoke needs both halves.
 */
#include "platform/content/Operation.h"

#include "platform/content/ComponentRegistry.h"

namespace eng {

void OpBinding::Invoke() const {
    if (Component* c = target.Get(); c && op) op->call(*c, arg);
}

std::string OpBinding::Text() const {
    if (!op) return "";
    std::string s = className + "." + op->name;
    // The variant holds one alternative, so at most one suffix is added; a call without an
    // argument gets no parentheses.
    if (std::holds_alternative<bool>(arg)) s += std::get<bool>(arg) ? "(true)" : "(false)";
    if (std::holds_alternative<int>(arg)) s += "(" + std::to_string(std::get<int>(arg)) + ")";
    if (std::holds_alternative<std::string>(arg)) s += "(" + std::get<std::string>(arg) + ")";
    return s;
}

bool Codec<OpBinding>::Read(const Json& j, OpBinding& v, LoadContext& ctx, const std::string& p) {
    if (j.is_null()) {
        v = OpBinding{};
        return true;
    }
    if (!j.is_object() || !j.contains("call") || !j["call"].is_string())
        return Mismatch(ctx, p, Expected(), j);
    // Refuses stray keys, so a misspelt "args" is reported at its own pointer.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "call" && it.key() != "arg") {
            ctx.Error(p + "/" + it.key(), "unknown key \"" + it.key() + "\" in a call");
            return false;
        }
    std::string call = j["call"].get<std::string>();
    // Splits at the first dot: "A.B.C" means class A, operation "B.C".
    size_t dot = call.find('.');
    if (dot == std::string::npos) return Mismatch(ctx, p + "/call", "\"Class.Operation\"", j["call"]);
    std::string cls = call.substr(0, dot), opName = call.substr(dot + 1);
    const ClassInfo* info = ComponentRegistry::Get().Find(cls);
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
        // The kinds must match exactly: a float is refused for an Int, and an operation of kind
        // None accepts no "arg" at all, not even null.
        bool ok = (op->arg == ArgKind::Bool && a.is_boolean()) ||
                  (op->arg == ArgKind::Int && a.is_number_integer()) ||
                  (op->arg == ArgKind::String && a.is_string());
        if (!ok) return Mismatch(ctx, p + "/arg", "the argument of " + call, a);
        if (a.is_boolean()) arg = a.get<bool>();
        if (a.is_number_integer()) arg = a.get<int>();
        if (a.is_string()) arg = a.get<std::string>();
    } else if (op->arg != ArgKind::None) {
        ctx.Error(p, call + " takes an argument (\"arg\")");
        return false;
    }
    // The binding keeps a bare pointer to the operation, so the class's OpInfo must outlive it.
    v.op = op;
    v.arg = arg;
    v.className = cls;
    std::string target = j.value("target", std::string());
    // The callback writes through this address later, so the binding must not move or die before
    // the context has run it.
    OpBinding* slot = &v;
    ctx.DeferObject(target, p + "/target", [slot, cls](SceneObject* o) -> std::string {
        if (!o) return "a call needs a target object";
        // Takes the first component that is of the class or derives from it; a second match is
        // ignored. The returned text is the error, "" for success.
        for (auto& c : o->Components()) {
            const ClassInfo* ci = ComponentRegistry::Get().Of(*c);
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
    // Null is what Read turns back into an empty binding.
    if (!v.op) return nullptr;
    // The same shape Read takes, so a dumped call loads back.
    Json o = {{"call", v.className + "." + v.op->name}};
    if (v.target) o["target"] = ReferencePath(v.target->Object());
    if (std::holds_alternative<bool>(v.arg)) o["arg"] = std::get<bool>(v.arg);
    if (std::holds_alternative<int>(v.arg)) o["arg"] = std::get<int>(v.arg);
    if (std::holds_alternative<std::string>(v.arg)) o["arg"] = std::get<std::string>(v.arg);
    return o;
}

} // namespace eng
