#pragma once
// The desktop stand-in for the attribution service. Start checks the app token (12 lowercase letters and
// digits) and, `delay` unscaled seconds later, reports a session ("session" setting), then on success an
// organic attribution and the "deeplink" setting if one is set. Ad-revenue records are appended at once
// to attribution.jsonl. The token appears in its log lines only masked.
#include <optional>
#include <string>

#include "platform/runtime/Clock.h"
#include "platform/services/Attribution.h"
#include "platform/services/JsonLines.h"
#include "platform/services/ServiceSettings.h"
#include "platform/services/ServiceTimers.h"

namespace eng {

class LocalAttribution : public Attribution {
  public:
    // `clock` must outlive it; records go to `recordPath`.
    LocalAttribution(const AttributionSettings& settings, const Clock& clock, std::string recordPath);

    void SetSettings(const AttributionSettings& settings) { settings_ = settings; }
    void Update() { timers_.Update(); }

    // A second Start, or a malformed token, is logged and ignored.
    void Start(const AttributionConfig& config) override;
    bool IsStarted() const override { return config_.has_value(); }
    // Written even before Start, with a warning, so no revenue is lost from the record.
    void TrackAdRevenue(const AdRevenueRecord& record) override;

    const std::optional<AttributionConfig>& Config() const { return config_; }
    const std::string& RecordPath() const { return records_.Path(); }

  private:
    // One of the service's own log lines, passed on if `level` is at or above the configured level.
    void Say(AttributionLogLevel level, const std::string& text) const;

    AttributionSettings settings_;
    ServiceTimers timers_;
    JsonLines records_;
    std::optional<AttributionConfig> config_;
};

} // namespace eng
