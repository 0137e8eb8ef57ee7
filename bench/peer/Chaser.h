#pragma once
// A navigation agent that chases a target: every frame it asks the navigation mesh for a fresh path
// to the point on the floor under the target and walks along it, stopping once it is close.
#include <cstdint>
#include <vector>

#include "platform/content/Declaration.h"

namespace eng {
class NavMesh;
}

namespace peer {

class Chaser : public eng::Component {
    FACILITY_DECLARE(Chaser)
  public:
    eng::Ref<eng::SceneObject> target;
    // Walking speed, m/s, and how close (metres, horizontally) is close enough to stand still.
    float speed = 2;
    float stopDistance = 1;

    // The mesh paths come from (which must outlive this component); no mesh, no walking.
    void SetMesh(const eng::NavMesh* mesh) { mesh_ = mesh; }
    long long Queries() const { return queries_; }
    // Corners of every path so far, summed.
    long long PathPoints() const { return pathPoints_; }

    void OnFrame() override;

  private:
    const eng::NavMesh* mesh_ = nullptr;
    long long queries_ = 0;
    long long pathPoints_ = 0;
};

} // namespace peer
