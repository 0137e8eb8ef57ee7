/*
 * Ties Localization::Update() to the world's Late phase: construction registers the system, Step()
 * forwards, and destruction unregisters it.
 */
#include "platform/media/LocalizationSystem.h"

#include "platform/media/Localization.h"

namespace eng {

LocalizationSystem::LocalizationSystem(World& world) : world_(world) {
    world_.AddSystem(Phase::Late, this);
}

LocalizationSystem::~LocalizationSystem() {
    world_.RemoveSystem(this);
}

void LocalizationSystem::Step(World&) {
    Localization::Get().Update();
}

} // namespace eng
