#include "platform/media/Button.h"

namespace eng {

FACILITY_REGISTER(Button, UiControl) {
    d.Field("onClick", &Button::onClick);
    d.Field("pressedTint", &Button::pressedTint);
    d.Field("disabledTint", &Button::disabledTint);
}

void Button::PointerUp(const UiPointer&, bool over) {
    if (over) Click();
}

void Button::Click() {
    ++clicks_;
    // The bound operation may deactivate or destroy this button; the handlers still run, as the
    // click was already made.
    Ref<Button> self(this);
    onClick.Invoke();
    if (self) clicked.Invoke();
}

} // namespace eng
