#pragma once
// A sound source on a scene object: plays one clip at a time, looping or once, at a volume, muted
// or not. Playback is a model kept here (playing, paused, stopped, and the time into the clip); the
// AudioSystem advances it each frame on unscaled time and tells the device what changed.
// Putting a different clip on a playing source stops it, as does deactivating its object.
#include <cstdint>
#include <vector>

#include "platform/content/Declaration.h"
#include "platform/media/AudioClip.h"

namespace eng {

class AudioOutput;

class AudioSource : public Component {
    FACILITY_DECLARE(AudioSource)
  public:
    AudioSource();
    ~AudioSource() override;

    AudioClipPtr clip;
    bool loop = false;
    // 0-1; the device hears 0 while muted.
    float volume = 1;
    // Silences the source without stopping it: time runs on and unmuting is heard at once.
    bool mute = false;
    // Plays the clip every time the object becomes active.
    bool playOnActivate = false;

    // Plays `clip` from its start, even when it is playing or paused. Without a clip nothing plays;
    // on an object that is not active nothing plays and a warning is logged.
    void Play();
    // Stops and rewinds to the start.
    void Stop();
    // Holds playback where it is; nothing happens unless it is playing.
    void Pause();
    // Carries on from where Pause left it; nothing happens unless it is paused.
    void UnPause();
    // Puts a clip on the source; a different clip stops what was playing (the same clip changes nothing).
    void SetClip(AudioClipPtr newClip);

    // Playing now (not paused, not stopped, and still holding the clip it started with).
    bool IsPlaying() const;
    bool IsPaused() const;
    // Seconds into the clip; 0 when stopped.
    float Time() const;
    // Moves playback to `seconds` into the clip (clamped to its length); stopped sources ignore it.
    void SetTime(float seconds);

    // The device voice this source plays on.
    uint64_t Voice() const { return voice_; }

    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;

    // Every source alive in any world, for the AudioSystem.
    static const std::vector<AudioSource*>& All();
    // Advances playback by `dt` unscaled seconds and reports changes to `output` (AudioSystem only).
    void Advance(float dt, AudioOutput& output);

  private:
    enum class State { Stopped, Playing, Paused };
    struct Sent {
        uint64_t playCount = 0;
        State state = State::Stopped;
        float volume = -1;
        bool loop = false;
    };
    // Drops the playback when `clip` no longer is the clip it started with.
    void DropReplacedClip();
    void Sync(AudioOutput& output);
    bool InActiveHierarchy() const;

    State state_ = State::Stopped;
    AudioClipPtr playing_;
    double time_ = 0;
    uint64_t playCount_ = 0; // one more on every Play and seek, so the device restarts
    uint64_t voice_ = 0;
    Sent sent_;
};

} // namespace eng
