#include "platform/content/RenderSettings.h"

#include "platform/content/RenderList.h"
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

void RenderSettings::OnActivate() {
    RenderList::Join(*this, RenderList::Settings);
}

void RenderSettings::OnDeactivate() {
    RenderList::Leave(*this, RenderList::Settings);
}

const RenderSettings* RenderSettings::Find(World& world) {
    // The loaded scene describes its own look; a kept one is only a fallback (the boot screen).
    if (RenderList* list = RenderList::Of(world)) {
        // The first in walk order of those active in a scene; one per scene is the rule, so a walk
        // place is rarely worked out.
        auto first = [&](Scene* scene) {
            const RenderSettings* found = nullptr;
            for (Component* c : list->Items(RenderList::Settings)) {
                auto* s = static_cast<const RenderSettings*>(c);
                SceneObject& o = s->Object();
                if (!scene || o.GetScene() != scene || !o.ActiveInHierarchy()) continue;
                // An object's first settings are its settings, as the walk sees them.
                if (o.GetComponent<RenderSettings>() != s) continue;
                if (!found || world.WalkPlace(o) < world.WalkPlace(found->Object())) found = s;
            }
            return found;
        };
        const RenderSettings* found = first(world.CurrentScene());
        return found ? found : first(&world.KeptScene());
    }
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
