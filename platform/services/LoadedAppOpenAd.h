#pragma once
// One loaded app-open ad, as the app-open service hands it over: shown once, then destroyed. Its events
// are delivered on the frame loop; a destroyed ad fires none.
#include <cstdint>
#include <string>

#include "platform/runtime/Event.h"
#include "platform/services/ServiceError.h"

namespace eng {

// What an impression earned: millionths of the currency unit, and the currency code ("USD").
struct AdValue {
    int64_t valueMicros = 0;
    std::string currencyCode;
};

class LoadedAppOpenAd {
  public:
    virtual ~LoadedAppOpenAd() = default;

    Event<const AdValue&> onPaid;
    Event<> onImpressionRecorded;
    Event<> onClicked;
    Event<> onFullScreenOpened;
    Event<> onFullScreenClosed;
    Event<const ServiceError&> onFullScreenFailed;

    // False once shown, destroyed, or expired.
    virtual bool CanShowAd() const = 0;
    // Shows it full screen: onFullScreenOpened ... onFullScreenClosed, or onFullScreenFailed.
    virtual void Show() = 0;
    // Releases it; nothing fires afterwards and it can no longer show.
    virtual void Destroy() = 0;
    // The load's response information as text, for the log.
    virtual std::string ResponseInfo() const = 0;
};

} // namespace eng
