#include "platform/media/UiGroup.h"

#include <algorithm>
#include <typeinfo>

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
    // Asked for every control every frame: the class is final, so its type alone tells a group.
    for (const SceneObject* o = &object; o; o = o->Parent())
        for (auto& c : o->Components())
            if (typeid(*c) == typeid(UiGroup)) s = s.Combine(static_cast<const UiGroup&>(*c).State());
    return s;
}

} // namespace eng
