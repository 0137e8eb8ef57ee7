#pragma once
// A half-line in world space: where it starts and the unit direction it runs in.
#include "platform/runtime/Math.h"

namespace eng {

struct Ray {
    vec3 origin{0};
    vec3 direction{0, 0, 1}; // unit length when made by the engine
    // The point `distance` metres along the ray.
    vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace eng
