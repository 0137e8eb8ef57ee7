#pragma once
// The pending answers of one service stand-in, due at a number of unscaled seconds from when they were
// posted, so ads and fetches run on while the game is paused at time scale 0. Update delivers them on
// the frame loop; nothing posted is ever called inside the call that posted it.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/runtime/Clock.h"

namespace eng {

class ServiceTimers {
  public:
    // Reads the time from `clock` (a world's clock), which must outlive the timers.
    explicit ServiceTimers(const Clock& clock) : clock_(clock) {}

    // Calls `fn` at the first Update at least `delaySeconds` of unscaled time from now (0: the next one).
    // Returns an id for Cancel and SecondsLeft.
    uint64_t Post(double delaySeconds, std::function<void()> fn);
    // Drops a pending call; an unknown or finished id does nothing.
    void Cancel(uint64_t id);
    bool IsPending(uint64_t id) const;
    // Unscaled seconds until `id` is due; 0 if it is due now or not pending.
    double SecondsLeft(uint64_t id) const;
    // Runs the calls that are due and were posted before this Update began: earliest due first, then in
    // the order posted. Calls posted while it runs wait for the next Update.
    void Update();
    int Count() const { return static_cast<int>(pending_.size()); }
    void Clear() { pending_.clear(); }
    // Unscaled seconds of the frame loop.
    double Now() const { return clock_.unscaledTime; }
    // Game seconds (scaled), for records.
    double GameTime() const { return clock_.time; }

  private:
    struct Pending {
        uint64_t id;
        double due;
        std::function<void()> fn;
    };
    const Clock& clock_;
    std::vector<Pending> pending_;
    uint64_t lastId_ = 0;
};

} // namespace eng
