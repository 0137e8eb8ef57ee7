#pragma once
// The first collider a ray query met, with the ray it was asked for. A query that met nothing
// returns a hit whose collider is null (false in a condition); the ray is filled in either case.
// The pointers are good for the current frame only: keep a Ref to hold on to what was hit.
#include "platform/physics/Ray.h"

namespace eng {

class Collider;
class SceneObject;

struct RaycastHit {
    Collider* collider = nullptr;  // the collider hit (for a rigid body: the one of its shapes)
    SceneObject* object = nullptr; // the collider's own object
    vec3 point{0};                 // world point where the ray met the surface
    vec3 normal{0};                // unit surface normal there, facing the ray's origin
    float distance = 0;            // metres from the ray's origin to `point`
    Ray ray;                       // the query's ray (unit direction)
    explicit operator bool() const { return collider != nullptr; }
};

} // namespace eng
