/*
 * Plays an attribution service locally: one accepted start schedules a single delayed answer,
 * while revenue records go to a JSON-lines file at once. Start keeps a copy of the config, whose
 * callbacks serve the later answer and whose log level and delegate serve Say. The answer runs
 * from the timers, so Update has to be called for it to arrive. Revenue tracking does not depend
 * on Start.
 */
#include "platform/services/LocalAttribution.h"

#include <cctype>
#include <cstdio>

#include "platform/runtime/Log.h"
#include "platform/services/MaskSecret.h"

namespace eng {
namespace {

// The characters are read as unsigned char because isalnum is undefined for negative values.
// "abc123def456" passes; "Abc123def456" has the right length but fails at its capital.
bool IsAppToken(const std::string& token) {
    if (token.size() != 12) return false;
    for (unsigned char c : token)
        if (!std::isalnum(c) || std::isupper(c)) return false;
    return true;
}

std::string Stamp(double seconds) {
    // Three decimals are kept, so 1.5 becomes "1.500"; snprintf cuts longer text to fit the buffer
    // instead of overrunning it.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", seconds);
    return buf;
}

} // namespace

LocalAttribution::LocalAttribution(const AttributionSettings& settings, const Clock& clock,
                                   std::string recordPath)
    : settings_(settings), timers_(clock), records_(std::move(recordPath), "attribution") {}

void LocalAttribution::Say(AttributionLogLevel level, const std::string& text) const {
    // Without a config, Info is the threshold and the line goes to the engine log.
    AttributionLogLevel threshold = config_ ? config_->logLevel : AttributionLogLevel::Info;
    if (threshold == AttributionLogLevel::Suppress || level < threshold) return;
    if (config_ && config_->logDelegate)
        config_->logDelegate(text);
    else
        Log::Info("attribution: " + text);
}

void LocalAttribution::Start(const AttributionConfig& config) {
    if (config_) {
        Log::Warning("attribution: Start called again; the service is already started");
        return;
    }
    if (!IsAppToken(config.appToken)) {
        Log::ErrorF("attribution: app token ", MaskSecret(config.appToken),
                    " is not 12 lowercase letters and digits; the service does not start");
        return;
    }
    config_ = config;
    bool sandbox = config.environment == AttributionEnvironment::Sandbox;
    Say(AttributionLogLevel::Info, "starting with app token " + MaskSecret(config.appToken) + " in the " +
                                       (sandbox ? "sandbox" : "production") + " environment, callbacks to " +
                                       config.receiverName);
    // Both values are copied now, so a SetSettings during the delay does not change the answer to
    // this start.
    bool succeeds = settings_.sessionSucceeds;
    std::string deeplink = settings_.deeplink;
    timers_.Post(settings_.delay, [this, succeeds, deeplink] {
        // config_ is filled before this is posted and is not cleared afterwards, so it holds a
        // value here.
        const AttributionConfig& c = *config_;
        std::string now = Stamp(timers_.Now());
        if (!succeeds) {
            Say(AttributionLogLevel::Error, "session tracking failed (settings)");
            c.onSessionFailure(
                SessionFailureData{"Session failed (local stand-in)", now, "local-adid", "{}", true});
            return;
        }
        Say(AttributionLogLevel::Verbose, "session tracked");
        c.onSessionSuccess(SessionSuccessData{"Session tracked (local stand-in)", now, "local-adid", "{}"});
        AttributionData organic;
        organic.trackerName = "Organic";
        organic.trackerToken = "local0";
        organic.network = "Organic";
        organic.adid = "local-adid";
        c.onAttributionChanged(organic);
        if (!deeplink.empty()) c.onDeferredDeeplink(OptionalText(deeplink));
    });
}

void LocalAttribution::TrackAdRevenue(const AdRevenueRecord& record) {
    // This warns but does not return: the record below is written either way.
    if (!config_) Log::Warning("attribution: ad revenue tracked before Start");
    nlohmann::ordered_json line = {{"time", timers_.GameTime()},   {"source", record.source},
                                   {"revenue", record.revenue},    {"currency", record.currency},
                                   {"network", record.network},    {"unit", record.unit},
                                   {"placement", record.placement}};
    records_.Append(line);
    Say(AttributionLogLevel::Verbose, "ad revenue tracked from " + record.source);
}

} // namespace eng
