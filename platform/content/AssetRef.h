#pragma once
// Fields that hold a shared asset (a template, a material, a sound clip, an animator controller) are
// written in content as the asset's content-relative path, or null for none; some kinds also take
// the asset written inline as an object. One codec reads and writes them all; a kind of asset says
// what differs by specialising AssetKind<T> next to its own definition:
//
//   template <> struct AssetKind<Material> {
//       static std::string Expected();            // for "expected ..., found ..."
//       // Loads (once per cache) and remembers the path it was loaded by; null with `error` set.
//       static std::shared_ptr<const Material> Load(AssetCache&, const std::string& path, std::string&
//       error); static const std::string& PathOf(const Material&);   // "" when not loaded from a file
//       // Optional: the asset written inline as an object, and how one not from a file is written back.
//       static std::shared_ptr<const Material> ReadInline(const Json&, LoadContext&, const std::string&
//       pointer); static Json WriteInline(const Material&);
//       // Optional: a further check of a loaded asset, reported at the field (templates check their tree).
//       static bool Accept(const Material&, const std::string& path, LoadContext&, const std::string&
//       pointer);
//   };
#include <memory>
#include <string>

#include "platform/content/AssetCache.h"
#include "platform/content/FieldCodec.h"

namespace eng {

template <class T> struct AssetKind;

template <class T>
concept AssetKindDeclared = requires(AssetCache& a, const std::string& s, std::string& e, const T& t) {
    { AssetKind<T>::Expected() } -> std::convertible_to<std::string>;
    { AssetKind<T>::Load(a, s, e) } -> std::convertible_to<std::shared_ptr<const T>>;
    { AssetKind<T>::PathOf(t) } -> std::convertible_to<std::string>;
};

template <AssetKindDeclared T> struct Codec<std::shared_ptr<const T>> {
    using Kind_ = AssetKind<T>;
    static bool Read(const Json& j, std::shared_ptr<const T>& v, LoadContext& ctx, const std::string& p) {
        if (j.is_null()) {
            v.reset();
            return true;
        }
        if constexpr (requires { Kind_::ReadInline(j, ctx, p); }) {
            if (j.is_object()) {
                std::shared_ptr<const T> inlined = Kind_::ReadInline(j, ctx, p);
                if (!inlined) return false;
                v = std::move(inlined);
                return true;
            }
        }
        if (!j.is_string()) return Mismatch(ctx, p, Expected(), j);
        const std::string& path = j.get_ref<const std::string&>();
        std::string error;
        std::shared_ptr<const T> asset = Kind_::Load(ctx.Assets(), path, error);
        if (!asset) {
            ctx.Error(p, error);
            return false;
        }
        if constexpr (requires { Kind_::Accept(*asset, path, ctx, p); }) {
            if (!Kind_::Accept(*asset, path, ctx, p)) return false;
        }
        v = std::move(asset);
        return true;
    }
    static Json Write(const std::shared_ptr<const T>& v) {
        if (!v) return nullptr;
        const std::string& path = Kind_::PathOf(*v);
        if constexpr (requires { Kind_::WriteInline(*v); }) {
            if (path.empty()) return Kind_::WriteInline(*v);
        }
        return path;
    }
    static FieldKind Kind() { return FieldKind::Asset; }
    static std::string Expected() { return Kind_::Expected(); }
};

} // namespace eng
