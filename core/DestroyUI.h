#pragma once
// For UI pieces that remove or toggle themselves from animation events or buttons.
#include "platform/content/Declaration.h"

class DestroyUI : public eng::Component {
    FACILITY_DECLARE(DestroyUI)
  public:
    // Removes its own object (at the end of the frame).
    void EventDestroy();
    // Sets its own object active or inactive.
    void EventActive(bool active);
};
