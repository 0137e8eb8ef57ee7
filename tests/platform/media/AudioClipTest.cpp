// Reading WAV files: the formats content uses, and the errors a broken file must give.
#include "platform/media/AudioClip.h"
#include "platform/runtime/Log.h"

#include "platform/media/AudioSource.h"
#include "platform/runtime/World.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace eng {
namespace {
namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// WAV numbers are stored low byte first. Bits above the lower 16 are dropped, which Put32 relies
// on being told apart by its caller: it passes the low half, then the high half, so 44100 (0xAC44)
// becomes 44 AC 00 00.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Copies exactly four characters, so shorter names need their padding spelled out, as in "fmt "
// and "AVI ".
void PutId(Bytes& b, const char* id) {
    b.insert(b.end(), id, id + 4);
}

// The tests fill this by position, as in {1, 2, 44100, 16}, so the order of the fields matters.
// The defaults describe 16-bit mono PCM at 8000 Hz, 2 bytes a frame.
struct Fmt {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    int blockAlign = -1; // -1: the right one
};

Bytes FmtChunk(const Fmt& f) {
    Bytes b;
    PutId(b, "fmt ");
    bool ext = f.tag == 0xFFFE;
    // The plain format body is 16 bytes. The extensible one adds a 2-byte size field and the 22
    // bytes it announces, which makes 40.
    Put32(b, ext ? 40 : 16);
    Put16(b, f.tag);
    Put16(b, f.channels);
    Put32(b, f.rate);
    // Bytes in one frame: 2 channels of 24 bits give 6. The division rounds down, so 12-bit mono
    // would give 1, and the test for it sets its own value.
    uint16_t align = f.blockAlign >= 0 ? f.blockAlign : f.channels * f.bits / 8;
    Put32(b, f.rate * align);
    Put16(b, align);
    Put16(b, f.bits);
    if (ext) {
        Put16(b, 22);     // extension size
        Put16(b, f.bits); // valid bits
        Put32(b, 0);      // channel mask
        Put16(b, 1);      // sub-format: PCM, then the rest of the GUID
        // Fills up the 16-byte sub-format with zeros instead of the standard GUID's tail. The
        // loader is expected to accept this, so the two bytes before it are what tells it the
        // format.
        for (int i = 0; i < 14; ++i)
            b.push_back(0);
    }
    return b;
}

// The declared size and the number of bytes really written are separate, so a test can make a
// chunk that promises more than it holds. Odd contents get a pad byte that the declared size
// leaves out: Chunk("LIST", 3, 3) is 8 + 3 + 1 = 12 bytes.
Bytes Chunk(const char* id, uint32_t declared, size_t actual) {
    Bytes b;
    PutId(b, id);
    Put32(b, declared);
    b.resize(b.size() + actual, 0);
    if (actual & 1) b.push_back(0);
    return b;
}

Bytes Riff(const std::vector<Bytes>& chunks, const char* form = "WAVE") {
    Bytes body;
    PutId(body, form);
    for (auto& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    PutId(b, "RIFF");
    // The RIFF size counts the form name and the chunks, but not the 8 bytes of "RIFF" and the
    // size itself.
    Put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

class AudioClipTest : public ::testing::Test {
  protected:
    // Named after the process and the running test, so tests running side by side do not share
    // files.
    fs::path dir =
        fs::temp_directory_path() / ("facility_audio_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // Replaces a file of the same name and returns its full path. The stream is a temporary, so
    // the file is closed before the path is returned. A folder within the name has to exist
    // already.
    std::string Write(const std::string& name, const Bytes& bytes) {
        std::string file = (dir / name).string();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return file;
    }
};

TEST_F(AudioClipTest, ReadsTheFormatsContentUses) {
    struct Case {
        const char* name;
        Fmt fmt;
        uint32_t frames;
        bool listChunkFirst; // an odd-sized chunk before the samples must be skipped with its pad byte
        float seconds;
        bool isFloat;
    };
    // Seconds are frames / rate: 11025 / 22050 = 0.5. The extensible case carries its PCM tag in
    // the sub-format and also has the odd-sized chunk ahead of the format.
    const Case cases[] = {
        {"16-bit stereo", {1, 2, 44100, 16}, 4410, false, 0.1f, false},
        {"8-bit mono", {1, 1, 8000, 8}, 8000, false, 1.0f, false},
        {"float mono", {3, 1, 48000, 32}, 24000, false, 0.5f, true},
        {"extensible 24-bit", {0xFFFE, 2, 22050, 24}, 11025, true, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t frameBytes = c.fmt.channels * c.fmt.bits / 8;
        std::vector<Bytes> chunks;
        if (c.listChunkFirst) chunks.push_back(Chunk("LIST", 3, 3));
        chunks.push_back(FmtChunk(c.fmt));
        chunks.push_back(Chunk("data", c.frames * frameBytes, c.frames * frameBytes));
        std::string error;
        // Every case writes over the same file. Samples are read from disk only when asked for, so
        // Pcm has to be called before the next case replaces it.
        auto clip = AudioClip::LoadWav(Write("ok.wav", Riff(chunks)), error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->Format().sampleRate, static_cast<int>(c.fmt.rate));
        EXPECT_EQ(clip->Format().channels, c.fmt.channels);
        EXPECT_EQ(clip->Format().bitsPerSample, c.fmt.bits);
        EXPECT_EQ(clip->Format().isFloat, c.isFloat);
        EXPECT_EQ(clip->FrameCount(), c.frames);
        EXPECT_EQ(clip->Pcm().size(), c.frames * frameBytes);
        EXPECT_NEAR(clip->Length(), c.seconds, 1e-6);
    }
}

TEST_F(AudioClipTest, AFileClipHoldsItsSamplesOnlyWhileAskedFor) {
    Bytes data = Chunk("data", 8, 8);
    // Starts after the 8 bytes of chunk name and size. The samples become 56, 63 and so on up to
    // 105, all different, so zeros or shifted bytes would not pass for them.
    for (size_t i = 8; i < data.size(); ++i)
        data[i] = uint8_t(i * 7);
    const Bytes file = Riff({FmtChunk({1, 1, 8000, 16}), data});
    std::string error;
    auto clip = AudioClip::LoadWav(Write("voice.wav", file), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_FALSE(clip->HoldsPcm()) << "checked at load, read when the device asks";
    // 8 bytes at 2 bytes a frame, known without the samples being held.
    EXPECT_EQ(clip->FrameCount(), 4);
    const Bytes samples(data.begin() + 8, data.end());
    EXPECT_EQ(clip->Pcm(), samples);
    clip->ReleasePcm();
    EXPECT_FALSE(clip->HoldsPcm());
    EXPECT_EQ(clip->Pcm(), samples) << "read again after it was let go";

    // The file gone or changed since: silent, and the log names the file.
    struct Case {
        const char* name;
        bool remove;
        Bytes replacement;
    };
    // "shorter now" is a valid WAV file of 2 frames, but it no longer fits the 4 frames found at
    // load, so it counts as a failure just like a missing or broken file.
    const Case cases[] = {
        {"removed", true, {}},
        {"shorter now", false, Riff({FmtChunk({1, 1, 8000, 16}), Chunk("data", 4, 4)})},
        {"broken now", false, Bytes{'R', 'I', 'F', 'F'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written and loaded afresh for each case, before the file is removed or replaced behind
        // the clip's back.
        auto again = AudioClip::LoadWav(Write("gone.wav", file), error);
        ASSERT_TRUE(again) << error;
        if (c.remove)
            fs::remove(dir / "gone.wav");
        else
            Write("gone.wav", c.replacement);
        Log::ClearRecent();
        Log::SetEcho(false);
        EXPECT_TRUE(again->Pcm().empty());
        // A second request after the failure: it must be silent too, and must not log the error
        // again.
        EXPECT_TRUE(again->Pcm().empty());
        Log::SetEcho(true);
        EXPECT_EQ(Log::Count(LogLevel::Error, "gone.wav"), 1) << "once, not on every call";
        EXPECT_EQ(again->FrameCount(), 4) << "its length stays what was loaded";
    }
    // A clip made in memory has nowhere to read its samples from again: it keeps them.
    auto made = AudioClip::Silence("made", 0.5f);
    // Has no effect on a clip without a file. The half second of silence takes 8000 bytes, and all
    // of them are still there.
    made->ReleasePcm();
    EXPECT_TRUE(made->HoldsPcm());
    EXPECT_EQ(made->Pcm().size(), 8000u);
}

TEST_F(AudioClipTest, BrokenFilesNameTheFileAndTheFault) {
    Fmt good;
    Bytes fmt = FmtChunk(good), data = Chunk("data", 200, 200);
    // Builds a file that differs from the good one in its format chunk only. The change works on a
    // copy, so the cases do not affect each other.
    auto withFmt = [&](std::function<void(Fmt&)> change) {
        Fmt f = good;
        change(f);
        return Riff({FmtChunk(f), data});
    };
    struct Case {
        const char* name;
        Bytes bytes;
        const char* fault;
    };
    const Case cases[] = {
        {"short", Bytes{'R', 'I', 'F', 'F'}, "too short"},
        {"not_riff",
         [] {
             // 44 bytes are enough to get past the "too short" check, so it is the wrong first
             // four letters that are reported.
             Bytes b(44, 0);
             std::memcpy(b.data(), "OggS", 4);
             return b;
         }(),
         "no RIFF header"},
        {"not_wave", Riff({fmt, data}, "AVI "), "not WAVE"},
        {"no_fmt", Riff({data}), "no fmt chunk"},
        {"no_data", Riff({fmt}), "no data chunk"},
        {"adpcm", withFmt([](Fmt& f) { f.tag = 2; }), "unsupported sample format 2"},
        {"12_bit", withFmt([](Fmt& f) {
             // The block align is set by hand because 12 / 8 rounds down to 1; with 2, the bit
             // depth is the fault left to find.
             f.bits = 12;
             f.blockAlign = 2;
         }),
         "unsupported 12-bit"},
        {"no_channels", withFmt([](Fmt& f) {
             f.channels = 0;
             f.blockAlign = 0;
         }),
         "no channels"},
        {"rate_0", withFmt([](Fmt& f) { f.rate = 0; }), "sample rate is 0"},
        {"bad_align", withFmt([](Fmt& f) { f.blockAlign = 3; }), "block align 3"},
        {"partial_frame", Riff({fmt, Chunk("data", 201, 201)}), "not a whole number"},
        {"truncated",
         [&] {
             // The header announces 1000 bytes of samples and none follow.
             Bytes b = Riff({fmt, Chunk("data", 1000, 0)});
             return b;
         }(),
         "truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = Write(std::string(c.name) + ".wav", c.bytes), error;
        EXPECT_FALSE(AudioClip::LoadWav(file, error));
        // The full path must be in the message, not just the file's name.
        EXPECT_NE(error.find(file), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(AudioClip::LoadWav((dir / "missing.wav").string(), error));
    EXPECT_NE(error.find("missing.wav"), std::string::npos) << error;
}

TEST_F(AudioClipTest, AssetCacheSharesOneClipPerPath) {
    Fmt f;
    // 1600 bytes are 800 frames at 2 bytes each, which is 0.1 s at 8000 Hz.
    Write("step.wav", Riff({FmtChunk(f), Chunk("data", 1600, 1600)}));
    AssetCache cache(dir.string());
    std::string error;
    auto a = cache.Get<AudioClip>("step.wav", error);
    auto b = cache.Get<AudioClip>("step.wav", error);
    ASSERT_TRUE(a) << error;
    // Compares the pointers: the second request must return the very same clip, not an equal copy.
    EXPECT_EQ(a, b);
    EXPECT_NEAR(a->Length(), 0.1f, 1e-6);
    Write("bad.wav", Bytes(20, 0));
    EXPECT_FALSE(cache.Get<AudioClip>("bad.wav", error));
    EXPECT_NE(error.find("bad.wav"), std::string::npos);
}

// What the scene loader offers a field: assets from one folder, errors recorded with their place.
struct FolderContext final : LoadContext {
    AssetCache cache;
    std::vector<std::string> errors;
    explicit FolderContext(const std::string& root) : cache(root) {}
    // The place goes first, which is what lets the test below check that an error starts with the
    // component's path.
    void Error(const std::string& p, const std::string& m) override { errors.push_back(p + ": " + m); }
    // Neither clip nor loop refers to a scene object, so nothing has to be resolved later.
    void DeferObject(const std::string&, const std::string&,
                     std::function<std::string(SceneObject*)>) override {}
    AssetCache& Assets() override { return cache; }
};

TEST_F(AudioClipTest, AClipFieldNamesItsFileInContent) {
    fs::create_directories(dir / "audio");
    // 3200 bytes are 1600 frames, or 0.2 s at 8000 Hz.
    Write("audio/step.wav", Riff({FmtChunk(Fmt{}), Chunk("data", 3200, 3200)}));
    World world;
    auto& source = world.CreateObject("Player").AddComponent<AudioSource>();
    const ClassInfo& info = *ComponentRegistry::Get().Find("AudioSource");
    const std::string at = "/objects/0/components/1";

    FolderContext ctx(dir.string());
    ASSERT_TRUE(
        ReadFields(info, source, Json::parse(R"({"clip": "audio/step.wav", "loop": true})"), ctx, at));
    ASSERT_TRUE(source.clip);
    EXPECT_NEAR(source.clip->Length(), 0.2f, 1e-6);
    // Written back as the path relative to the content folder, just as it was read, and not as the
    // full path on disk.
    EXPECT_EQ(WriteFields(source)["clip"], "audio/step.wav");

    struct Case {
        const char* fields;
        const char* error;
    };
    // A missing file, a value of the wrong type, and a path that climbs out of the content folder,
    // which is refused with an error of its own.
    for (Case c : {Case{R"({"clip": "audio/missing.wav"})", "/clip: asset file"},
                   Case{R"({"clip": 3})", "/clip: expected the path of a WAV file"},
                   Case{R"({"clip": "../secret.wav"})", "/clip: asset path \"../secret.wav\" leaves"}}) {
        SCOPED_TRACE(c.fields);
        // A new context for each case, so exactly one error is expected in it.
        FolderContext bad(dir.string());
        EXPECT_FALSE(ReadFields(info, source, Json::parse(c.fields), bad, at));
        ASSERT_EQ(bad.errors.size(), 1u);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the message begins with the component's place.
        EXPECT_EQ(bad.errors[0].rfind(at, 0), 0u) << bad.errors[0];
        EXPECT_NE(bad.errors[0].find(c.error), std::string::npos) << bad.errors[0];
    }
    FolderContext none(dir.string());
    // Null is a valid value that leaves the field without a clip, unlike the wrong types and paths
    // above.
    EXPECT_TRUE(ReadFields(info, source, Json::parse(R"({"clip": null})"), none, at));
    EXPECT_FALSE(source.clip);
}

} // namespace
} // namespace eng
