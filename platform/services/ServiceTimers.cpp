#include "platform/services/ServiceTimers.h"

#include <algorithm>

namespace eng {
namespace {
// The frame clock sums float steps, so a due time can land a hair after the frame meant to reach it.
constexpr double kEpsilon = 1e-6;
} // namespace

uint64_t ServiceTimers::Post(double delaySeconds, std::function<void()> fn) {
    pending_.push_back({++lastId_, Now() + std::max(0.0, delaySeconds), std::move(fn)});
    return lastId_;
}

void ServiceTimers::Cancel(uint64_t id) {
    std::erase_if(pending_, [&](const Pending& p) { return p.id == id; });
}

bool ServiceTimers::IsPending(uint64_t id) const {
    return std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.id == id; });
}

double ServiceTimers::SecondsLeft(uint64_t id) const {
    for (auto& p : pending_)
        if (p.id == id) return std::max(0.0, p.due - Now());
    return 0;
}

void ServiceTimers::Update() {
    const uint64_t postedBefore = lastId_;
    // One at a time, because a call may cancel another that is due in this same update.
    for (;;) {
        auto next = pending_.end();
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->id > postedBefore || it->due > Now() + kEpsilon) continue;
            if (next == pending_.end() || it->due < next->due || (it->due == next->due && it->id < next->id))
                next = it;
        }
        if (next == pending_.end()) return;
        auto fn = std::move(next->fn);
        pending_.erase(next);
        fn();
    }
}

} // namespace eng
