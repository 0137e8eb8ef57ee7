#pragma once
// Internal to the navigation folder: what the mesh's build, cache and queries share.
#include <string>

#include <glm/glm.hpp>

#include "platform/navigation/NavMesh.h"

namespace eng {

// Why `s` cannot build a mesh, or "" when it can (a loaded cache's settings are checked too).
std::string CheckNavSettings(const NavBuildSettings& s);

// A point as Recast and Detour take it.
inline const float* F(const glm::vec3& v) {
    return &v.x;
}

} // namespace eng
