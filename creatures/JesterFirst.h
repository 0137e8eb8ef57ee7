#pragma once
// A jester figure that slides back half a metre and vanishes once the player comes near.
#include "platform/content/Declaration.h"

class JesterFirst : public eng::Component {
    FACILITY_DECLARE(JesterFirst)
  public:
    // Local z the figure slides to, and how long it takes (seconds).
    static constexpr float kHideZ = -0.5f;
    static constexpr float kHideSeconds = 1;

    // Units: closer than this (3-D), the figure hides.
    float distanceHide = 0;

    // Every activation watches for the player again.
    void OnActivate() override;

  protected:
    // Every frame until the player is within distanceHide; then the slide, and off at its end.
    eng::Sequence EventHide();
};
