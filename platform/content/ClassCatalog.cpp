/*
 * Builds a listing of the registered component classes for people and tools. Describe reads the
 * ComponentRegistry into JSON and Text lays that same JSON out as lines, so a key renamed in one
 * must be renamed in the other. Nothing is kept between calls: each walks the registry as it then
 * stands.
 */
#include "platform/content/ClassCatalog.h"

#include <algorithm>

namespace eng {
namespace {
// The "" for None is what makes Text leave out the brackets.
const char* ArgName(ArgKind k) {
    switch (k) {
    case ArgKind::Bool:
        return "bool";
    case ArgKind::Int:
        return "int";
    case ArgKind::String:
        return "string";
    case ArgKind::None:
        break;
    }
    return "";
}
} // namespace

Json ClassCatalog::Describe() {
    std::vector<const ClassInfo*> classes;
    for (auto& c : ComponentRegistry::Get().All())
        classes.push_back(c.get());
    // Registry order follows static initialisation, which can differ between builds, so sorting by
    // name keeps the output steady.
    std::sort(classes.begin(), classes.end(), [](auto* a, auto* b) { return a->name < b->name; });
    Json out = Json::array();
    for (const ClassInfo* c : classes) {
        Json fields = Json::array(), ops = Json::array();
        // Inherited fields first, as a component's dump lists them.
        for (const FieldInfo* f : c->AllFields())
            fields.push_back({{"name", f->name}, {"expects", f->codec->Expected()}});
        // Own operations come before inherited ones, the reverse of the fields.
        for (const ClassInfo* k = c; k; k = k->Base())
            for (auto& o : k->ops)
                ops.push_back({{"name", o.name}, {"arg", ArgName(o.arg)}});
        // "abstract" is also true for a concrete class without a default constructor, since
        // Register gives it no create.
        out.push_back({{"class", c->name},
                       {"base", c->baseName.empty() ? "Component" : c->baseName},
                       {"abstract", !c->create},
                       {"fields", fields},
                       {"operations", ops}});
    }
    return out;
}

std::string ClassCatalog::Text() {
    std::string s;
    for (auto& c : Describe()) {
        s += c["class"].get<std::string>() + " : " + c["base"].get<std::string>();
        if (c["abstract"].get<bool>()) s += " (abstract)";
        s += "\n";
        for (auto& f : c["fields"])
            s += "  " + f["name"].get<std::string>() + ": " + f["expects"].get<std::string>() + "\n";
        for (auto& o : c["operations"]) {
            std::string arg = o["arg"].get<std::string>();
            s += "  " + c["class"].get<std::string>() + "." + o["name"].get<std::string>() +
                 (arg.empty() ? "" : "(" + arg + ")") + "\n";
        }
        s += "\n";
    }
    return s;
}

} // namespace eng
