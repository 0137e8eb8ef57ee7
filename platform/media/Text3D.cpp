/*
 * Registers the label's fields and keeps it in the render list's Labels set between activation and
 * deactivation.
 */
#include "platform/media/Text3D.h"

#include "platform/content/RenderList.h"
#include "platform/runtime/Log.h"

namespace eng {

FACILITY_REGISTER(Text3D, Component) {
    d.Field("text", &Text3D::text);
    d.Field("font", &Text3D::font);
    d.Field("fontSize", &Text3D::fontSize);
    d.Field("color", &Text3D::color);
    d.Field("alignment", &Text3D::alignment);
}

void Text3D::OnCreate() {
    // Only a warning: creation goes on and the size stays as set, zero included.
    if (fontSize <= 0) Log::WarningF("Text3D ", Object().Path(), ": fontSize ", fontSize, " draws nothing");
}

void Text3D::OnActivate() {
    RenderList::Join(*this, RenderList::Labels);
}

void Text3D::OnDeactivate() {
    RenderList::Leave(*this, RenderList::Labels);
}

} // namespace eng
