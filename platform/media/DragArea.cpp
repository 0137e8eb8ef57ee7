#include "platform/media/DragArea.h"

#include <vector>

namespace eng {

FACILITY_REGISTER(DragArea, UiControl) {
    d.Field("target", &DragArea::target);
}

void DragArea::PointerDrag(const UiPointer& p) {
    SceneObject* to = target ? target.Get() : &Object();
    // A handler may add or remove components; walk a snapshot and skip the ones gone meanwhile.
    std::vector<Ref<Component>> handlers;
    for (auto& c : to->Components())
        if (c.get() != this) handlers.emplace_back(c.get());
    ++drags_;
    DragEvent e{p.delta, p.position};
    for (auto& h : handlers)
        if (h && h->IsActive()) h->OnDrag(e);
}

} // namespace eng
