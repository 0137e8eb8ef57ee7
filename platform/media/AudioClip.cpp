/*
 * Turns WAV bytes into clips and manages when their samples are in memory. LoadWav reads and
 * parses the whole file, then drops the samples, keeping the format and frame count. Pcm brings
 * them back through the same ReadFile and ParseWav path, and ReleasePcm drops them again; held_
 * records which state the clip is in. Clips without a file_ have nothing to read back, so they
 * keep their samples.
 */
#include "platform/media/AudioClip.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/runtime/Log.h"

namespace eng {

namespace {
uint64_t gNextClipId = 1;

bool ReadFile(const std::string& file, std::vector<uint8_t>& bytes, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot open the sound file";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = file + ": read error";
        return false;
    }
    return true;
}
} // namespace

AudioClip::AudioClip(std::string name, AudioFormat format, std::vector<uint8_t> pcm)
    : name_(std::move(name)), format_(format), id_(gNextClipId++), pcm_(std::move(pcm)) {
    // The count is stored so that FrameCount and Length still work after the samples are released.
    // 16-bit stereo has 4 bytes a frame, so 4000 bytes give 1000 frames; a format with no frame
    // size gives 0.
    int frame = format_.BytesPerFrame();
    frames_ = frame > 0 ? static_cast<int64_t>(pcm_.size()) / frame : 0;
}

int64_t AudioClip::FrameCount() const {
    return frames_;
}

// The reference is to pcm_ itself, so a later ReleasePcm empties what the caller sees.
const std::vector<uint8_t>& AudioClip::Pcm() const {
    if (held_) return pcm_;
    // Set before reading, so a failed read leaves an empty clip that is not retried or logged
    // again until ReleasePcm clears the flag.
    held_ = true;
    std::vector<uint8_t> bytes;
    std::string error;
    std::shared_ptr<AudioClip> again =
        ReadFile(file_, bytes, error) ? ParseWav(bytes, file_, error) : nullptr;
    // frames_ and format_ may already be in use by callers, so the reread samples are accepted
    // only if they still fit both.
    if (again && again->frames_ == frames_ && again->format_.channels == format_.channels &&
        again->format_.sampleRate == format_.sampleRate &&
        again->format_.bitsPerSample == format_.bitsPerSample && again->format_.isFloat == format_.isFloat) {
        pcm_ = std::move(again->pcm_);
    } else {
        // An empty error here means the file parsed well but no longer matches.
        if (error.empty()) error = file_ + ": the sound file changed after it was loaded";
        Log::Error(error + "; the clip plays silent");
    }
    return pcm_;
}

void AudioClip::ReleasePcm() const {
    if (file_.empty() || !held_) return;
    // Swapping with a temporary gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(pcm_);
    held_ = false;
}

float AudioClip::Length() const {
    return format_.sampleRate > 0 ? static_cast<float>(static_cast<double>(FrameCount()) / format_.sampleRate)
                                  : 0.0f;
}

std::shared_ptr<AudioClip> AudioClip::Silence(std::string name, float seconds, int sampleRate) {
    AudioFormat f{sampleRate, 1, 16, false};
    // Rounds to the nearest frame: 0.0001 s at 8000 Hz is 0.8, plus 0.5 is 1.3, so 1 frame. Zero
    // or negative lengths give an empty clip.
    auto frames = static_cast<size_t>(seconds > 0 ? seconds * sampleRate + 0.5f : 0);
    return std::make_shared<AudioClip>(std::move(name), f, std::vector<uint8_t>(frames * 2, 0));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& file, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(file, bytes, error)) return nullptr;
    std::shared_ptr<AudioClip> clip = ParseWav(bytes, file, error);
    if (clip) {
        // Checked whole; the samples are read again when the device first asks for them.
        clip->file_ = file;
        // file_ must be set first, since ReleasePcm does nothing while it is empty.
        clip->ReleasePcm();
    }
    return clip;
}

namespace {
// Little-endian whatever the host or alignment: 40 1F 00 00 reads as 8000. The cast keeps a top
// byte of 0x80 or more from shifting into the sign bit of an int.
uint32_t U32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
} // namespace

std::shared_ptr<AudioClip> AudioClip::ParseWav(std::span<const uint8_t> b, const std::string& name,
                                               std::string& error) {
    auto fail = [&](const std::string& what, size_t at) -> std::shared_ptr<AudioClip> {
        error = name + ": " + what + " (at byte " + std::to_string(at) + ")";
        return nullptr;
    };
    if (b.size() < 12) return fail("too short for a WAV file (" + std::to_string(b.size()) + " bytes)", 0);
    if (std::memcmp(b.data(), "RIFF", 4) != 0) return fail("not a WAV file: no RIFF header", 0);
    if (std::memcmp(b.data() + 8, "WAVE", 4) != 0) return fail("not a WAV file: RIFF form is not WAVE", 8);

    bool haveFmt = false;
    size_t fmtAt = 0;
    AudioFormat format;
    uint16_t tag = 0, blockAlign = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0, dataAt = 0;

    size_t at = 12;
    // Chunks may come in any order, and a repeated fmt or data chunk replaces the earlier one.
    // Fewer than 8 trailing bytes cannot hold a chunk header and are ignored.
    while (at + 8 <= b.size()) {
        std::string id(reinterpret_cast<const char*>(b.data() + at), 4);
        // 64 bits wide, so body + size cannot wrap in the bounds check even where size_t is 32
        // bits.
        uint64_t size = U32(b.data() + at + 4);
        size_t body = at + 8;
        if (body + size > b.size())
            return fail("chunk \"" + id + "\" claims " + std::to_string(size) + " bytes but only " +
                            std::to_string(b.size() - body) + " remain (truncated file)",
                        at);
        if (id == "fmt ") {
            if (size < 16)
                return fail("fmt chunk is " + std::to_string(size) + " bytes, needs at least 16", at);
            const uint8_t* f = b.data() + body;
            tag = U16(f);
            format.channels = U16(f + 2);
            format.sampleRate = static_cast<int>(U32(f + 4));
            blockAlign = U16(f + 12);
            format.bitsPerSample = U16(f + 14);
            if (tag == kFormatExtensible) {
                if (size < 40)
                    return fail("extensible fmt chunk is " + std::to_string(size) + " bytes, needs 40", at);
                tag = U16(f + 24); // first two bytes of the sub-format GUID
            }
            haveFmt = true;
            fmtAt = at;
        } else if (id == "data") {
            data = b.data() + body;
            dataSize = static_cast<size_t>(size);
            dataAt = at;
        }
        // A 5-byte chunk at 12 has its body at 20 and the next chunk at 26. A missing final pad
        // byte just ends the loop.
        at = body + static_cast<size_t>(size) + (size & 1); // chunks are padded to even sizes
    }

    if (!haveFmt) return fail("no fmt chunk", 12);
    if (!data) return fail("no data chunk", 12);
    if (tag == kFormatFloat)
        format.isFloat = true;
    else if (tag != kFormatPcm)
        return fail("unsupported sample format " + std::to_string(tag) + " (only PCM and float)", fmtAt);
    if (format.channels < 1) return fail("no channels", fmtAt);
    // A rate too large for int went negative in the cast and is refused here too.
    if (format.sampleRate < 1) return fail("sample rate is 0", fmtAt);
    int bits = format.bitsPerSample;
    bool bitsOk = format.isFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!bitsOk) return fail("unsupported " + std::to_string(bits) + "-bit samples", fmtAt);
    // With channels and bits already checked, a match also proves blockAlign is not zero, which
    // the modulo below relies on. 24-bit stereo must give 6.
    if (blockAlign != format.BytesPerFrame())
        return fail("block align " + std::to_string(blockAlign) + " does not match " +
                        std::to_string(format.channels) + " channels of " + std::to_string(bits) + " bits",
                    fmtAt);
    if (dataSize % blockAlign != 0)
        return fail("data chunk of " + std::to_string(dataSize) + " bytes is not a whole number of " +
                        std::to_string(blockAlign) + "-byte frames",
                    dataAt);
    return std::make_shared<AudioClip>(name, format, std::vector<uint8_t>(data, data + dataSize));
}

AudioClipPtr AssetKind<AudioClip>::Load(AssetCache& assets, const std::string& path, std::string& error) {
    auto clip = assets.Get<AudioClip>(path, error);
    // The cached clip is shared, so only the first path is recorded.
    if (clip && clip->ContentPath().empty()) clip->SetContentPath(path);
    return clip;
}

} // namespace eng
