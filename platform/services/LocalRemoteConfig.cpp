/*
 * Imitates remote configuration in two stages: a fetch reads a JSON file into fetched_, and
 * activation copies that into active_, the map that lookups use. A fetch alone therefore changes
 * no value a caller can read. FetchAsync settles caching and outcome when called but answers
 * through the timers, and info_ says Pending in between. Values are kept as text and parsed at
 * each GetInt64.
 */
#include "platform/services/LocalRemoteConfig.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/runtime/Log.h"

namespace eng {

LocalRemoteConfig::LocalRemoteConfig(const RemoteConfigSettings& settings, const Clock& clock,
                                     std::string valuesPath)
    : settings_(settings), timers_(clock), path_(std::move(valuesPath)) {}

void LocalRemoteConfig::FetchAsync(double cacheExpirationSeconds, OwnedCallback<TaskOutcome> done) {
    ++fetches_;
    // With a last success at 100 and an expiration of 60, a call at 150 is answered from the cache
    // and one at 160 is not. A fetch still pending or failed also rules the cache out.
    bool cached = cacheExpirationSeconds > 0 && everSucceeded_ && info_.status == FetchStatus::Success &&
                  timers_.Now() - info_.fetchTime < cacheExpirationSeconds;
    FetchOutcome outcome = settings_.outcome;
    // Kept so that a cached or cancelled answer can undo the Pending status set next.
    FetchInfo before = info_;
    info_.status = FetchStatus::Pending;
    timers_.Post(settings_.delay, [this, done, cached, outcome, before] {
        if (cached) {
            info_ = before;
            done(TaskOutcome::Completed);
            return;
        }
        switch (outcome) {
        case FetchOutcome::Cancelled:
            info_ = before;
            done(TaskOutcome::Cancelled);
            return;
        case FetchOutcome::Throttled:
            info_.status = FetchStatus::Failure;
            info_.failureReason = FetchFailureReason::Throttled;
            // The throttle length is read when the fetch answers, unlike the outcome, which was
            // fixed at the call.
            info_.throttledEndTime = timers_.Now() + settings_.throttle;
            done(TaskOutcome::Faulted);
            return;
        case FetchOutcome::Failure:
            info_.status = FetchStatus::Failure;
            info_.failureReason = FetchFailureReason::Error;
            done(TaskOutcome::Faulted);
            return;
        case FetchOutcome::Success:
            break;
        }
        // Reading into a local map leaves the earlier fetched_ values in place if the file cannot
        // be used.
        Values values;
        if (!ReadValues(values)) {
            info_.status = FetchStatus::Failure;
            info_.failureReason = FetchFailureReason::Error;
            done(TaskOutcome::Faulted);
            return;
        }
        fetched_ = std::move(values);
        hasFetched_ = true;
        everSucceeded_ = true;
        info_.status = FetchStatus::Success;
        info_.failureReason = FetchFailureReason::None;
        info_.fetchTime = timers_.Now();
        done(TaskOutcome::Completed);
    });
}

bool LocalRemoteConfig::ReadValues(Values& out) const {
    std::error_code ec;
    // A missing file is a success with no values, so activating after it empties active_.
    if (!std::filesystem::exists(path_, ec)) return true;
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        Log::ErrorF("remote config: ", path_, ": cannot read the file");
        return false;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    std::string text = buf.str();
    nlohmann::ordered_json doc;
    try {
        doc = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        size_t line = 1, col = 1;
        for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        Log::ErrorF("remote config: ", path_, ":", line, ":", col, ": not valid JSON (", e.what(), ")");
        return false;
    }
    if (!doc.is_object()) {
        Log::ErrorF("remote config: ", path_, ": expected an object of key: value");
        return false;
    }
    // Numbers and booleans are kept as their JSON text, so 5 is stored as "5". A null, array or
    // nested object costs only its own key.
    for (auto& [key, value] : doc.items()) {
        if (value.is_string())
            out[key] = value.get<std::string>();
        else if (value.is_number() || value.is_boolean())
            out[key] = value.dump();
        else
            Log::ErrorF("remote config: ", path_, ": \"", key,
                        "\": expected a number, string or boolean; key skipped");
    }
    return true;
}

void LocalRemoteConfig::ActivateAsync(OwnedCallback<bool> done) {
    // The comparison must come before the copy, which makes both maps equal. Clearing hasFetched_
    // makes a second activation without a new fetch report false.
    bool changed = hasFetched_ && fetched_ != active_;
    if (hasFetched_) active_ = fetched_;
    hasFetched_ = false;
    timers_.Post(0, [done, changed] { done(changed); });
}

int64_t LocalRemoteConfig::GetInt64(std::string_view key) const {
    auto it = active_.find(key);
    if (it == active_.end()) return 0;
    const std::string& s = it->second;
    int64_t whole = 0;
    // Trying an integer first keeps large values exact. The whole text must be used up: "12.9"
    // fails here but reads as a double and gives 12, while "12abc" fails both ways.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), whole);
    if (ec == std::errc() && end == s.data() + s.size()) return whole;
    double d = 0;
    auto [dend, dec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // Casting a double outside the int64_t range is undefined, so the limit stays just below 2^63,
    // about 9.223e18.
    if (dec == std::errc() && dend == s.data() + s.size() && std::isfinite(d) && std::fabs(d) < 9.2e18)
        return static_cast<int64_t>(d);
    Log::WarningF("remote config: \"", key, "\" is \"", s, "\", not a number; reading 0");
    return 0;
}

} // namespace eng
