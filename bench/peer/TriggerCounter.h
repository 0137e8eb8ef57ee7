#pragma once
// Counts what enters and leaves the trigger volume on its object.
#include "platform/content/Declaration.h"

namespace peer {

class TriggerCounter : public eng::Component {
    FACILITY_DECLARE(TriggerCounter)
  public:
    int Enters() const { return enters_; }
    int Exits() const { return exits_; }

    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

  private:
    int enters_ = 0;
    int exits_ = 0;
};

} // namespace peer
