/*
 * Runs timed value changes on scene objects. The free functions wrap a getter and a setter and
 * pass them to Tweens::To, which ends in Add storing a shared Tween; the caller gets a handle with
 * a weak pointer to it. World::Tick hands the frame's game time to Step, which waits out the
 * delay, reads the start value, applies eased progress and at the end runs the completion action.
 * Stopping a tween only sets its done flag, and the sweep that closes Step removes the entry.
 */
#include "platform/runtime/Tween.h"

#include <algorithm>

#include "platform/runtime/SceneObject.h"
#include "platform/runtime/World.h"

namespace eng {

float ApplyEase(Ease ease, float t) {
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::InOutQuad:
        // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
        return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::OutQuad:
    default:
        return 1 - (1 - t) * (1 - t);
    }
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (auto t = tween_.lock()) t->delay = seconds;
    return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto t = tween_.lock()) t->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (auto t = tween_.lock()) t->onComplete = std::move(fn);
    return *this;
}

void TweenHandle::Rewind() {
    auto t = tween_.lock();
    if (!t || t->done) return;
    // Until begin has run, a channel's from is a default T, so applying 0 would write that instead
    // of the real start value.
    if (t->begun && t->target) t->apply(0);
    t->done = true;
}

void TweenHandle::Kill() {
    if (auto t = tween_.lock()) t->done = true;
}

bool TweenHandle::IsActive() const {
    auto t = tween_.lock();
    return t && !t->done && t->target;
}

TweenHandle Tweens::Add(SceneObject& target, float duration, std::function<void()> begin,
                        std::function<void(float)> apply) {
    auto t = std::make_shared<Tween>();
    t->target = Ref<SceneObject>(&target);
    t->duration = duration;
    t->begin = std::move(begin);
    t->apply = std::move(apply);
    tweens_.push_back(t);
    return TweenHandle(t);
}

void Tweens::Step(float dt) {
    // Completion actions may start new tweens; those begin stepping next frame.
    for (size_t i = 0, n = tweens_.size(); i < n; ++i) {
        // Holds its own shared pointer, since a callback may add a tween and reallocate the
        // vector.
        auto t = tweens_[i];
        if (t->done) continue;
        if (!t->target) {
            t->done = true;
            continue;
        }
        t->elapsed += dt;
        if (t->elapsed < t->delay - 1e-5f) continue;
        if (!t->begun) {
            t->begun = true;
            t->begin();
        }
        // Frame times summed in float fall a hair short of round durations; a microsecond counts as done.
        float run = t->elapsed - t->delay;
        // With delay 1, duration 2 and elapsed 1.5, k is 0.25, which OutQuad turns into 0.4375. A
        // zero duration takes the first branch, so it is not divided by.
        float k = run >= t->duration - 1e-5f ? 1.0f : run / t->duration;
        t->apply(ApplyEase(t->ease, k));
        if (k >= 1.0f) {
            t->done = true;
            if (t->onComplete) {
                // Taken out of the tween first, so an action that calls OnComplete on its own
                // handle cannot replace the function while it runs.
                auto fn = std::move(t->onComplete);
                fn();
            }
        }
    }
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t->done; }),
                  tweens_.end());
}

void Tweens::RewindAll(const SceneObject& target) {
    for (auto& t : tweens_)
        if (!t->done && t->target.Get() == &target) TweenHandle(t).Rewind();
}

void Tweens::KillAll(const SceneObject& target) {
    for (auto& t : tweens_)
        if (t->target.Get() == &target) t->done = true;
}

namespace {
Tweens& TweensOf(SceneObject& o) {
    return o.GetWorld().GetTweens();
}
} // namespace

TweenHandle TweenMove(Transform& t, const vec3& to, float duration) {
    Transform* p = &t;
    return TweensOf(t.Object())
        .To<vec3>(
            t.Object(), [p] { return p->Position(); }, [p](const vec3& v) { p->SetPosition(v); }, to,
            duration);
}

TweenHandle TweenLocalMove(Transform& t, const vec3& to, float duration) {
    Transform* p = &t;
    return TweensOf(t.Object())
        .To<vec3>(
            t.Object(), [p] { return p->LocalPosition(); }, [p](const vec3& v) { p->SetLocalPosition(v); },
            to, duration);
}

TweenHandle TweenLocalMoveAxis(Transform& t, int axis, float to, float duration) {
    Transform* p = &t;
    // An axis out of range lands on the nearest one: -1 becomes 0 and 5 becomes 2.
    axis = std::clamp(axis, 0, 2);
    return TweensOf(t.Object())
        .To<float>(
            t.Object(), [p, axis] { return p->LocalPosition()[axis]; },
            [p, axis](const float& v) {
                vec3 lp = p->LocalPosition();
                lp[axis] = v;
                p->SetLocalPosition(lp);
            },
            to, duration);
}

TweenHandle TweenRotate(Transform& t, const quat& to, float duration) {
    Transform* p = &t;
    return TweensOf(t.Object())
        .To<quat>(
            t.Object(), [p] { return p->Rotation(); }, [p](const quat& q) { p->SetRotation(q); }, to,
            duration);
}

TweenHandle TweenLocalRotate(Transform& t, const quat& to, float duration) {
    Transform* p = &t;
    return TweensOf(t.Object())
        .To<quat>(
            t.Object(), [p] { return p->LocalRotation(); }, [p](const quat& q) { p->SetLocalRotation(q); },
            to, duration);
}

TweenHandle TweenFloat(SceneObject& target, std::function<float()> get, std::function<void(float)> set,
                       float to, float duration) {
    return TweensOf(target).To<float>(
        target, std::move(get), [s = std::move(set)](const float& v) { s(v); }, to, duration);
}

} // namespace eng
