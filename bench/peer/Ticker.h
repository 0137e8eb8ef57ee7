#pragma once
// A coroutine timer loop: once active it waits `firstWait` seconds, then flips a flag every `period`
// seconds of game time, with a fresh wait each time round.
#include "platform/content/Declaration.h"

namespace peer {

class Ticker : public eng::Component {
    FACILITY_DECLARE(Ticker)
  public:
    // Seconds before the loop starts, and between flips.
    float firstWait = 0;
    float period = 0.5f;

    bool Flag() const { return flag_; }
    // Flips so far.
    int Toggles() const { return toggles_; }

    void OnActivate() override;

  private:
    eng::Sequence Run();
    bool flag_ = false;
    int toggles_ = 0;
};

} // namespace peer
