#pragma once
// The attribution service: started once with its configuration, it reports sessions and attribution
// through the configured callbacks and takes ad-revenue records. This base is the do-nothing service
// installed at boot.
#include "platform/services/AttributionTypes.h"

namespace eng {

class Attribution {
  public:
    // Ad-revenue sources: revenue earned through the mediation service and through the app-open service.
    static constexpr const char* kSourceMediation = "mediation_sdk";
    static constexpr const char* kSourceAppOpen = "appopen_sdk";

    virtual ~Attribution() = default;

    // Starts the service; its callbacks follow on the frame loop.
    virtual void Start(const AttributionConfig& config) {}
    virtual bool IsStarted() const { return false; }
    // Reports one impression's revenue.
    virtual void TrackAdRevenue(const AdRevenueRecord& record) {}
};

} // namespace eng
