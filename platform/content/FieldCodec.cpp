/*
 * Reads the standard field types from content JSON and writes some of them back, checking the
 * JSON's type before converting it. A value that does not fit goes through Mismatch, which reports
 * the place and the found text to the LoadContext and hands back false for the caller to return.
 * Vectors, colours and Euler rotations share ReadFloats. Object references are only queued during
 * the read and are bound later, through a pointer to the field.
 */
#include "platform/content/FieldCodec.h"

#include <cmath>
#include <cstdio>

#include "platform/runtime/World.h"

namespace eng {

std::string Describe(const Json& j) {
    // Found text can be anything a file or a command line held, valid UTF-8 or not.
    std::string s = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Counted in bytes: text of 61 or more keeps its first 57 and gains three dots, so it ends at
    // 60.
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    const char* kind = j.is_null()      ? "null"
                       : j.is_boolean() ? "a bool"
                       : j.is_number()  ? "a number"
                       : j.is_string()  ? "a string"
                       : j.is_array()   ? "an array"
                                        : "an object";
    return std::string(kind) + " " + s;
}

bool Mismatch(LoadContext& ctx, const std::string& p, const std::string& expected, const Json& j) {
    ctx.Error(p, "expected " + expected + ", found " + Describe(j));
    return false;
}

namespace {
// JSON has no notation for NaN or infinity and nlohmann::json would dump them as null, so they are
// written as words instead.
Json Finite(double v) {
    return std::isfinite(v) ? Json(v) : Json(std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf"));
}

// Elements are stored as they are checked, so a late failure leaves the earlier ones changed: [1,
// "x", 3] sets v[0] to 1, then reports at p + "/1".
template <int N, class V>
bool ReadFloats(const Json& j, V& v, LoadContext& ctx, const std::string& p, const std::string& expected) {
    if (!j.is_array() || j.size() != N) return Mismatch(ctx, p, expected, j);
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) return Mismatch(ctx, p + "/" + std::to_string(i), "a number", j[i]);
        v[i] = j[i].get<float>();
    }
    return true;
}
} // namespace

bool Codec<bool>::Read(const Json& j, bool& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_boolean()) return Mismatch(ctx, p, Expected(), j);
    v = j.get<bool>();
    return true;
}

bool Codec<int>::Read(const Json& j, int& v, LoadContext& ctx, const std::string& p) {
    // The test is on how the number was written: 3 passes, while 3.0 is held as a float and is
    // refused.
    if (!j.is_number_integer()) return Mismatch(ctx, p, Expected(), j);
    v = j.get<int>();
    return true;
}

bool Codec<float>::Read(const Json& j, float& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_number()) return Mismatch(ctx, p, Expected(), j);
    v = j.get<float>();
    return true;
}
Json Codec<float>::Write(const float& v) {
    return Finite(v);
}

bool Codec<double>::Read(const Json& j, double& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_number()) return Mismatch(ctx, p, Expected(), j);
    v = j.get<double>();
    return true;
}
Json Codec<double>::Write(const double& v) {
    return Finite(v);
}

bool Codec<std::string>::Read(const Json& j, std::string& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_string()) return Mismatch(ctx, p, Expected(), j);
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
        // The length picks the format, and six digits leave alpha at 255. "#ff8000" scans as 255,
        // 128, 0 and becomes about (1, 0.502, 0, 1).
        bool ok = s.size() == 7 || s.size() == 9;
        ok = ok && s[0] == '#' &&
             (s.size() == 7 ? std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3
                            : std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
        if (!ok) return Mismatch(ctx, p, Expected(), j);
        v = vec4(r, g, b, a) / 255.0f;
        return true;
    }
    // Three numbers get alpha 1; an array of any other length falls through to the four-number
    // read, which reports it.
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
Json Codec<quat>::Write(const quat& v) {
    vec3 e = QuatToEuler(v);
    return Json::array({e.x, e.y, e.z});
}

bool Codec<Ref<SceneObject>>::Read(const Json& j, Ref<SceneObject>& v, LoadContext& ctx,
                                   const std::string& p) {
    if (j.is_null()) {
        v.Reset();
        return true;
    }
    if (!j.is_string()) return Mismatch(ctx, p, Expected(), j);
    // The field must stay at this address until the bind runs. The list codec resizes its vector
    // before reading elements, so their slots do not move during that read. Returning true here
    // means only that the path was queued.
    Ref<SceneObject>* slot = &v;
    ctx.DeferObject(j.get<std::string>(), p, [slot](SceneObject* o) -> std::string {
        *slot = Ref<SceneObject>(o);
        return "";
    });
    return true;
}
std::string ReferencePath(const SceneObject& o) {
    bool kept = o.GetScene() && o.GetScene() == &o.GetWorld().KeptScene();
    return kept ? "kept:" + o.Path() : o.Path();
}

Json Codec<Ref<SceneObject>>::Write(const Ref<SceneObject>& v) {
    return v ? Json(ReferencePath(*v)) : Json(nullptr);
}

} // namespace eng
