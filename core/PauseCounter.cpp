#include "core/PauseCounter.h"

#include <algorithm>
#include <vector>

#include "platform/runtime/World.h"

namespace {

std::vector<eng::Ref<eng::SceneObject>>& Holds() {
    static std::vector<eng::Ref<eng::SceneObject>> holds;
    return holds;
}

void Prune() {
    std::erase_if(Holds(), [](const eng::Ref<eng::SceneObject>& r) { return !r; });
}

}  // namespace

void PauseCounter::Hold(eng::SceneObject& panel) {
    Prune();
    if (!IsHeld(panel)) Holds().emplace_back(&panel);
    panel.GetWorld().SetTimeScale(0);
}

void PauseCounter::Release(eng::SceneObject& panel) {
    std::erase_if(Holds(), [&](const eng::Ref<eng::SceneObject>& r) { return !r || r.Get() == &panel; });
    if (Holds().empty()) panel.GetWorld().SetTimeScale(1);
}

int PauseCounter::Count() {
    Prune();
    return static_cast<int>(Holds().size());
}

bool PauseCounter::IsHeld(const eng::SceneObject& panel) {
    auto& h = Holds();
    return std::any_of(h.begin(), h.end(), [&](const eng::Ref<eng::SceneObject>& r) { return r.Get() == &panel; });
}

void PauseCounter::ResumeIfFree(eng::World& world) {
    if (Count() == 0) world.SetTimeScale(1);
}

void PauseCounter::Reset() {
    Holds().clear();
}
