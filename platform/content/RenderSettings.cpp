#include "platform/content/RenderSettings.h"

#include "platform/runtime/World.h"

namespace eng {

FACILITY_REGISTER(RenderSettings, Component) {
    d.Field("ambientColor", &RenderSettings::ambientColor);
    d.Field("backgroundColor", &RenderSettings::backgroundColor);
    d.Field("fogMode", &RenderSettings::fogMode);
    d.Field("fogColor", &RenderSettings::fogColor);
    d.Field("fogDensity", &RenderSettings::fogDensity);
    d.Field("fogStart", &RenderSettings::fogStart);
    d.Field("fogEnd", &RenderSettings::fogEnd);
}

const RenderSettings* RenderSettings::Find(World& world) {
    // The loaded scene describes its own look; a kept one is only a fallback (the boot screen).
    const RenderSettings* found = nullptr;
    if (Scene* current = world.CurrentScene())
        world.ForEachObject(*current, [&](SceneObject& o) {
            if (!found && o.ActiveInHierarchy()) found = o.GetComponent<RenderSettings>();
        });
    if (!found)
        world.ForEachObject(world.KeptScene(), [&](SceneObject& o) {
            if (!found && o.ActiveInHierarchy()) found = o.GetComponent<RenderSettings>();
        });
    return found;
}

} // namespace eng
