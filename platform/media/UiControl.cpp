#include "platform/media/UiControl.h"

#include "platform/media/Canvas.h"
#include "platform/runtime/Log.h"

namespace eng {

FACILITY_REGISTER(UiControl, Component) {
    d.Field("interactable", &UiControl::interactable);
}

UiControl::~UiControl() = default;

void UiControl::OnFirstActivate() {
    // Outside every canvas a control is never drawn nor reached; say so instead of ignoring clicks.
    if (!Object().GetComponentInParent<Canvas>())
        Log::WarningF(TypeName(), " ", Object().Path(), " is under no Canvas: it cannot be seen or pressed");
}

void UiControl::OnDeactivate() {
    hovered_ = false;
    if (held_) {
        held_ = false;
        PointerCancel();
    }
}

} // namespace eng
