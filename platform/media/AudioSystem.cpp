/*
 * Ties one world to one output: construction enters the system in the world's Render phase and in
 * a shared list that For searches by world address, and Step advances only the created sources of
 * its own world.
 */
#include "platform/media/AudioSystem.h"

#include <algorithm>
#include <vector>

#include "platform/media/AudioSource.h"

namespace eng {

namespace {
std::vector<AudioSystem*>& Systems() {
    static std::vector<AudioSystem*> all;
    return all;
}
} // namespace

AudioSystem::AudioSystem(World& world, AudioOutput& output) : world_(world), output_(&output) {
    world_.AddSystem(Phase::Render, this);
    Systems().push_back(this);
}

AudioSystem::~AudioSystem() {
    // Uses the stored world reference, so the world must still exist here.
    world_.RemoveSystem(this);
    auto& all = Systems();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

AudioSystem* AudioSystem::For(const World& world) {
    for (auto* s : Systems())
        if (&s->world_ == &world) return s;
    return nullptr;
}

void AudioSystem::Step(World& world) {
    float dt = world.Time().unscaledDeltaTime;
    // Advancing only talks to the output, so the list cannot change under the loop.
    for (auto* s : AudioSource::All())
        if (s->IsCreated() && &s->GetWorld() == &world) s->Advance(dt, *output_);
}

} // namespace eng
