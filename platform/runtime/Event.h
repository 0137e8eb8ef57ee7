#pragma once
// A multicast event: handlers called with the event's arguments in the order added, each optionally
// owned by a component so a handler whose owner is gone is skipped instead of called.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

namespace eng {

template <class... Args> class Event {
  public:
    using Handler = std::function<void(Args...)>;

    // Subscribes `fn`, owned by `owner` (null: lives until removed). Returns an id for RemoveId.
    uint64_t Add(Component* owner, Handler fn) {
        entries_.push_back({Ref<Component>(owner), owner, owner == nullptr, ++lastId_, std::move(fn)});
        return lastId_;
    }
    uint64_t Add(Handler fn) { return Add(nullptr, std::move(fn)); }
    // Removes every handler added with this owner.
    void Remove(const Component* owner) {
        std::erase_if(entries_, [&](const Entry& e) { return !e.free && e.key == owner; });
    }
    // Removes the handler Add returned `id` for; an unknown id does nothing.
    void RemoveId(uint64_t id) {
        std::erase_if(entries_, [&](const Entry& e) { return e.id == id; });
    }
    // Calls a snapshot of the handlers, so a handler may subscribe or unsubscribe while it runs.
    void Invoke(Args... args) const {
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (e.free || e.owner) e.fn(args...);
    }
    int Count() const { return static_cast<int>(entries_.size()); }
    bool Empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }

  private:
    struct Entry {
        Ref<Component> owner;
        const Component* key;
        bool free;
        uint64_t id;
        Handler fn;
    };
    std::vector<Entry> entries_;
    uint64_t lastId_ = 0;
};

// The game's action lists: events without arguments.
using ActionList = Event<>;

// A callback that belongs to a component: calling it after the owner is destroyed does nothing.
template <class... Args> class OwnedCallback {
  public:
    OwnedCallback() = default;
    OwnedCallback(Component* owner, std::function<void(Args...)> fn)
        : owner_(owner), fn_(std::move(fn)), free_(!owner) {}
    // A callback with no owner (a service's own continuation) is always live.
    static OwnedCallback Free(std::function<void(Args...)> fn) {
        return OwnedCallback(nullptr, std::move(fn));
    }
    explicit operator bool() const { return fn_ && (free_ || owner_); }
    void operator()(Args... args) const {
        if (*this) fn_(args...);
    }
    void Reset() {
        fn_ = nullptr;
        owner_.Reset();
    }

  private:
    Ref<Component> owner_;
    std::function<void(Args...)> fn_;
    bool free_ = true;
};

} // namespace eng
