/*
 * Computes the canvas scale and keeps the canvas listed with its world's UI system while active;
 * ui_ tells whether it is listed, and so whether there is anything to remove.
 */
#include "platform/media/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/media/UiSystem.h"
#include "platform/runtime/Log.h"

namespace eng {

FACILITY_REGISTER(Canvas, Component) {
    d.Field("sortOrder", &Canvas::sortOrder);
    d.Field("overrideSorting", &Canvas::overrideSorting);
    d.Field("referenceResolution", &Canvas::referenceResolution);
    d.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

float Canvas::ScaleFactor(const vec2& screen) const {
    // Guards the divisions and logarithms below, which need positive sizes.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending in log space keeps a 2x wider and 2x narrower screen symmetric.
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    // For a 1920x1080 reference on a 3840x1080 screen, logW is 1 and logH is 0; a match of 0.5
    // gives 2^0.5, about 1.41.
    return std::exp2(logW + (logH - logW) * match);
}

Canvas::~Canvas() {
    // Covers a canvas destroyed while still listed, which would leave the UI system a dangling
    // entry.
    if (ui_) ui_->RemoveCanvas(*this);
}

void Canvas::OnActivate() {
    if (!ui_)
        if (UiSystem* ui = UiSystem::Of(GetWorld())) ui->AddCanvas(*this);
}

void Canvas::OnDeactivate() {
    if (ui_) ui_->RemoveCanvas(*this);
}

void Canvas::OnCreate() {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0)
        Log::WarningF("Canvas ", Object().Path(), ": referenceResolution (", referenceResolution.x, ", ",
                      referenceResolution.y, ") must be positive; the canvas is drawn unscaled");
    if (matchWidthOrHeight < 0 || matchWidthOrHeight > 1)
        Log::WarningF("Canvas ", Object().Path(), ": matchWidthOrHeight ", matchWidthOrHeight,
                      " is outside 0-1 and is clamped");
}

} // namespace eng
