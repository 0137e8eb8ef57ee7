#pragma once
// The analytics service: events by name with optional ordered parameters, a dependency check and a
// collection switch. This base is the do-nothing service installed at boot: events go nowhere and the
// dependency check never answers.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/runtime/Event.h"

namespace eng {

// One event parameter: a name and a string or a number.
struct AnalyticsParam {
    AnalyticsParam(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    AnalyticsParam(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    AnalyticsParam(std::string n, double v) : name(std::move(n)), value(v) {}
    AnalyticsParam(std::string n, int v) : name(std::move(n)), value(static_cast<double>(v)) {}

    std::string name;
    std::variant<std::string, double> value;
};

// The result of the dependency check; only Available means the service can run.
enum class DependencyStatus { Available, UnavailableMissing, UnavailableUpdating, UnavailableOther };

// "Available", "UnavailableMissing", ...: the form the game writes to its log.
inline const char* DependencyStatusName(DependencyStatus s) {
    switch (s) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    return "?";
}

class Analytics {
  public:
    virtual ~Analytics() = default;

    // Records the event `name` with `params` in the order given.
    virtual void LogEvent(std::string_view name, const std::vector<AnalyticsParam>& params) {}
    void LogEvent(std::string_view name) { LogEvent(name, {}); }
    // Checks (and on a phone repairs) what the service needs; `done` gets the status on the frame loop.
    virtual void CheckAndFixDependenciesAsync(OwnedCallback<DependencyStatus> done) {}
    // While disabled, events are dropped.
    virtual void SetCollectionEnabled(bool enabled) {}
};

} // namespace eng
