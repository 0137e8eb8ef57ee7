#pragma once
// Marks a level for navigation: every static solid collider on this object and below it is geometry
// the world's navigation mesh is built from, walkable unless a NavMeshArea says otherwise. Put one on
// the level's root object. Its fields are the agents' sizes the mesh is carved for.
#include "platform/content/Declaration.h"
#include "platform/navigation/NavMesh.h"

namespace eng {

class NavMeshSurface : public Component {
    FACILITY_DECLARE(NavMeshSurface)
  public:
    // Metres the walkable area keeps from walls, obstacles and drops.
    float agentRadius = 0.4f;
    // Headroom an agent needs, metres.
    float agentHeight = 2.0f;
    // Highest step an agent walks up, metres.
    float maxClimb = 0.4f;
    // Steepest walkable surface, degrees.
    float maxSlope = 45.0f;

    // The build settings these fields make (the rest at their defaults).
    NavBuildSettings Settings() const;

    // Activating or deactivating a surface has the mesh rebuilt at the next navigation step.
    void OnActivate() override;
    void OnDeactivate() override;
};

} // namespace eng
