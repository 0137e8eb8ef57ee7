#pragma once
// A sound asset: the PCM samples of a WAV file and their format, for the device layer. Clips are
// shared through the AssetCache ("audio/door_open.wav") and never change once loaded. A clip read
// from a file is checked whole when loaded but holds its samples only while the sound device asks
// for them: most clips are never played in a run (the other language's voices), and one that has
// been converted for the device needs its own copy no more.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/content/AssetCache.h"
#include "platform/content/AssetRef.h"
#include "platform/content/Declaration.h"

namespace eng {

struct AudioFormat {
    int sampleRate = 0;    // frames per second
    int channels = 0;      // 1 mono, 2 stereo, ...
    int bitsPerSample = 0; // 8, 16, 24 or 32
    bool isFloat = false;  // 32-bit IEEE samples instead of integers
    int BytesPerFrame() const { return channels * (bitsPerSample / 8); }
};

class AudioClip {
  public:
    // A clip from samples already in memory; `pcm` holds whole frames of `format`.
    AudioClip(std::string name, AudioFormat format, std::vector<uint8_t> pcm);

    // Reads a RIFF/WAVE file (integer PCM, IEEE float, or the extensible header of either); null with
    // `error` naming the file and the byte where it went wrong.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& file, std::string& error);
    // The same from bytes in memory; `name` is used in error messages.
    static std::shared_ptr<AudioClip> ParseWav(std::span<const uint8_t> bytes, const std::string& name,
                                               std::string& error);
    // A silent 16-bit mono clip `seconds` long (placeholders and tests).
    static std::shared_ptr<AudioClip> Silence(std::string name, float seconds, int sampleRate = 8000);

    // The file it came from, or the name it was given.
    const std::string& Name() const { return name_; }
    // The content-relative path the clip was loaded by ("audio/step.wav"); "" for clips made in code.
    const std::string& ContentPath() const { return contentPath_; }
    void SetContentPath(std::string path) { contentPath_ = std::move(path); }

    const AudioFormat& Format() const { return format_; }
    int64_t FrameCount() const;
    // Duration in seconds.
    float Length() const;
    // The samples, read again from the file if they were let go; empty (and one error logged) when
    // the file can no longer be read as it was.
    const std::vector<uint8_t>& Pcm() const;
    // Lets the samples go until Pcm() is next called; a clip made in memory keeps them.
    void ReleasePcm() const;
    bool HoldsPcm() const { return held_; }
    // Unique to this clip for the life of the process (an address may be reused by the next clip).
    uint64_t Id() const { return id_; }

  private:
    std::string name_;
    std::string contentPath_;
    std::string file_; // "" for clips made in memory
    AudioFormat format_;
    int64_t frames_ = 0;
    uint64_t id_ = 0;
    mutable std::vector<uint8_t> pcm_;
    mutable bool held_ = true;
};

// How components hold clips: shared, immutable, null for "no clip".
using AudioClipPtr = std::shared_ptr<const AudioClip>;

template <> struct AssetLoader<AudioClip> {
    static std::shared_ptr<AudioClip> Load(const std::string& file, std::string& error) {
        return AudioClip::LoadWav(file, error);
    }
};

// A clip field is written in content as its content-relative path, or null for none; a clip made
// in code is written by its name.
template <> struct AssetKind<AudioClip> {
    static std::string Expected() { return "the path of a WAV file under the content folder, or null"; }
    static AudioClipPtr Load(AssetCache& assets, const std::string& path, std::string& error);
    static const std::string& PathOf(const AudioClip& c) { return c.ContentPath(); }
    static Json WriteInline(const AudioClip& c) { return c.Name(); }
};

} // namespace eng
