#pragma once
// What a world's navigation mesh is built from: the static solid colliders below its active
// NavMeshSurfaces, turned into triangles where the physics world has them, each walkable or an
// obstacle by its NavMeshArea. Gathered at every build; the geometry's hash says whether a cache holds.
#include <string>

#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMesh.h"

namespace eng {

class Collider;
class World;

class NavSceneGeometry {
  public:
    NavGeometry geometry;
    // From the first surface (in scene order); surfaces that ask for other sizes are warned about.
    NavBuildSettings settings;
    // Active surfaces found, and the path of the first ("" without one).
    int surfaceCount = 0;
    std::string firstSurface;
    // Colliders taken into the geometry.
    int colliderCount = 0;

    // Gathers from every active object of the kept and current scenes.
    static NavSceneGeometry Gather(World& world);
    // True for a collider navigation sees: active, enabled, solid, not a character controller, and on an
    // object without a rigid body (bodies, kinematic ones too, move).
    static bool IsStaticSolid(const Collider& collider);
    // Appends `collider`'s shape where it stands now.
    static void AddCollider(NavGeometry& geometry, const Collider& collider, NavSurface surface);
};

} // namespace eng
