#pragma once
// Starts the attribution service when the app starts, with the app token from the settings, and writes
// the service's six callbacks to the debug log.
#include <string>

#include "platform/content/Declaration.h"
#include "platform/services/AttributionTypes.h"

class AttributionManager : public eng::Component {
    FACILITY_DECLARE(AttributionManager)
  public:
    // 12 lowercase letters and digits; taken from the settings when the content leaves it empty.
    std::string appToken;

    void AttributionChangedCallback(const eng::AttributionData& data);
    void EventSuccessCallback(const eng::EventSuccessData& data);
    void EventFailureCallback(const eng::EventFailureData& data);
    void SessionSuccessCallback(const eng::SessionSuccessData& data);
    void SessionFailureCallback(const eng::SessionFailureData& data);
    void DeferredDeeplinkCallback(const eng::OptionalText& deeplink);

    void OnCreate() override;
    void OnFirstActivate() override;
    void OnDestroy() override;

  private:
    static AttributionManager* ins_; // the first one; a later copy does nothing
};
