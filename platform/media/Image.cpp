/*
 * Registers the image's fields with the content system and turns raw fill settings into ones that
 * can be drawn. Fields stay as written: Fill() and Origin() correct them on every read, so values
 * assigned directly after creation are covered too, while OnCreate() only warns.
 */
#include "platform/media/Image.h"

#include <algorithm>

#include "platform/runtime/Log.h"

namespace eng {

FACILITY_REGISTER(Image, Component) {
    d.Field("sprite", &Image::sprite);
    d.Field("color", &Image::color);
    d.Field("fillAmount", &Image::fillAmount);
    d.Field("fillMethod", &Image::fillMethod);
    d.Field("fillOrigin", &Image::fillOrigin);
    d.Field("clockwise", &Image::clockwise);
    d.Field("raycastTarget", &Image::raycastTarget);
}

float Image::Fill() const {
    return std::clamp(fillAmount, 0.0f, 1.0f);
}

void Image::SetFill(float amount) {
    fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

int Image::Origin() const {
    int origins = fillMethod == FillMethod::Radial ? 4 : 2;
    // Horizontal with origin 3 gives 0, since only 0 and 1 exist there; Radial keeps 3.
    return fillOrigin >= 0 && fillOrigin < origins ? fillOrigin : 0;
}

void Image::OnCreate() {
    if (fillAmount < 0 || fillAmount > 1)
        Log::WarningF("Image ", Object().Path(), ": fillAmount ", fillAmount,
                      " is outside 0-1 and is drawn clamped");
    int origins = fillMethod == FillMethod::Radial ? 4 : 2;
    if (fillOrigin < 0 || fillOrigin >= origins)
        Log::WarningF("Image ", Object().Path(), ": fillOrigin ", fillOrigin, " is not one of 0-",
                      origins - 1, " for this fill method; 0 is used");
}

} // namespace eng
