#pragma once
// How a field's C++ type is read from content JSON and written back (the scene loader reads with it,
// the state dump writes with it, the inspector edits through it): the codec interface, the context a
// codec reads in, and the codecs of the standard types (numbers, strings, vectors, colours, rotations,
// enums, lists, object and component references, plain records; numbers within a range and words standing for
// values). Asset fields are in AssetRef.h.
#include <cmath>
#include <concepts>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/SceneObject.h"

namespace eng {

using Json = nlohmann::json;
class AssetCache;

// What the loader offers a field while it reads one component: error reporting with the JSON pointer,
// references resolved once the whole tree exists, and assets by path.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    // Records an error at `pointer` ("/objects/3/components/0/speedMove"): what was expected, what was found.
    virtual void Error(const std::string& pointer, const std::string& message) = 0;
    // Resolves `path` to an object after the tree is built, then calls `bind`, which returns an error
    // text ("" when bound). An empty path binds null.
    virtual void DeferObject(const std::string& path, const std::string& pointer,
                             std::function<std::string(SceneObject*)> bind) = 0;
    virtual AssetCache& Assets() = 0;
};

enum class FieldKind { Bool, Int, Float, String, Vector, Enum, Reference, Asset, List, Record, Other };

// Reads one C++ field type from JSON and writes it back.
class FieldCodec {
  public:
    virtual ~FieldCodec() = default;
    // Reads `j` into `field`; on a mismatch reports through ctx.Error and returns false.
    virtual bool Read(const Json& j, void* field, LoadContext& ctx, const std::string& pointer) const = 0;
    virtual Json Write(const void* field) const = 0;
    virtual FieldKind Kind() const = 0;
    // What the JSON must hold, for error messages ("a number", "an object path").
    virtual std::string Expected() const = 0;
    // For enums: the value names in order.
    virtual const std::vector<std::string>* EnumNames() const { return nullptr; }
};

// Specialise Codec<T> with static Read/Write/Kind/Expected to make a type usable as a field.
template <class T, class = void> struct Codec;

template <class T> struct CodecAdapter final : FieldCodec {
    bool Read(const Json& j, void* f, LoadContext& ctx, const std::string& p) const override {
        return Codec<T>::Read(j, *static_cast<T*>(f), ctx, p);
    }
    Json Write(const void* f) const override { return Codec<T>::Write(*static_cast<const T*>(f)); }
    FieldKind Kind() const override { return Codec<T>::Kind(); }
    std::string Expected() const override { return Codec<T>::Expected(); }
    const std::vector<std::string>* EnumNames() const override {
        if constexpr (requires { Codec<T>::Names(); })
            return &Codec<T>::Names();
        else
            return nullptr;
    }
};

template <class T> const FieldCodec& CodecFor() {
    static const CodecAdapter<T> codec;
    return codec;
}

// The path a reference field writes for an object: "kept:..." for kept objects, else from its root.
std::string ReferencePath(const SceneObject& o);

// Text of a JSON value for "found ..." in messages, shortened.
std::string Describe(const Json& j);
// Reports "expected <expected>, found <j>" at `pointer`; returns false, for `return Mismatch(...)`.
bool Mismatch(LoadContext& ctx, const std::string& pointer, const std::string& expected, const Json& j);

// ------------------------------------------------------------------------------------ standard codecs

template <> struct Codec<bool> {
    static bool Read(const Json& j, bool& v, LoadContext& ctx, const std::string& p);
    static Json Write(const bool& v) { return v; }
    static FieldKind Kind() { return FieldKind::Bool; }
    static std::string Expected() { return "true or false"; }
};
template <> struct Codec<int> {
    static bool Read(const Json& j, int& v, LoadContext& ctx, const std::string& p);
    static Json Write(const int& v) { return v; }
    static FieldKind Kind() { return FieldKind::Int; }
    static std::string Expected() { return "a whole number"; }
};
template <> struct Codec<float> {
    static bool Read(const Json& j, float& v, LoadContext& ctx, const std::string& p);
    static Json Write(const float& v);
    static FieldKind Kind() { return FieldKind::Float; }
    static std::string Expected() { return "a number"; }
};
template <> struct Codec<double> {
    static bool Read(const Json& j, double& v, LoadContext& ctx, const std::string& p);
    static Json Write(const double& v);
    static FieldKind Kind() { return FieldKind::Float; }
    static std::string Expected() { return "a number"; }
};
template <> struct Codec<std::string> {
    static bool Read(const Json& j, std::string& v, LoadContext& ctx, const std::string& p);
    static Json Write(const std::string& v) { return v; }
    static FieldKind Kind() { return FieldKind::String; }
    static std::string Expected() { return "a string"; }
};
template <> struct Codec<vec2> {
    static bool Read(const Json& j, vec2& v, LoadContext& ctx, const std::string& p);
    static Json Write(const vec2& v) { return Json::array({v.x, v.y}); }
    static FieldKind Kind() { return FieldKind::Vector; }
    static std::string Expected() { return "an array of 2 numbers"; }
};
template <> struct Codec<vec3> {
    static bool Read(const Json& j, vec3& v, LoadContext& ctx, const std::string& p);
    static Json Write(const vec3& v) { return Json::array({v.x, v.y, v.z}); }
    static FieldKind Kind() { return FieldKind::Vector; }
    static std::string Expected() { return "an array of 3 numbers"; }
};
// Colours and 4-vectors: [r, g, b], [r, g, b, a] (0-1) or "#rrggbb" / "#rrggbbaa".
template <> struct Codec<vec4> {
    static bool Read(const Json& j, vec4& v, LoadContext& ctx, const std::string& p);
    static Json Write(const vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
    static FieldKind Kind() { return FieldKind::Vector; }
    static std::string Expected() { return "an array of 3 or 4 numbers, or a colour \"#rrggbb\""; }
};
// Rotations are written as Euler degrees [x, y, z].
template <> struct Codec<quat> {
    static bool Read(const Json& j, quat& v, LoadContext& ctx, const std::string& p);
    static Json Write(const quat& v);
    static FieldKind Kind() { return FieldKind::Vector; }
    static std::string Expected() { return "Euler degrees [x, y, z]"; }
};

// Enums: specialise EnumNames<E> (FACILITY_ENUM) with the value names in order from 0.
template <class E> struct EnumNames;

template <class E> struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const std::vector<std::string>& Names() { return EnumNames<E>::Names(); }
    static bool Read(const Json& j, E& v, LoadContext& ctx, const std::string& p) {
        const auto& names = Names();
        if (j.is_string()) {
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == j.get<std::string>()) {
                    v = static_cast<E>(i);
                    return true;
                }
        } else if (j.is_number_integer() && j.get<int64_t>() >= 0 &&
                   j.get<int64_t>() < int64_t(names.size())) {
            v = static_cast<E>(j.get<int>());
            return true;
        }
        return Mismatch(ctx, p, Expected(), j);
    }
    static Json Write(const E& v) {
        auto i = static_cast<size_t>(v);
        return i < Names().size() ? Json(Names()[i]) : Json(static_cast<int>(v));
    }
    static FieldKind Kind() { return FieldKind::Enum; }
    static std::string Expected() {
        std::string s = "one of";
        for (auto& n : Names())
            s += " " + n;
        return s;
    }
};

template <class T> struct Codec<std::vector<T>> {
    static bool Read(const Json& j, std::vector<T>& v, LoadContext& ctx, const std::string& p) {
        if (!j.is_array()) {
            return Mismatch(ctx, p, "an array", j);
        }
        v.clear();
        v.resize(j.size());
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i)
            ok &= Codec<T>::Read(j[i], v[i], ctx, p + "/" + std::to_string(i));
        return ok;
    }
    static Json Write(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& e : v)
            a.push_back(Codec<T>::Write(e));
        return a;
    }
    static FieldKind Kind() { return FieldKind::List; }
    static std::string Expected() { return "an array of " + Codec<T>::Expected(); }
};

// References are paths: "Player/Camera" from a root of the same scene, or "kept:Settings" for an
// object kept from the boot scene. A component reference names the object that carries it.
template <> struct Codec<Ref<SceneObject>> {
    static bool Read(const Json& j, Ref<SceneObject>& v, LoadContext& ctx, const std::string& p);
    static Json Write(const Ref<SceneObject>& v);
    static FieldKind Kind() { return FieldKind::Reference; }
    static std::string Expected() { return "an object path"; }
};

template <class T> struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool Read(const Json& j, Ref<T>& v, LoadContext& ctx, const std::string& p) {
        if (j.is_null()) {
            v.Reset();
            return true;
        }
        if (!j.is_string()) return Mismatch(ctx, p, Expected(), j);
        Ref<T>* slot = &v;
        ctx.DeferObject(j.get<std::string>(), p, [slot](SceneObject* o) -> std::string {
            if (!o) {
                slot->Reset();
                return "";
            }
            T* c = o->GetComponent<T>();
            if (!c) return "object " + o->Path() + " carries no " + TypeLabel();
            *slot = Ref<T>(c);
            return "";
        });
        return true;
    }
    static Json Write(const Ref<T>& v) { return v ? Json(ReferencePath(v->Object())) : Json(nullptr); }
    static FieldKind Kind() { return FieldKind::Reference; }
    static std::string Expected() { return "a path to an object carrying " + TypeLabel(); }
    static std::string TypeLabel() {
        if constexpr (requires { T::kClassName; })
            return T::kClassName;
        else
            return "the component";
    }
};

// A number kept within [lo, hi] (whole when T is an integer type); `expected` says so in errors
// ("a number from 0 to 1").
template <class T> class RangeCodec final : public FieldCodec {
  public:
    RangeCodec(double lo, double hi, std::string expected)
        : lo_(lo), hi_(hi), expected_(std::move(expected)) {}
    bool Read(const Json& j, void* field, LoadContext& ctx, const std::string& pointer) const override {
        double v = j.is_number() ? j.get<double>() : 0;
        bool whole = !std::is_integral_v<T> || std::floor(v) == v;
        if (!j.is_number() || !(v >= lo_ && v <= hi_) || !whole) return Mismatch(ctx, pointer, expected_, j);
        *static_cast<T*>(field) = static_cast<T>(v);
        return true;
    }
    Json Write(const void* field) const override { return *static_cast<const T*>(field); }
    FieldKind Kind() const override { return std::is_integral_v<T> ? FieldKind::Int : FieldKind::Float; }
    std::string Expected() const override { return expected_; }

  private:
    double lo_, hi_;
    std::string expected_;
};

// One of a fixed list of words, each standing for a value of T (an enum, or a bool written
// "required" / "none"); errors list the words ("grant | close | fail").
template <class T> class WordsCodec final : public FieldCodec {
  public:
    WordsCodec(std::vector<std::pair<std::string, T>> words) : words_(std::move(words)) {
        for (auto& w : words_)
            names_.push_back(w.first);
    }
    bool Read(const Json& j, void* field, LoadContext& ctx, const std::string& pointer) const override {
        if (j.is_string())
            for (auto& [word, value] : words_)
                if (word == j.get<std::string>()) {
                    *static_cast<T*>(field) = value;
                    return true;
                }
        return Mismatch(ctx, pointer, Expected(), j);
    }
    Json Write(const void* field) const override {
        for (auto& [word, value] : words_)
            if (value == *static_cast<const T*>(field)) return word;
        return nullptr;
    }
    FieldKind Kind() const override { return FieldKind::Enum; }
    std::string Expected() const override {
        std::string s;
        for (auto& n : names_)
            s += (s.empty() ? "" : " | ") + n;
        return s;
    }
    const std::vector<std::string>* EnumNames() const override { return &names_; }

  private:
    std::vector<std::pair<std::string, T>> words_;
    std::vector<std::string> names_;
};

// Plain records (table rows) declare their fields with a static Declare(RecordBuilder<R>&).
template <class R> class RecordBuilder {
  public:
    struct Entry {
        std::string name;
        const FieldCodec* codec;
        std::function<void*(R&)> address;
    };
    template <class F> RecordBuilder& Field(const char* name, F R::*member) {
        return Field(name, member, CodecFor<F>());
    }
    // A field read by a codec other than its type's own (a range, a list of words); `codec` must
    // read and write an F and outlive the declaration.
    template <class F> RecordBuilder& Field(const char* name, F R::*member, const FieldCodec& codec) {
        entries.push_back({name, &codec, [member](R& r) -> void* { return &(r.*member); }});
        return *this;
    }
    std::vector<Entry> entries;
};

template <class R>
concept Record = requires(RecordBuilder<R>& b) {
    R::Declare(b);
};

template <Record R> struct Codec<R> {
    static const RecordBuilder<R>& Fields() {
        static RecordBuilder<R> b = [] {
            RecordBuilder<R> x;
            R::Declare(x);
            return x;
        }();
        return b;
    }
    static bool Read(const Json& j, R& v, LoadContext& ctx, const std::string& p) {
        if (!j.is_object()) {
            return Mismatch(ctx, p, "an object", j);
        }
        bool ok = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "comment") continue; // a note for whoever edits the file, as anywhere in content
            const typename RecordBuilder<R>::Entry* e = nullptr;
            for (auto& f : Fields().entries)
                if (f.name == it.key()) e = &f;
            if (!e) {
                ctx.Error(p + "/" + it.key(), "unknown field \"" + it.key() + "\"");
                ok = false;
                continue;
            }
            ok &= e->codec->Read(it.value(), e->address(v), ctx, p + "/" + it.key());
        }
        return ok;
    }
    static Json Write(const R& v) {
        Json o = Json::object();
        for (auto& f : Fields().entries)
            o[f.name] = f.codec->Write(f.address(const_cast<R&>(v)));
        return o;
    }
    static FieldKind Kind() { return FieldKind::Record; }
    static std::string Expected() { return "an object"; }
};

} // namespace eng

#define FACILITY_ENUM(E, ...)                                                                                \
    template <> struct eng::EnumNames<E> {                                                                   \
        static const std::vector<std::string>& Names() {                                                     \
            static const std::vector<std::string> names = {__VA_ARGS__};                                     \
            return names;                                                                                    \
        }                                                                                                    \
    };
