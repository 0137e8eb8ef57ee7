/*
 * Hands a surface's agent sizes to the mesh build as settings, and tells the world's navigation
 * when a surface comes or goes.
 */
#include "platform/navigation/NavMeshSurface.h"

#include "platform/navigation/NavigationSystem.h"

namespace eng {

FACILITY_REGISTER(NavMeshSurface, Component) {
    d.Field("agentRadius", &NavMeshSurface::agentRadius);
    d.Field("agentHeight", &NavMeshSurface::agentHeight);
    d.Field("maxClimb", &NavMeshSurface::maxClimb);
    d.Field("maxSlope", &NavMeshSurface::maxSlope);
}

NavBuildSettings NavMeshSurface::Settings() const {
    NavBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.maxClimb = maxClimb;
    s.maxSlope = maxSlope;
    return s;
}

// The gathering skips inactive surfaces, so a change here can alter both the geometry and whose
// sizes win.
void NavMeshSurface::OnActivate() {
    if (auto* nav = NavigationSystem::Of(GetWorld())) nav->MarkDirty();
}

void NavMeshSurface::OnDeactivate() {
    if (auto* nav = NavigationSystem::Of(GetWorld())) nav->MarkDirty();
}

} // namespace eng
