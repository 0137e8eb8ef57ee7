#pragma once
// Where sound is actually heard: one voice per audio source. The desktop layer implements it over
// its mixer; this base does nothing, so headless runs and tests need no device. The AudioSystem
// calls it once a frame for every source whose playback state changed.
#include <cstdint>

namespace eng {

class AudioClip;

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Starts `clip` on `voice` from `fromSeconds`, replacing whatever the voice played. Volume 0-1.
    virtual void Play(uint64_t voice, const AudioClip& clip, bool loop, float volume, float fromSeconds) {}
    // Silences the voice; its next use starts with Play.
    virtual void Stop(uint64_t voice) {}
    virtual void Pause(uint64_t voice) {}
    virtual void Resume(uint64_t voice) {}
    // Volume 0-1 (0 while the source is muted).
    virtual void SetVolume(uint64_t voice, float volume) {}
    virtual void SetLoop(uint64_t voice, bool loop) {}

    // The do-nothing output.
    static AudioOutput& Null();
};

} // namespace eng
