/*
 * Plays clips through SDL_mixer, one mixer channel per voice id. Play turns a clip into the
 * device's own format through Convert, which keeps the result in a cache shared by the voices, and
 * Start sets the voice's channel going on those samples. The mixer reads the cached samples in
 * place, so a channel is halted, or known to be done, before its samples go; Trim keeps the cache
 * near its byte budget under that rule. Open has to succeed before Play does anything, and Update
 * has to be called regularly for loops that began partway into a clip.
 */
#include "platform/device/MixerOutput.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/media/AudioClip.h"
#include "platform/runtime/Log.h"

namespace eng {

// Voices hold raw pointers to this and `chunk` points into `pcm`, so an entry stays at one
// address, and its samples are not resized, once it is in the cache.
struct MixerOutput::Converted {
    uint64_t source = 0;      // the clip's id: a clip freed and another made at its address is not it
    std::vector<uint8_t> pcm; // device format
    Mix_Chunk chunk{};
    double seconds = 0;
    uint64_t used = 0; // the Convert call that last asked for it
};

namespace {
// Samples [first, first + count) of any PCM layout the clip model reads, as floats in -1..1.
void ToFloat(const AudioClip& clip, size_t first, size_t count, std::vector<float>& out) {
    // The caller keeps the range inside the clip. A layout that no branch below handles comes out
    // as silence.
    const AudioFormat& f = clip.Format();
    const std::vector<uint8_t>& pcm = clip.Pcm();
    int bytes = f.bitsPerSample / 8;
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &pcm[(first + i) * size_t(bytes)];
        float v = 0;
        if (f.isFloat && bytes == 4) {
            std::memcpy(&v, p, 4);
        } else if (bytes == 1) {
            // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0, 255 gives
            // about 0.99.
            v = (float(p[0]) - 128) / 128;
        } else if (bytes == 2) {
            v = float(int16_t(p[0] | (p[1] << 8))) / 32768;
        } else if (bytes == 3) {
            // The three bytes go to the top of the 32-bit integer so that their sign bit becomes
            // its sign bit: ff ff ff becomes -256, which is -1 / 2^23 after the division.
            int32_t s = (p[0] << 8) | (p[1] << 16) | (p[2] << 24);
            v = float(s) / 2147483648.0f;
        } else if (bytes == 4) {
            int32_t s = int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                (uint32_t(p[3]) << 24));
            v = float(s) / 2147483648.0f;
        }
        out[i] = std::clamp(v, -1.0f, 1.0f);
    }
}
} // namespace

MixerOutput::MixerOutput() = default;
MixerOutput::~MixerOutput() {
    Close();
}

bool MixerOutput::Open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::WarningF("sound: no audio device (", SDL_GetError(), "); the game plays silent");
        return false;
    }
    // 1024 frames at 48000 Hz make a buffer of about 21 ms.
    if (Mix_OpenAudio(48000, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::WarningF("sound: no audio device (", Mix_GetError(), "); the game plays silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The device may have opened with another rate or channel count than asked for, so conversion
    // and timing use what it reports.
    Mix_QuerySpec(&rate, &format, &channels);
    rate_ = rate;
    channels_ = channels;
    format_ = format;
    // For example, 16-bit stereo takes 2 * 16 / 8 = 4 bytes a frame.
    bytesPerFrame_ = channels * int(SDL_AUDIO_BITSIZE(format) / 8);
    allocated_ = Mix_AllocateChannels(32);
    // 0 marks a free channel, so a voice id must not be 0.
    channelOwner_.assign(size_t(allocated_), 0);
    open_ = true;
    Log::InfoF("sound: ", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?", " device, ", rate,
               " Hz, ", channels, " channels");
    return true;
}

void MixerOutput::Close() {
    if (!open_) return;
    // Halted first: the mixer may still be reading samples that the next lines free.
    Mix_HaltChannel(-1);
    voices_.clear();
    clips_.clear();
    convertedBytes_ = 0;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

// Returns the clip in device format, from the cache when it is there, or null when its format is
// unusable or SDL fails. `plays_` goes up with each call and serves as the clock by which Trim
// finds the clip unused for longest.
const MixerOutput::Converted* MixerOutput::Convert(const AudioClip& clip) {
    ++plays_;
    auto it = clips_.find(&clip);
    if (it != clips_.end()) {
        Converted& c = *it->second;
        if (c.source == clip.Id()) {
            c.used = plays_;
            return &c;
        }
        // Another clip now lives at this address: no voice may still play the old chunk.
        for (auto& [id, v] : voices_)
            if (v.clip == &c) {
                Mix_HaltChannel(v.channel);
                v.clip = nullptr;
            }
        convertedBytes_ -= c.pcm.size();
        clips_.erase(it);
    }
    const AudioFormat& f = clip.Format();
    if (f.channels <= 0 || f.sampleRate <= 0 || f.bitsPerSample <= 0) return nullptr;
    std::unique_ptr<SDL_AudioStream, void (*)(SDL_AudioStream*)> stream(
        SDL_NewAudioStream(AUDIO_F32SYS, Uint8(f.channels), f.sampleRate, format_, Uint8(channels_), rate_),
        SDL_FreeAudioStream);
    if (!stream) {
        Log::ErrorF("sound: cannot convert ", clip.Name(), ": ", SDL_GetError());
        return nullptr;
    }
    auto c = std::make_unique<Converted>();
    c->source = clip.Id();
    // A block at a time, so converting a long clip holds little more than the result.
    const size_t samples = clip.Pcm().size() / size_t(f.bitsPerSample / 8);
    const size_t frames = samples / size_t(f.channels);
    // Room for the resampled length plus the silence pushed in at the end, so the buffer should
    // seldom have to grow.
    c->pcm.reserve((frames * size_t(rate_) / size_t(f.sampleRate) + size_t(rate_) / 10 + 4096) *
                   size_t(bytesPerFrame_));
    std::vector<float> block;
    auto drain = [&] {
        while (int ready = SDL_AudioStreamAvailable(stream.get())) {
            size_t at = c->pcm.size();
            c->pcm.resize(at + size_t(ready));
            int got = SDL_AudioStreamGet(stream.get(), c->pcm.data() + at, ready);
            c->pcm.resize(at + size_t(std::max(got, 0)));
            if (got <= 0) break;
        }
    };
    // A whole number of frames, so no block splits one between its channels.
    const size_t step = 8192 * size_t(f.channels);
    for (size_t first = 0; first < frames * size_t(f.channels); first += step) {
        ToFloat(clip, first, std::min(step, frames * size_t(f.channels) - first), block);
        if (SDL_AudioStreamPut(stream.get(), block.data(), int(block.size() * sizeof(float))) != 0) {
            Log::ErrorF("sound: cannot convert ", clip.Name(), ": ", SDL_GetError());
            return nullptr;
        }
        drain();
    }
    // The resampler holds back the last few hundred frames even when flushed: push them out with
    // silence, then cut the result to the clip's own length.
    block.assign(size_t(f.sampleRate / 10 + 1024) * size_t(f.channels), 0.0f);
    SDL_AudioStreamPut(stream.get(), block.data(), int(block.size() * sizeof(float)));
    SDL_AudioStreamFlush(stream.get());
    drain();
    // One second at 44100 Hz is 44100 frames and comes to 48000 on a 48000 Hz device; what lies
    // beyond is the padding.
    const size_t length = size_t(std::llround(double(frames) * rate_ / f.sampleRate));
    c->pcm.resize(std::min(c->pcm.size() / size_t(bytesPerFrame_), length) * size_t(bytesPerFrame_));
    // 0 tells SDL_mixer that the samples are not its to free. The pointer is taken only now, after
    // the last resize of `pcm`.
    c->chunk.allocated = 0;
    c->chunk.abuf = c->pcm.data();
    c->chunk.alen = Uint32(c->pcm.size());
    c->chunk.volume = MIX_MAX_VOLUME;
    c->seconds = double(c->pcm.size() / size_t(bytesPerFrame_)) / rate_;
    c->used = plays_;
    clip.ReleasePcm(); // converted: the clip reads its file again if it is ever converted again
    const Converted* out = c.get();
    convertedBytes_ += c->pcm.size();
    clips_[&clip] = std::move(c);
    // The new clip is passed as the one to keep because no voice points at it until Play has the
    // result.
    Trim(out);
    return out;
}

// Whether the voice still needs its samples. Between the end of a tail and the restart in Update
// the channel is idle, yet the clip must stay, hence `restartLooping`.
bool MixerOutput::Holds(const Voice& v) const {
    return v.clip && (v.paused || v.restartLooping || Mix_Playing(v.channel));
}

// Drops the least recently used clips that no voice holds until the budget is met. The total can
// stay above it while the remaining clips are held.
void MixerOutput::Trim(const Converted* keep) {
    while (convertedBytes_ > keptBytes_) {
        auto oldest = clips_.end();
        for (auto it = clips_.begin(); it != clips_.end(); ++it) {
            const Converted* c = it->second.get();
            // With stamps 7, 3 and 5 in map order, 7 is taken first, 3 replaces it and 5 is
            // skipped. A held clip never becomes the candidate.
            if (c == keep || (oldest != clips_.end() && oldest->second->used < c->used)) continue;
            bool held = false;
            for (const auto& [id, v] : voices_)
                held = held || (v.clip == c && Holds(v));
            if (!held) oldest = it;
        }
        if (oldest == clips_.end()) return; // everything left is playing
        // Voices that have finished with the clip may still point at it; they are cleared before
        // it is freed.
        for (auto& [id, v] : voices_)
            if (v.clip == oldest->second.get()) v.clip = nullptr;
        convertedBytes_ -= oldest->second->pcm.size();
        clips_.erase(oldest);
    }
}

// Returns the lowest channel without an owner, adding 16 when all are taken, or -1 if the mixer
// gave no more.
int MixerOutput::FreeChannel() {
    for (int i = 0; i < allocated_; ++i)
        if (channelOwner_[size_t(i)] == 0) return i;
    allocated_ = Mix_AllocateChannels(allocated_ + 16);
    channelOwner_.resize(size_t(allocated_), 0);
    for (int i = 0; i < allocated_; ++i)
        if (channelOwner_[size_t(i)] == 0) return i;
    return -1;
}

void MixerOutput::Start(Voice& v, double fromSeconds, bool loop) {
    // The channel may be playing `partial`, so it stops before that chunk is released.
    Mix_HaltChannel(v.channel);
    v.partial.reset();
    v.paused = false;
    v.loop = loop;
    v.restartLooping = false;
    if (!v.clip || v.clip->pcm.empty()) return;
    size_t frames = v.clip->pcm.size() / size_t(bytesPerFrame_);
    size_t skip = std::min(frames, size_t(std::max(0.0, fromSeconds) * rate_));
    Mix_Chunk* chunk = const_cast<Mix_Chunk*>(&v.clip->chunk);
    int loops = loop ? -1 : 0;
    if (skip > 0) {
        if (skip >= frames) return;
        // Only the chunk header is new: it points into the clip's own samples, at a frame
        // boundary, so the clip must outlive its playing.
        v.partial = std::make_shared<Mix_Chunk>();
        v.partial->allocated = 0;
        v.partial->abuf = const_cast<uint8_t*>(v.clip->pcm.data()) + skip * size_t(bytesPerFrame_);
        v.partial->alen = Uint32((frames - skip) * size_t(bytesPerFrame_));
        v.partial->volume = MIX_MAX_VOLUME;
        chunk = v.partial.get();
        // SDL_mixer loops a chunk from its own start: play the tail once, then loop the whole clip.
        v.restartLooping = loop;
        loops = 0;
    }
    // The length of what was just started, which for a tail is shorter than the clip; SetLoop
    // works out the time left from it.
    v.passSeconds = double(chunk->alen / Uint32(bytesPerFrame_)) / rate_;
    v.startedMs = SDL_GetTicks();
    Mix_PlayChannel(v.channel, chunk, loops);
}

void MixerOutput::Play(uint64_t voice, const AudioClip& clip, bool loop, float volume, float fromSeconds) {
    if (!open_) return;
    Voice& v = voices_[voice];
    if (v.channel < 0) {
        v.channel = FreeChannel();
        if (v.channel < 0) return;
        channelOwner_[size_t(v.channel)] = voice;
    }
    // When conversion fails this is null: Start then only silences the channel, and the voice
    // keeps it.
    v.clip = Convert(clip);
    Mix_Volume(v.channel, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    Start(v, fromSeconds, loop);
}

void MixerOutput::Stop(uint64_t voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // Halted before the erase, as the voice may own the chunk being played.
    Mix_HaltChannel(it->second.channel);
    channelOwner_[size_t(it->second.channel)] = 0;
    voices_.erase(it);
}

void MixerOutput::Pause(uint64_t voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || it->second.paused) return;
    Mix_Pause(it->second.channel);
    it->second.paused = true;
    it->second.pausedMs = SDL_GetTicks();
}

void MixerOutput::Resume(uint64_t voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || !it->second.paused) return;
    Mix_Resume(it->second.channel);
    it->second.paused = false;
    // Moves the start on by the time spent paused, so elapsed time counts playing only: started at
    // 1000, paused at 3000 and resumed at 8000 gives 6000, again 2000 ms in.
    it->second.startedMs += SDL_GetTicks() - it->second.pausedMs;
}

void MixerOutput::SetVolume(uint64_t voice, float volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Mix_Volume(it->second.channel, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void MixerOutput::SetLoop(uint64_t voice, bool loop) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    if (v.loop == loop) return;
    v.loop = loop;
    if (!Mix_Playing(v.channel)) return;
    // Here the mixer may be repeating the chunk without end, and its loop count cannot be changed,
    // so the channel is given a time to expire. A tail plays once anyway; clearing the flag below
    // is enough.
    if (!loop && !v.restartLooping) {
        // Finish the pass under way, then stop.
        double elapsed = double(SDL_GetTicks() - v.startedMs) / 1000.0;
        // With a pass of 2 s and 5 s elapsed, 1 s of the pass is done and 1 s is left. The floors
        // avoid a remainder by zero and an expiry of 0, which would mean none.
        double left = v.passSeconds - std::fmod(elapsed, std::max(v.passSeconds, 1e-3));
        Mix_ExpireChannel(v.channel, std::max(1, int(left * 1000)));
    }
    // When looping is switched on, the pass under way runs out and Update starts the clip again
    // from its beginning.
    v.restartLooping = loop;
}

void MixerOutput::Update() {
    if (!open_) return;
    for (auto& [id, v] : voices_) {
        if (!v.restartLooping || v.paused || Mix_Playing(v.channel)) continue;
        // From the start of the clip the mixer can loop by itself, so Start clears
        // `restartLooping` and this happens once per tail.
        Start(v, 0, true);
    }
}

bool MixerOutput::IsPlaying(uint64_t voice) const {
    auto it = voices_.find(voice);
    // Mix_Playing also counts paused channels, so the pause is checked apart.
    return it != voices_.end() && open_ && Mix_Playing(it->second.channel) && !it->second.paused;
}

int MixerOutput::ChannelOf(uint64_t voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? -1 : it->second.channel;
}

} // namespace eng
