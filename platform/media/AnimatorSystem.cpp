#include "platform/media/AnimatorSystem.h"

#include <vector>

#include "platform/media/Animator.h"

namespace eng {

AnimatorSystem::AnimatorSystem(World& world) : world_(world) {
    world_.AddSystem(Phase::Animation, this);
}

AnimatorSystem::~AnimatorSystem() {
    world_.RemoveSystem(this);
}

void AnimatorSystem::Step(World& world) {
    // Events may add, remove or switch off animators: walk a snapshot, checking each before use.
    std::vector<Ref<Animator>>& active = active_;
    active.clear();
    for (auto* a : Animator::All())
        if (a->IsActive() && &a->GetWorld() == &world) active.emplace_back(a);
    float dt = world.Time().deltaTime;
    for (auto& a : active)
        if (a && a->IsActive()) a->Advance(dt);
    // No Ref outlives the step.
    active.clear();
}

} // namespace eng
