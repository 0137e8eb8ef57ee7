#include "platform/media/UiGroup.h"

#include <algorithm>

namespace eng {

FACILITY_REGISTER(UiGroup, Component) {
    d.Field("alpha", &UiGroup::alpha);
    d.Field("interactable", &UiGroup::interactable);
    d.Field("blocksInput", &UiGroup::blocksInput);
}

UiGroupState UiGroup::State() const {
    return {std::clamp(alpha, 0.0f, 1.0f), interactable, blocksInput};
}

UiGroupState UiGroup::StateOf(const SceneObject& object) {
    UiGroupState s;
    for (const SceneObject* o = &object; o; o = o->Parent())
        for (auto* g : o->GetComponents<UiGroup>())
            s = s.Combine(g->State());
    return s;
}

} // namespace eng
