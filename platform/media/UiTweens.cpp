/*
 * Builds every UI tween from one pattern: a getter and a setter for a single float field go to
 * TweenOf, which wraps them in closures for TweenFloat and returns its handle.
 */
#include "platform/media/UiTweens.h"

#include <algorithm>

#include "platform/media/Image.h"
#include "platform/media/Text.h"
#include "platform/media/UiGroup.h"
#include "platform/runtime/SceneObject.h"

namespace eng {

namespace {
// A component can be removed while its object lives on; hold it weakly.
template <class C, class Get, class Set>
TweenHandle TweenOf(C& c, Get get, Set set, float to, float duration) {
    Ref<C> ref(&c);
    // Both closures check the weak reference on every call: once the component is gone, the read
    // gives 0 and the write is dropped, while the tween itself hangs on the object.
    return TweenFloat(
        c.Object(), [ref, get] { return ref ? get(*ref) : 0.0f; },
        [ref, set](float v) {
            if (ref) set(*ref, v);
        },
        to, duration);
}
} // namespace

TweenHandle TweenFade(Image& image, float alpha, float duration) {
    return TweenOf(
        image, [](Image& i) { return i.color.a; }, [](Image& i, float v) { i.color.a = v; }, alpha, duration);
}

TweenHandle TweenFade(Text& text, float alpha, float duration) {
    return TweenOf(
        text, [](Text& t) { return t.color.a; }, [](Text& t, float v) { t.color.a = v; }, alpha, duration);
}

TweenHandle TweenFade(UiGroup& group, float alpha, float duration) {
    return TweenOf(
        group, [](UiGroup& g) { return g.alpha; }, [](UiGroup& g, float v) { g.alpha = v; }, alpha, duration);
}

// The target is clamped, so 1.5 fills to 1; the fades pass their alpha on unclamped.
TweenHandle TweenFill(Image& image, float fill, float duration) {
    return TweenOf(
        image, [](Image& i) { return i.fillAmount; }, [](Image& i, float v) { i.fillAmount = v; },
        std::clamp(fill, 0.0f, 1.0f), duration);
}

} // namespace eng
