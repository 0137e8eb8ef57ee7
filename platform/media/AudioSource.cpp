/*
 * Models playback apart from the device: calls such as Play, Pause and SetTime only change the
 * state, the started clip, the time and a play counter. Once a frame Advance moves the time, then
 * Sync compares the model with what was last sent and turns the difference into output calls.
 * Several changes between two frames therefore reach the device as their final result.
 */
#include "platform/media/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/media/AudioOutput.h"
#include "platform/media/AudioSystem.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/SceneObject.h"

namespace eng {

FACILITY_REGISTER(AudioSource, Component) {
    d.Field("clip", &AudioSource::clip);
    d.Field("loop", &AudioSource::loop);
    d.Field("volume", &AudioSource::volume);
    d.Field("mute", &AudioSource::mute);
    d.Field("playOnActivate", &AudioSource::playOnActivate);
    d.Op("Play", &AudioSource::Play);
    d.Op("Stop", &AudioSource::Stop);
    d.Op("Pause", &AudioSource::Pause);
    d.Op("UnPause", &AudioSource::UnPause);
}

namespace {
std::vector<AudioSource*>& Live() {
    static std::vector<AudioSource*> all;
    return all;
}
// Counts up without reuse, so a new source does not take over the voice of a destroyed one.
uint64_t gNextVoice = 1;
} // namespace

AudioSource::AudioSource() : voice_(gNextVoice++) {
    Live().push_back(this);
}

AudioSource::~AudioSource() {
    auto& all = Live();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<AudioSource*>& AudioSource::All() {
    return Live();
}

bool AudioSource::InActiveHierarchy() const {
    // Walk the flags rather than asking for creation: a sibling's OnCreate may play this source
    // before the scene activation has reached it.
    for (const SceneObject* o = &Object(); o; o = o->Parent())
        if (!o->ActiveSelf()) return false;
    return true;
}

void AudioSource::Play() {
    // Returns without touching the current playback; if the clip was cleared during it,
    // DropReplacedClip ends that later.
    if (!clip) return;
    if (!InActiveHierarchy()) {
        Log::WarningF("AudioSource on ", Object().Path(), ": cannot play while the object is inactive");
        return;
    }
    state_ = State::Playing;
    // Remembered apart from the public clip field, so a direct write to that field shows up as a
    // mismatch.
    playing_ = clip;
    time_ = 0;
    ++playCount_;
}

void AudioSource::Stop() {
    state_ = State::Stopped;
    playing_.reset();
    time_ = 0;
}

void AudioSource::Pause() {
    DropReplacedClip();
    if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::UnPause() {
    DropReplacedClip();
    if (state_ == State::Paused) state_ = State::Playing;
}

void AudioSource::SetClip(AudioClipPtr newClip) {
    clip = std::move(newClip);
    DropReplacedClip();
}

void AudioSource::DropReplacedClip() {
    if (state_ != State::Stopped && clip != playing_) Stop();
}

bool AudioSource::IsPlaying() const {
    // A const query cannot drop a replaced clip, so it compares the clips and reports false even
    // before the next Advance.
    return state_ == State::Playing && clip == playing_;
}
bool AudioSource::IsPaused() const {
    return state_ == State::Paused && clip == playing_;
}

float AudioSource::Time() const {
    return state_ != State::Stopped && clip == playing_ ? static_cast<float>(time_) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    DropReplacedClip();
    if (state_ == State::Stopped) return;
    // On a 3 second clip, 5 becomes 3 and -1 becomes 0.
    time_ = std::clamp<double>(seconds, 0.0, playing_->Length());
    ++playCount_;
}

void AudioSource::OnActivate() {
    if (playOnActivate) Play();
}

void AudioSource::OnDeactivate() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    // Reports the stop now rather than leaving it to a later Advance, so the voice does not play
    // on after its source.
    if (AudioSystem* system = AudioSystem::For(GetWorld())) Sync(system->Output());
}

void AudioSource::Advance(float dt, AudioOutput& output) {
    DropReplacedClip();
    // A Play since the last frame starts at 0 this frame; time counts from the next.
    bool fresh = playCount_ != sent_.playCount;
    if (state_ == State::Playing && !fresh) {
        time_ += dt;
        double length = playing_->Length();
        // With loop on, 3.2 in a 3 second clip wraps to 0.2. The play counter stays put, so the
        // device is not restarted and loops by its own flag. A zero length stops instead, as fmod
        // by zero gives NaN.
        if (time_ >= length) {
            if (loop && length > 0)
                time_ = std::fmod(time_, length);
            else
                Stop();
        }
    }
    Sync(output);
}

void AudioSource::Sync(AudioOutput& output) {
    State st = state_;
    float vol = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (st == State::Stopped) {
        // A Play and Stop between two syncs sends nothing, since the device never started.
        if (sent_.state != State::Stopped) output.Stop(voice_);
    } else if (playCount_ != sent_.playCount || sent_.state == State::Stopped) {
        output.Play(voice_, *playing_, loop, vol, static_cast<float>(time_));
        // Play starts the voice running, so a seek while paused must pause it again.
        if (st == State::Paused) output.Pause(voice_);
        sent_.volume = vol;
        sent_.loop = loop;
    } else {
        if (st != sent_.state) st == State::Paused ? output.Pause(voice_) : output.Resume(voice_);
        if (vol != sent_.volume) output.SetVolume(voice_, vol);
        if (loop != sent_.loop) output.SetLoop(voice_, loop);
        sent_.volume = vol;
        sent_.loop = loop;
    }
    sent_.playCount = playCount_;
    sent_.state = st;
}

} // namespace eng
