/*
 * Counts enter and exit calls separately, whichever collider caused them.
 */
#include "bench/peer/TriggerCounter.h"

namespace peer {

FACILITY_REGISTER(TriggerCounter, eng::Component) {}

void TriggerCounter::OnTriggerEnter(eng::Collider&) {
    ++enters_;
}

void TriggerCounter::OnTriggerExit(eng::Collider&) {
    ++exits_;
}

} // namespace peer
