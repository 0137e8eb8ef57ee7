#pragma once
// Fades and fills over game time, as a HUD, a loading bar or a fade to black use
// them. Each tween belongs to the element's object (it dies with it) and starts from the value
// the element has when the tween begins; a tween whose element was removed does nothing.
#include "platform/runtime/Tween.h"

namespace eng {

class Image;
class Text;
class UiGroup;

// Tweens the image's colour alpha to `alpha` over `duration` seconds.
TweenHandle TweenFade(Image& image, float alpha, float duration);
// Tweens the label's colour alpha.
TweenHandle TweenFade(Text& text, float alpha, float duration);
// Tweens the group's alpha (interactable is left alone).
TweenHandle TweenFade(UiGroup& group, float alpha, float duration);
// Tweens the image's fill amount to `fill` (0-1) over `duration` seconds.
TweenHandle TweenFill(Image& image, float fill, float duration);

} // namespace eng
