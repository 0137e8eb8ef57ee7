/*
 * Each activation starts a coroutine that waits once, then flips the flag and counts the flip
 * after every period.
 */
#include "bench/peer/Ticker.h"

namespace peer {

FACILITY_REGISTER(Ticker, eng::Component) {
    d.Field("firstWait", &Ticker::firstWait);
    d.Field("period", &Ticker::period);
}

void Ticker::OnActivate() {
    StartSequence(Run());
}

eng::Sequence Ticker::Run() {
    co_await eng::WaitSeconds(firstWait);
    for (;;) {
        co_await eng::WaitSeconds(period);
        flag_ = !flag_;
        ++toggles_;
    }
}

} // namespace peer
