#pragma once
// The sound device: the audio model's output over SDL2_mixer, one mixer channel per voice. Clips are
// converted once to the device's format and kept. With no sound device everything is silent and
// one line says so.
//   MixerOutput sound;
//   sound.Open();                      // before the AudioSystem that uses it
//   AudioSystem audio(world, sound);
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/media/AudioOutput.h"

struct Mix_Chunk;

namespace eng {

class MixerOutput : public AudioOutput {
  public:
    MixerOutput();
    ~MixerOutput() override;
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;

    // Opens the default sound device; false (silent from then on, one warning logged) without one.
    bool Open();
    void Close();
    bool IsOpen() const { return open_; }
    // Restarts looping voices that were started part-way into their clip (call once a frame).
    void Update();

    void Play(uint64_t voice, const AudioClip& clip, bool loop, float volume, float fromSeconds) override;
    void Stop(uint64_t voice) override;
    void Pause(uint64_t voice) override;
    void Resume(uint64_t voice) override;
    void SetVolume(uint64_t voice, float volume) override;
    void SetLoop(uint64_t voice, bool loop) override;

    // Diagnostics and tests.
    bool IsPlaying(uint64_t voice) const;
    int ChannelOf(uint64_t voice) const;
    int ConvertedClips() const { return static_cast<int>(clips_.size()); }

  private:
    struct Converted;
    struct Voice {
        int channel = -1;
        const Converted* clip = nullptr;
        bool loop = false;
        bool restartLooping = false; // started part-way: loop from the clip's start once this ends
        bool paused = false;
        uint32_t startedMs = 0; // when the current pass began, SDL ticks
        uint32_t pausedMs = 0;
        double passSeconds = 0;             // length of the current pass
        std::shared_ptr<Mix_Chunk> partial; // the tail of the clip when started part-way
    };
    const Converted* Convert(const AudioClip& clip);
    int FreeChannel();
    void Start(Voice& v, double fromSeconds, bool loop);

    bool open_ = false;
    int rate_ = 0, channels_ = 0, bytesPerFrame_ = 0;
    uint16_t format_ = 0;
    int allocated_ = 0;
    std::unordered_map<const AudioClip*, std::unique_ptr<Converted>> clips_;
    std::unordered_map<uint64_t, Voice> voices_;
    std::vector<uint64_t> channelOwner_;
};

} // namespace eng
