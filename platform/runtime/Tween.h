#pragma once
// Tweens on game time: a value goes from where it is when the tween starts (after its delay) to a
// target over a duration, eased, then the completion action runs once. A tween belongs to its target
// object and is dropped silently when that object is destroyed. Stopping sequences leaves tweens be.
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/Math.h"
#include "platform/runtime/Ref.h"

namespace eng {

class SceneObject;
class Transform;

enum class Ease { OutQuad, Linear, InQuad, InOutQuad };
float ApplyEase(Ease ease, float t);

struct Tween {
    Ref<SceneObject> target;
    float duration = 0;
    float delay = 0;
    float elapsed = 0;
    Ease ease = Ease::OutQuad;
    bool begun = false;
    bool done = false;
    std::function<void()> begin;      // captures the start values
    std::function<void(float)> apply; // eased progress 0..1
    std::function<void()> onComplete;
};

// Refers to one tween; every call on a finished or dropped tween does nothing.
class TweenHandle {
  public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<Tween> t) : tween_(std::move(t)) {}
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetEase(Ease ease);
    TweenHandle& OnComplete(std::function<void()> fn);
    // Jumps the target back to its start values and discards the tween: it never completes.
    void Rewind();
    // Discards the tween where it stands, without completing.
    void Kill();
    bool IsActive() const;

  private:
    std::weak_ptr<Tween> tween_;
};

class Tweens {
  public:
    // A tween of anything: `get` reads the current value when the tween begins, `set` writes it.
    template <class T>
    TweenHandle To(SceneObject& target, std::function<T()> get, std::function<void(const T&)> set, T to,
                   float duration) {
        struct Channel {
            std::function<T()> get;
            std::function<void(const T&)> set;
            T from{}, to{};
        };
        auto ch = std::make_shared<Channel>(Channel{std::move(get), std::move(set), T{}, to});
        return Add(
            target, duration, [ch] { ch->from = ch->get(); },
            [ch](float k) { ch->set(Lerp(ch->from, ch->to, k)); });
    }
    TweenHandle Add(SceneObject& target, float duration, std::function<void()> begin,
                    std::function<void(float)> apply);
    // Advances every tween by `dt` seconds of game time.
    void Step(float dt);
    void RewindAll(const SceneObject& target);
    void KillAll(const SceneObject& target);
    int Count() const { return static_cast<int>(tweens_.size()); }
    void Clear() { tweens_.clear(); }

    static float Lerp(float a, float b, float k) { return a + (b - a) * k; }
    static vec3 Lerp(const vec3& a, const vec3& b, float k) { return a + (b - a) * k; }
    static vec4 Lerp(const vec4& a, const vec4& b, float k) { return a + (b - a) * k; }
    static quat Lerp(const quat& a, const quat& b, float k) { return glm::slerp(a, b, k); }

  private:
    std::vector<std::shared_ptr<Tween>> tweens_;
};

// The tweens the game uses, on the world of the target.
TweenHandle TweenMove(Transform& t, const vec3& to, float duration);
TweenHandle TweenLocalMove(Transform& t, const vec3& to, float duration);
// Moves one local axis (0 x, 1 y, 2 z), leaving the others free to change meanwhile.
TweenHandle TweenLocalMoveAxis(Transform& t, int axis, float to, float duration);
TweenHandle TweenRotate(Transform& t, const quat& to, float duration);
TweenHandle TweenLocalRotate(Transform& t, const quat& to, float duration);
TweenHandle TweenFloat(SceneObject& target, std::function<float()> get, std::function<void(float)> set,
                       float to, float duration);

} // namespace eng
