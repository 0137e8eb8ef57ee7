#pragma once
// Audio playback of one world: advances every active source by unscaled frame time (sound goes on
// under a paused game, as a pause menu's music should) and hands state changes to the output.
// Runs at the Render phase, after the animators, so a sound started by an animation event is
// heard in the same frame.
//   World world;
//   AudioSystem audio(world);            // or AudioSystem audio(world, sdlOutput); destroy before the world
#include "platform/media/AudioOutput.h"
#include "platform/runtime/World.h"

namespace eng {

class AudioSystem : public System {
  public:
    explicit AudioSystem(World& world, AudioOutput& output = AudioOutput::Null());
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The audio system of `world`, or null when it has none.
    static AudioSystem* For(const World& world);
    AudioOutput& Output() { return *output_; }
    void Step(World& world) override;

  private:
    World& world_;
    AudioOutput* output_;
};

} // namespace eng
