/*
 * Writes analytics events as JSON lines and answers the dependency check later through a timer
 * that Update fires. The collection flag starts from the settings, and SetCollectionEnabled
 * changes it; while it is off, LogEvent only counts the event as dropped.
 */
#include "platform/services/LocalAnalytics.h"

#include <cctype>

#include "platform/runtime/Log.h"

namespace eng {
namespace {

bool IsEventName(std::string_view name) {
    if (name.empty() || name.size() > 40 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    // The unsigned type matters: std::isalnum is undefined for the negative values a plain char
    // can hold.
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

} // namespace

LocalAnalytics::LocalAnalytics(const AnalyticsSettings& settings, const Clock& clock, std::string recordPath)
    : settings_(settings), timers_(clock), records_(std::move(recordPath), "analytics"),
      collecting_(settings.collection) {}

void LocalAnalytics::LogEvent(std::string_view name, const std::vector<AnalyticsParam>& params) {
    if (!collecting_) {
        ++dropped_;
        return;
    }
    if (!IsEventName(name))
        Log::WarningF("analytics: event name \"", name,
                      "\" would be refused: use a letter, then up to 39 letters, digits or underscores");
    nlohmann::ordered_json line = {{"time", timers_.GameTime()}, {"name", name}};
    if (!params.empty()) {
        nlohmann::ordered_json p = nlohmann::ordered_json::object();
        for (auto& param : params) {
            // A repeated parameter keeps its first position in the line but takes the later value.
            if (p.contains(param.name))
                Log::WarningF("analytics: event ", name, " repeats parameter ", param.name);
            if (auto* s = std::get_if<std::string>(&param.value))
                p[param.name] = *s;
            else
                p[param.name] = std::get<double>(param.value);
        }
        line["params"] = std::move(p);
    }
    // An event counts as written only if Append reports success.
    if (records_.Append(line)) ++written_;
}

void LocalAnalytics::CheckAndFixDependenciesAsync(OwnedCallback<DependencyStatus> done) {
    // The delay is fixed now, but the answer is read when the timer fires, so a SetSettings in
    // between changes it.
    timers_.Post(settings_.delay, [this, done] { done(settings_.dependencies); });
}

void LocalAnalytics::SetCollectionEnabled(bool enabled) {
    collecting_ = enabled;
}

} // namespace eng
