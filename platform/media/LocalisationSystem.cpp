/*
 * Ties Localisation::Update() to the world's Late phase: construction registers the system, Step()
 * forwards, and destruction unregisters it.
 */
#include "platform/media/LocalisationSystem.h"

#include "platform/media/Localisation.h"

namespace eng {

LocalisationSystem::LocalisationSystem(World& world) : world_(world) {
    world_.AddSystem(Phase::Late, this);
}

LocalisationSystem::~LocalisationSystem() {
    world_.RemoveSystem(this);
}

void LocalisationSystem::Step(World&) {
    Localisation::Get().Update();
}

} // namespace eng
