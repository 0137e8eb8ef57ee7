#pragma once
// A scripted patroller: walks back and forth between two points at a steady speed, one step a frame,
// snapping onto each end and turning round there. Positions are local to its parent group.
#include "platform/content/Declaration.h"

namespace peer {

class Patroller : public eng::Component {
    FACILITY_DECLARE(Patroller)
  public:
    eng::vec3 pointA{0};
    eng::vec3 pointB{0};
    // Metres per second.
    float speed = 1;

    // Ends reached so far.
    int Flips() const { return flips_; }

    void OnCreate() override;
    void OnFrame() override;

  private:
    bool towardB_ = true;
    int flips_ = 0;
};

} // namespace peer
