#pragma once
// Multicast callbacks without arguments, and one-shot callbacks, held with a weak handle to their owner
// so a callback whose owner is gone is dropped instead of called.
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

namespace eng {

class ActionList {
public:
    // Adds a handler; `owner` also names it for Remove. Handlers of destroyed owners are skipped; a
    // handler with no owner is always called.
    void Add(Component* owner, std::function<void()> fn) {
        entries_.push_back({Ref<Component>(owner), owner, std::move(fn)});
    }
    // Removes every handler added with this owner.
    void Remove(const Component* owner) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.key == owner; }),
                       entries_.end());
    }
    // Calls a snapshot of the handlers, so a handler may remove itself or others while it runs.
    void Invoke() const {
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (!e.key || e.owner) e.fn();
    }
    int Count() const { return static_cast<int>(entries_.size()); }
    bool Empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        Ref<Component> owner;
        const Component* key;
        std::function<void()> fn;
    };
    std::vector<Entry> entries_;
};

// A callback that belongs to a component: calling it after the owner is destroyed does nothing.
template <class... Args> class OwnedCallback {
public:
    OwnedCallback() = default;
    OwnedCallback(Component* owner, std::function<void(Args...)> fn) : owner_(owner), fn_(std::move(fn)), free_(!owner) {}
    // A callback with no owner (a service's own continuation) is always live.
    static OwnedCallback Free(std::function<void(Args...)> fn) { return OwnedCallback(nullptr, std::move(fn)); }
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

}  // namespace eng
