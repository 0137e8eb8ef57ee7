#pragma once
// The remote-configuration service: fetches values from a server, activates them, and answers them by
// key. This base is the do-nothing service installed at boot: a fetch never answers, every value is 0.
#include <cstdint>
#include <string_view>

#include "platform/runtime/Event.h"

namespace eng {

// How an asynchronous task ended.
enum class TaskOutcome { Completed, Cancelled, Faulted };
enum class FetchStatus { Pending, Failure, Success };
enum class FetchFailureReason { None, Throttled, Error };

// What the service knows of its last fetch. Times are unscaled seconds of the frame loop.
struct FetchInfo {
    FetchStatus status = FetchStatus::Pending;
    FetchFailureReason failureReason = FetchFailureReason::None;
    double throttledEndTime = 0; // when a throttled service accepts fetches again
    double fetchTime = 0;        // when the last successful fetch answered
};

class RemoteConfig {
  public:
    virtual ~RemoteConfig() = default;

    // Fetches the values unless the last successful fetch is younger than `cacheExpirationSeconds`
    // (0: always ask the server); `done` follows on the frame loop.
    virtual void FetchAsync(double cacheExpirationSeconds, OwnedCallback<TaskOutcome> done) {}
    virtual FetchInfo Info() const { return {}; }
    // Makes the fetched values the active ones; `done` gets whether anything changed.
    virtual void ActivateAsync(OwnedCallback<bool> done) {}
    // The active value of `key` as a 64-bit integer; 0 when there is none.
    virtual int64_t GetInt64(std::string_view key) const { return 0; }
    // Whether `key` has an active value from the server (GetInt64 answers 0 for one that has none).
    virtual bool HasValue(std::string_view key) const { return false; }
};

} // namespace eng
