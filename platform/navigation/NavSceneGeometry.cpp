/*
 * Walks the world's active objects once, taking the build settings from the first active surface
 * and adding the shape of each accepted collider to the geometry. A collider is accepted when it
 * is static and solid, has a surface at or above it, and is not in an area of kind None.
 * NavigationSystem::Rebuild then reads the counts to tell a level without navigation from one
 * whose surface has nothing to build on.
 */
#include "platform/navigation/NavSceneGeometry.h"

#include "platform/navigation/NavMeshArea.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace eng {

namespace {
// Turns the +Y axis the navigation shapes are built along onto a physics shape's axis.
quat AxisTurn(int axis) {
    // A quarter turn of -90 degrees about Z carries +Y to +X; below, +90 about X carries +Y to +Z.
    if (axis == 0) return glm::angleAxis(-0.5f * kPi, vec3(0, 0, 1));
    if (axis == 2) return glm::angleAxis(0.5f * kPi, vec3(1, 0, 0));
    return IdentityQuat();
}

bool SameSizes(const NavBuildSettings& a, const NavBuildSettings& b) {
    return a.agentRadius == b.agentRadius && a.agentHeight == b.agentHeight && a.maxClimb == b.maxClimb &&
           a.maxSlope == b.maxSlope;
}
} // namespace

bool NavSceneGeometry::IsStaticSolid(const Collider& c) {
    if (!c.IsActive() || !c.enabled || c.isTrigger) return false;
    if (dynamic_cast<const CharacterController*>(&c)) return false;
    return c.Object().GetComponent<Rigidbody>() == nullptr;
}

void NavSceneGeometry::AddCollider(NavGeometry& g, const Collider& c, NavSurface surface) {
    const Transform& t = c.Object().GetTransform();
    const ShapeSpec s = c.Spec(t.LossyScale());
    const quat r = t.Rotation();
    const vec3 centre = t.Position() + r * s.centre;
    switch (s.kind) {
    case ShapeSpec::Kind::Box:
        g.AddBox(centre, 2.0f * s.halfExtents, surface, r);
        break;
    case ShapeSpec::Kind::Sphere:
        // A sphere goes in as a capsule whose straight part has no length.
        g.AddCapsule(centre, s.halfExtents.x, 0, surface, r);
        break;
    case ShapeSpec::Kind::Capsule:
        g.AddCapsule(centre, s.halfExtents.x, 2 * s.halfExtents.y, surface, r * AxisTurn(s.axis));
        break;
    case ShapeSpec::Kind::Cylinder:
        // The extents here are per axis, unlike the capsule's: for axis 0 the radius is
        // halfExtents[1] and the height twice halfExtents[0]. The modulo wraps axis 2 round to 0.
        g.AddCylinder(centre, s.halfExtents[(s.axis + 1) % 3], 2 * s.halfExtents[s.axis], surface,
                      r * AxisTurn(s.axis));
        break;
    }
}

NavSceneGeometry NavSceneGeometry::Gather(World& world) {
    NavSceneGeometry out;
    world.ForEachObject([&](SceneObject& o) {
        if (!o.ActiveInHierarchy()) return;
        // Parents come before their children, so a level's surface is met before its colliders.
        for (const NavMeshSurface* s : o.GetComponents<NavMeshSurface>()) {
            if (!s->IsActive()) continue;
            if (out.surfaceCount++ == 0) {
                out.settings = s->Settings();
                out.firstSurface = o.Path();
            } else if (!SameSizes(out.settings, s->Settings())) {
                Log::Warning("navigation: the NavMeshSurface at " + o.Path() +
                             " asks for other agent sizes than the one at " + out.firstSurface +
                             "; the mesh is built with the first one's");
            }
        }
        for (const Collider* c : o.GetComponents<Collider>()) {
            if (!IsStaticSolid(*c)) continue;
            if (!o.GetComponentInParent<NavMeshSurface>()) continue;
            const NavMeshArea* area = o.GetComponentInParent<NavMeshArea>();
            const NavArea kind = area ? area->area : NavArea::Walkable;
            // Left out altogether, neither floor nor obstacle, and not counted: if every collider
            // is None, colliderCount stays 0 and Rebuild reports an error.
            if (kind == NavArea::None) continue;
            AddCollider(out.geometry, *c,
                        kind == NavArea::Obstacle ? NavSurface::Obstacle : NavSurface::Walkable);
            ++out.colliderCount;
        }
    });
    return out;
}

} // namespace eng
