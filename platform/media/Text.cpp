/*
 * Registers the label's fields with the content system and checks the font size on creation.
 */
#include "platform/media/Text.h"

#include "platform/runtime/Log.h"

namespace eng {

FACILITY_REGISTER(Text, Component) {
    d.Field("text", &Text::text);
    d.Field("font", &Text::font);
    d.Field("fontSize", &Text::fontSize);
    d.Field("color", &Text::color);
    d.Field("alignment", &Text::alignment);
    d.Field("wrap", &Text::wrap);
    d.Field("raycastTarget", &Text::raycastTarget);
}

void Text::OnCreate() {
    // Zero and negative sizes are reported but left unchanged.
    if (fontSize <= 0) Log::WarningF("Text ", Object().Path(), ": fontSize ", fontSize, " draws nothing");
}

} // namespace eng
