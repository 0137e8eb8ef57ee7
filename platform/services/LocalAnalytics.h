#pragma once
// The desktop stand-in for the analytics service: each event is appended at once to analytics.jsonl as
// {"time": <game seconds>, "name": "...", "params": {...}} (params in the order given, absent when none),
// unless collection is off. The dependency check answers with the "dependencies" setting.
#include <string>

#include "platform/runtime/Clock.h"
#include "platform/services/Analytics.h"
#include "platform/services/JsonLines.h"
#include "platform/services/ServiceSettings.h"
#include "platform/services/ServiceTimers.h"

namespace eng {

class LocalAnalytics : public Analytics {
  public:
    // `clock` must outlive it; events go to `recordPath`. Collection starts as the "collection" setting says.
    LocalAnalytics(const AnalyticsSettings& settings, const Clock& clock, std::string recordPath);

    void SetSettings(const AnalyticsSettings& settings) { settings_ = settings; }
    void Update() { timers_.Update(); }

    // Writes the event; a name the service would refuse (empty, over 40 characters, not a letter then
    // letters, digits and underscores) is still written, with a warning in the log.
    void LogEvent(std::string_view name, const std::vector<AnalyticsParam>& params) override;
    using Analytics::LogEvent;
    void CheckAndFixDependenciesAsync(OwnedCallback<DependencyStatus> done) override;
    void SetCollectionEnabled(bool enabled) override;

    bool CollectionEnabled() const { return collecting_; }
    // Events written and dropped (collection off) so far.
    int Written() const { return written_; }
    int Dropped() const { return dropped_; }
    const std::string& RecordPath() const { return records_.Path(); }

  private:
    AnalyticsSettings settings_;
    ServiceTimers timers_;
    JsonLines records_;
    bool collecting_;
    int written_ = 0;
    int dropped_ = 0;
};

} // namespace eng
