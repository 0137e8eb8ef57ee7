#pragma once
// Internal to the navigation folder: what the mesh's build, cache and queries share.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/navigation/NavMesh.h"

namespace eng {

// Why `s` cannot build a mesh, or "" when it can (a loaded cache's settings are checked too).
std::string CheckNavSettings(const NavBuildSettings& s);

// The settings in a fixed order, as hashed and as written to the cache.
std::vector<float> SettingsList(const NavBuildSettings& s);

// 64-bit FNV-1a: the geometry's, the tiles' and the cache file's hash.
class Fnv {
  public:
    void Bytes(const void* data, size_t size) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            h_ ^= p[i];
            h_ *= 1099511628211ull;
        }
    }
    template <class T> void Value(const T& v) { Bytes(&v, sizeof v); }
    uint64_t Hash() const { return h_; }

  private:
    uint64_t h_ = 14695981039346656037ull;
};

// A point as Recast and Detour take it.
inline const float* F(const glm::vec3& v) {
    return &v.x;
}

} // namespace eng
