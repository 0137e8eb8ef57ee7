#pragma once
// The records the attribution service takes and hands back: its start-up configuration, an ad-revenue
// record, and the data of its six callbacks. A field the service did not send is empty (nullopt).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/Event.h"

namespace eng {

enum class AttributionEnvironment { Sandbox, Production };
// The service's own log lines at this level and above are passed on; Suppress passes none.
enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

using OptionalText = std::optional<std::string>;

struct AttributionData {
    OptionalText trackerName, trackerToken, network, campaign, adgroup, creative, clickLabel, adid;
};

struct EventSuccessData {
    OptionalText message, timestamp, adid, eventToken, callbackId, jsonResponse;
};

struct EventFailureData {
    OptionalText message, timestamp, adid, eventToken, callbackId, jsonResponse;
    bool willRetry = false;
};

struct SessionSuccessData {
    OptionalText message, timestamp, adid, jsonResponse;
};

struct SessionFailureData {
    OptionalText message, timestamp, adid, jsonResponse;
    bool willRetry = false;
};

// One impression's revenue, as handed to the service.
struct AdRevenueRecord {
    std::string source; // which ad SDK earned it (Attribution::kSourceMediation, ...)
    double revenue = 0;
    std::string currency; // "USD"
    std::string network;
    std::string unit;
    std::string placement;
};

struct AttributionConfig {
    std::string appToken; // a setting, never a literal in code
    AttributionEnvironment environment = AttributionEnvironment::Production;
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    // Receives the service's own log lines; empty: they go to the debug log.
    std::function<void(std::string_view)> logDelegate;
    // The scene object the callbacks are delivered through (the service's default name).
    std::string receiverName = "AttributionReceiver";
    OwnedCallback<const AttributionData&> onAttributionChanged;
    OwnedCallback<const EventSuccessData&> onEventSuccess;
    OwnedCallback<const EventFailureData&> onEventFailure;
    OwnedCallback<const SessionSuccessData&> onSessionSuccess;
    OwnedCallback<const SessionFailureData&> onSessionFailure;
    // The deferred deep link, or none.
    OwnedCallback<const OptionalText&> onDeferredDeeplink;
};

} // namespace eng
