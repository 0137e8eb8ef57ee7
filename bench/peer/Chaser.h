#pragma once
// A navigation agent that chases a target: every frame it asks the world's navigation mesh for a
// fresh path to the point on the floor under the target and walks along it, stopping once it is
// close. (NavMeshAgent keeps a path while the target moves little; this one re-paths every frame.)
#include <cstdint>
#include <vector>

#include "platform/content/Declaration.h"

namespace eng {
class NavigationSystem;
}

namespace peer {

class Chaser : public eng::Component {
    FACILITY_DECLARE(Chaser)
  public:
    eng::Ref<eng::SceneObject> target;
    // Walking speed, m/s, and how close (metres, horizontally) is close enough to stand still.
    float speed = 2;
    float stopDistance = 1;

    long long Queries() const { return queries_; }
    // Corners of every path so far, summed.
    long long PathPoints() const { return pathPoints_; }

    void OnFirstActivate() override;
    void OnFrame() override;

  private:
    eng::NavigationSystem* navigation_ = nullptr;
    long long queries_ = 0;
    long long pathPoints_ = 0;
};

} // namespace peer
