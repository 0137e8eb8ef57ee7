/*
 * Keeps the table of declared component classes and answers questions about them by following base
 * names from class to class. ReadFields and WriteFields use those answers to move a component's
 * fields from and to JSON, with the field's codec working at the address the field gives. Lookups
 * return pointers into the table, so a class's field and operation lists must not grow once one is
 * handed out.
 */
#include "platform/content/ComponentRegistry.h"

namespace eng {

// Built on the first call, so FACILITY_REGISTER statics can register in whatever order the source
// files initialise.
ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry r;
    return r;
}

const ClassInfo* ComponentRegistry::Find(const std::string& name) const {
    for (auto& c : classes_)
        if (c->name == name) return c.get();
    return nullptr;
}

const ClassInfo* ClassInfo::Base() const {
    return baseName.empty() ? nullptr : ComponentRegistry::Get().Find(baseName);
}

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
    if (auto* b = Base()) out = b->AllFields();
    for (auto& f : fields)
        out.push_back(&f);
    return out;
}

bool ClassInfo::IsA(const std::string& className) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        if (c->name == className) return true;
    return false;
}

bool ReadFields(const ClassInfo& info, Component& c, const Json& fields, LoadContext& ctx,
                const std::string& p) {
    if (!fields.is_object()) return Mismatch(ctx, p, "an object of fields", fields);
    bool ok = true;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldInfo* f = info.FindField(it.key());
        if (!f) {
            ctx.Error(p + "/" + it.key(), "class " + info.name + " has no field \"" + it.key() + "\"");
            ok = false;
            continue;
        }
        // &= still runs Read after an earlier failure, so one load reports the bad fields
        // together.
        ok &= f->codec->Read(it.value(), f->address(c), ctx, p + "/" + it.key());
    }
    return ok;
}

Json WriteFields(const Component& c) {
    Json o = Json::object();
    const ClassInfo* info = ComponentRegistry::Get().Of(c);
    if (!info) return o;
    // A name declared in both base and derived class comes up twice; the derived value, written
    // last, stays.
    for (auto* f : info->AllFields())
        o[f->name] = f->codec->Write(f->address(const_cast<Component&>(c)));
    return o;
}

} // namespace eng
