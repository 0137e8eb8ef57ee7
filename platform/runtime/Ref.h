#pragma once
// Weak handles to scene objects and components: they resolve to null once the target is destroyed,
// so anything that outlives a frame or a co_await holds a Ref, never a raw pointer.
#include <memory>
#include <type_traits>

#include "platform/runtime/Assert.h"

namespace eng {

// Shared between an object and every Ref to it; `alive` drops to false when the object is destroyed.
struct LifeToken {
    bool alive = true;
};

// Anything a Ref can point at carries one token for its whole life.
class Referenceable {
  public:
    Referenceable() : token_(std::make_shared<LifeToken>()) {}
    Referenceable(const Referenceable&) = delete;
    Referenceable& operator=(const Referenceable&) = delete;
    virtual ~Referenceable() { token_->alive = false; }
    const std::shared_ptr<LifeToken>& Token() const { return token_; }
    bool IsAlive() const { return token_->alive; }

  protected:
    void MarkDead() { token_->alive = false; }

  private:
    std::shared_ptr<LifeToken> token_;
};

template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) token_ = static_cast<const Referenceable*>(p)->Token();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.Get())) {}

    // The target, or null once it has been destroyed.
    T* Get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = Get();
        FACILITY_ASSERT(p, "a member reached through a null or destroyed reference");
        return p;
    }
    T& operator*() const {
        T* p = Get();
        FACILITY_ASSERT(p, "a null or destroyed reference dereferenced");
        return *p;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() {
        ptr_ = nullptr;
        token_.reset();
    }

  private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

} // namespace eng
