/*
 * Keeps one vector of component pointers per kind for a world; Join and Leave find the world's
 * list through PerWorld, where the constructor enters it and the destructor takes it out, and pass
 * the component on.
 */
#include "platform/content/RenderList.h"

#include <algorithm>

#include "platform/runtime/Component.h"
#include "platform/runtime/PerWorld.h"

namespace eng {

RenderList::RenderList(const World& world) {
    PerWorld<RenderList>::Add(world, this);
}

RenderList::~RenderList() {
    PerWorld<RenderList>::Remove(this);
}

RenderList* RenderList::Of(const World& world) {
    return PerWorld<RenderList>::Of(world);
}

void RenderList::Join(Component& c, Kind kind) {
    if (RenderList* list = Of(c.GetWorld())) list->Add(c, kind);
}

void RenderList::Leave(Component& c, Kind kind) {
    if (RenderList* list = Of(c.GetWorld())) list->Remove(c, kind);
}

void RenderList::Add(Component& c, Kind kind) {
    auto& l = lists_[kind];
    if (std::find(l.begin(), l.end(), &c) == l.end()) l.push_back(&c);
}

void RenderList::Remove(Component& c, Kind kind) {
    auto& l = lists_[kind];
    // Erasing this way keeps the rest in joining order and changes nothing for a component not
    // listed.
    l.erase(std::remove(l.begin(), l.end(), &c), l.end());
}

} // namespace eng
