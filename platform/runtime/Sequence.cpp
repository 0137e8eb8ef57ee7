/*
 * Records on a sequence's entry what it is waiting for; nothing here resumes a coroutine. The
 * promise's entry, and the entry's owner, must be set before the body reaches its first wait,
 * since both are followed to find the world's clock.
 */
#include "platform/runtime/Sequence.h"

#include <exception>

#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace eng {

void Sequence::promise_type::unhandled_exception() {
    try {
        // Rethrowing the exception in flight lets its type be matched; it goes no further than the
        // log.
        throw;
    } catch (const std::exception& e) {
        Log::ErrorF("sequence ended by an exception: ", e.what());
    } catch (...) {
        Log::Error("sequence ended by an unknown exception");
    }
}

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

namespace {
SequenceEntry& EntryOf(Sequence::Handle h) {
    return *h.promise().entry;
}
const Clock& ClockOf(Sequence::Handle h) {
    return EntryOf(h).owner->GetWorld().Time();
}
} // namespace

void NextFrame::await_suspend(Sequence::Handle h) {
    auto& e = EntryOf(h);
    e.wait = WaitKind::Frame;
    e.readyFrame = ClockOf(h).frame + 1;
}

void WaitSeconds::await_suspend(Sequence::Handle h) {
    auto& e = EntryOf(h);
    e.wait = WaitKind::GameTime;
    e.readyFrame = ClockOf(h).frame + 1;
    // At game time 10, a wait of 0.5 wakes at 10.5; readyFrame still holds a zero wait until the
    // next frame.
    e.wakeAt = ClockOf(h).time + seconds;
}

void WaitRealSeconds::await_suspend(Sequence::Handle h) {
    auto& e = EntryOf(h);
    e.wait = WaitKind::RealTime;
    e.readyFrame = ClockOf(h).frame + 1;
    e.wakeAt = ClockOf(h).unscaledTime + seconds;
}

void Until::await_suspend(Sequence::Handle h) {
    auto& e = EntryOf(h);
    e.wait = WaitKind::Until;
    e.readyFrame = ClockOf(h).frame + 1;
    e.until = std::move(condition);
}

} // namespace eng
