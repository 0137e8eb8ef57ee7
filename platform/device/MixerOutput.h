#pragma once
// The sound device: the audio model's output over SDL2_mixer, one mixer channel per voice. A clip is
// converted to the device's format when it first plays and kept while the kept conversions fit a
// budget; past it, the least recently played that no voice holds are dropped (and converted again if
// they play again). With no sound device everything is silent and one line says so.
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
    size_t ConvertedBytes() const { return convertedBytes_; }
    // How many bytes of converted clips to keep (default kKeptBytes); a clip a voice holds is always kept.
    void SetKeptBytes(size_t bytes) { keptBytes_ = bytes; }
    static constexpr size_t kKeptBytes = size_t(12) << 20;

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
    bool Holds(const Voice& v) const; // still playing, paused or about to loop again
    void Trim(const Converted* keep); // the least recently played, down to the budget
    int FreeChannel();
    void Start(Voice& v, double fromSeconds, bool loop);

    bool open_ = false;
    int rate_ = 0, channels_ = 0, bytesPerFrame_ = 0;
    uint16_t format_ = 0;
    int allocated_ = 0;
    std::unordered_map<const AudioClip*, std::unique_ptr<Converted>> clips_;
    size_t convertedBytes_ = 0, keptBytes_ = kKeptBytes;
    uint64_t plays_ = 0; // counts Convert calls, for recency
    std::unordered_map<uint64_t, Voice> voices_;
    std::vector<uint64_t> channelOwner_;
};

} // namespace eng
