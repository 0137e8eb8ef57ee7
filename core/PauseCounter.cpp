/*
 * Keeps one list of pause holds shared by the whole program and derives the time scale from
 * whether it is empty. Dead panels are dropped lazily, whenever Prune runs, so no panel has to
 * report its own destruction.
 */
#include "core/PauseCounter.h"

#include <algorithm>
#include <vector>

#include "platform/runtime/World.h"

namespace {

struct Hold {
    eng::Ref<eng::SceneObject> panel;
    eng::World* world;
};

std::vector<Hold>& Holds() {
    static std::vector<Hold> holds;
    return holds;
}

// Drops the holds of destroyed panels; the world of the last one dropped runs again when nothing is left.
void Prune() {
    eng::World* lastWorld = nullptr;
    std::erase_if(Holds(), [&](const Hold& h) {
        if (h.panel) return false;
        lastWorld = h.world;
        return true;
    });
    // Compares against the current world first, because the stored pointer may belong to a world
    // that has since gone.
    if (lastWorld && Holds().empty() && eng::World::Current() == lastWorld) lastWorld->SetTimeScale(1);
}

} // namespace

void PauseCounter::Hold(eng::SceneObject& panel) {
    Prune();
    if (!IsHeld(panel)) Holds().push_back({eng::Ref<eng::SceneObject>(&panel), &panel.GetWorld()});
    panel.GetWorld().SetTimeScale(0);
}

void PauseCounter::Release(eng::SceneObject& panel) {
    // The leading :: picks the struct; inside the class, plain Hold names the method.
    std::erase_if(Holds(), [&](const ::Hold& h) { return h.panel.Get() == &panel; });
    Prune();
    // Needed besides Prune, which only resumes time when it dropped a dead panel itself.
    if (Holds().empty()) panel.GetWorld().SetTimeScale(1);
}

void PauseCounter::Refresh() {
    Prune();
}

int PauseCounter::Count() {
    Prune();
    return static_cast<int>(Holds().size());
}

bool PauseCounter::IsHeld(const eng::SceneObject& panel) {
    auto& h = Holds();
    return std::any_of(h.begin(), h.end(), [&](const ::Hold& x) { return x.panel.Get() == &panel; });
}

void PauseCounter::ResumeIfFree(eng::World& world) {
    if (Count() == 0) world.SetTimeScale(1);
}

void PauseCounter::Reset() {
    Holds().clear();
}
