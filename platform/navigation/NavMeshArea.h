#pragma once
// Says what the colliders on this object and below it are to navigation, inside a NavMeshSurface's
// level: walked on (the default without any area), obstacles walked round, or not there at all (a
// door that opens, a moving platform, decoration). The nearest area above a collider decides.
#include "platform/content/Declaration.h"

namespace eng {

enum class NavArea {
    // Tops flat enough are walked on; the rest blocks like any solid.
    Walkable,
    // Never walked on, not even its top; agents keep their radius from it.
    Obstacle,
    // Left out of the mesh.
    None,
};

class NavMeshArea : public Component {
    FACILITY_DECLARE(NavMeshArea)
  public:
    NavArea area = NavArea::Obstacle;
};

} // namespace eng

FACILITY_ENUM(eng::NavArea, "Walkable", "Obstacle", "None")
