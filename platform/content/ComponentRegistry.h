#pragma once
// Every component class content can place, registered once at start-up from its declaration: its
// name and base, how to make one, its fields and its operations. FACILITY_DECLARE and
// FACILITY_REGISTER (see Declaration.h) fill it; the scene loader, the state dump, the inspector and
// the class catalogue read it.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/content/FieldCodec.h"
#include "platform/content/Operation.h"

namespace eng {

struct FieldInfo {
    std::string name;
    const FieldCodec* codec = nullptr;
    std::function<void*(Component&)> address;
};

struct ClassInfo {
    std::string name;
    std::string baseName;                               // "" for classes made straight from Component
    std::function<std::unique_ptr<Component>()> create; // null for abstract classes
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;

    const ClassInfo* Base() const;
    // Searches this class, then its bases.
    const FieldInfo* FindField(const std::string& field) const;
    const OpInfo* FindOp(const std::string& op, std::string* declaringClass = nullptr) const;
    // Every field, bases first.
    std::vector<const FieldInfo*> AllFields() const;
    bool IsA(const std::string& className) const;
};

template <class C> class ClassBuilder {
  public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}
    template <class F> ClassBuilder& Field(const char* name, F C::*member) {
        info_.fields.push_back({name, &CodecFor<F>(),
                                [member](Component& c) -> void* { return &(static_cast<C&>(c).*member); }});
        return *this;
    }
    // A static field (one value for the whole process) shown and read like the instance fields.
    template <class F> ClassBuilder& Field(const char* name, F* staticField) {
        info_.fields.push_back(
            {name, &CodecFor<F>(), [staticField](Component&) -> void* { return staticField; }});
        return *this;
    }
    ClassBuilder& Op(const char* name, void (C::*fn)()) {
        info_.ops.push_back(
            {name, ArgKind::None, [fn](Component& c, const OpArg&) { (static_cast<C&>(c).*fn)(); }});
        return *this;
    }
    ClassBuilder& Op(const char* name, void (C::*fn)(bool)) {
        info_.ops.push_back({name, ArgKind::Bool, [fn](Component& c, const OpArg& a) {
                                 (static_cast<C&>(c).*fn)(std::holds_alternative<bool>(a) &&
                                                          std::get<bool>(a));
                             }});
        return *this;
    }
    ClassBuilder& Op(const char* name, void (C::*fn)(int)) {
        info_.ops.push_back({name, ArgKind::Int, [fn](Component& c, const OpArg& a) {
                                 (static_cast<C&>(c).*fn)(std::holds_alternative<int>(a) ? std::get<int>(a)
                                                                                         : 0);
                             }});
        return *this;
    }
    ClassBuilder& Op(const char* name, void (C::*fn)(std::string)) {
        info_.ops.push_back({name, ArgKind::String, [fn](Component& c, const OpArg& a) {
                                 (static_cast<C&>(c).*fn)(std::holds_alternative<std::string>(a)
                                                              ? std::get<std::string>(a)
                                                              : std::string());
                             }});
        return *this;
    }

  private:
    ClassInfo& info_;
};

class ComponentRegistry {
  public:
    static ComponentRegistry& Get();
    const ClassInfo* Find(const std::string& name) const;
    const std::vector<std::unique_ptr<ClassInfo>>& All() const { return classes_; }
    // The declaration of a live component (by its TypeName).
    const ClassInfo* Of(const Component& c) const { return Find(c.TypeName()); }

    template <class C, class B> bool Register(const char* name, void (*declare)(ClassBuilder<C>&)) {
        auto info = std::make_unique<ClassInfo>();
        info->name = name;
        if constexpr (!std::is_same_v<B, Component>) info->baseName = B::kClassName;
        if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
            info->create = [] { return std::make_unique<C>(); };
        ClassBuilder<C> builder(*info);
        declare(builder);
        classes_.push_back(std::move(info));
        return true;
    }

  private:
    std::vector<std::unique_ptr<ClassInfo>> classes_;
};

// Reads one component's fields from a JSON object; unknown fields are errors.
bool ReadFields(const ClassInfo& info, Component& c, const Json& fields, LoadContext& ctx,
                const std::string& pointer);
// Every declared field of a component as JSON (state dump).
Json WriteFields(const Component& c);

} // namespace eng

#define FACILITY_DECLARE(Class)                                                                              \
  public:                                                                                                    \
    static constexpr const char* kClassName = #Class;                                                        \
    const char* TypeName() const override {                                                                  \
        return #Class;                                                                                       \
    }                                                                                                        \
    static void Declare(::eng::ClassBuilder<Class>& d);                                                      \
                                                                                                             \
  private:

#define FACILITY_REGISTER(Class, Base)                                                                       \
    static const bool facilityRegistered_##Class =                                                           \
        ::eng::ComponentRegistry::Get().Register<Class, Base>(#Class, &Class::Declare);                      \
    void Class::Declare([[maybe_unused]] ::eng::ClassBuilder<Class>& d)
