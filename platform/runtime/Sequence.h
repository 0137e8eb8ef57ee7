#pragma once
// Timed sequences: C++20 coroutines owned by a component. A sequence reads like a screenplay:
//   do(); co_await WaitSeconds(0.5f); do();
// The vocabulary of waits is fixed: next frame, seconds of game (scaled) time, seconds of real time,
// and until a condition holds. Every wait resumes no earlier than the next frame.
#include <coroutine>
#include <cstdint>
#include <functional>

namespace eng {

class Component;
struct SequenceEntry;

class Sequence {
  public:
    struct promise_type {
        SequenceEntry* entry = nullptr;
        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept;
    Sequence(const Sequence&) = delete;
    ~Sequence();
    // Hands the coroutine over to the scheduler.
    Handle Release() {
        auto h = handle_;
        handle_ = {};
        return h;
    }

  private:
    Handle handle_;
};

// Names one started sequence; stopping a stale or empty handle does nothing.
struct SequenceHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

enum class WaitKind { None, Frame, GameTime, RealTime, Until };

struct SequenceEntry {
    uint64_t id = 0;
    Component* owner = nullptr;
    Sequence::Handle coroutine;
    WaitKind wait = WaitKind::None;
    double wakeAt = 0;
    uint64_t readyFrame = 0;
    std::function<bool()> until;
    bool running = false;
    bool cancelled = false;
    bool finished = false;
};

// Shared base of the awaiters: records the wait on the sequence's entry.
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

// Resumes in the next frame.
struct NextFrame : WaitBase {
    void await_suspend(Sequence::Handle h);
};

// Resumes once `seconds` of game time have passed (time scale 0 holds it).
struct WaitSeconds : WaitBase {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    void await_suspend(Sequence::Handle h);
};

// Resumes once `seconds` of unscaled time have passed.
struct WaitRealSeconds : WaitBase {
    explicit WaitRealSeconds(float s) : seconds(s) {}
    float seconds;
    void await_suspend(Sequence::Handle h);
};

// Resumes in the first frame where `condition` holds; does not suspend if it holds already.
struct Until {
    explicit Until(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

} // namespace eng
