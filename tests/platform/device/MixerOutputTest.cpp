// The SDL2_mixer output on SDL's dummy sound driver: one channel per voice, play, pause, resume,
// stop, loops, clip formats; and silence with one warning when no device opens.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/device/MixerOutput.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/media/AudioSystem.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

using namespace eng;

namespace {
// Plays synthetic clips through a MixerOutput opened on SDL's dummy driver and checks the result
// by voice id. Tone builds PCM in memory, and the Mixer fixture opens a fresh output before each
// of its tests, which then drive Play, Pause, Stop and Update and read back IsPlaying, ChannelOf
// and the counts of converted clips. The driver name lives in the process environment, so it has
// to be set before Open. Playback runs in real time, so checks on a clip ending poll through
// Within instead of assuming a moment.
std::shared_ptr<AudioClip> Tone(float seconds, int bits, int channels = 1, int rate = 22050) {
    AudioFormat f{rate, channels, bits, false};
    size_t frames = size_t(seconds * float(rate));
    std::vector<uint8_t> pcm(frames * size_t(f.BytesPerFrame()));
    for (size_t i = 0; i < frames * size_t(channels); ++i) {
        float v = 0.5f * std::sin(float(i) * 0.05f);
        int32_t s = int32_t(v * 2147483647.0f);
        // Keeps the top `bits` bits of the 32-bit sample, low byte first: at 16 bits the shifts
        // are 16 and 24, at 24 bits they are 8, 16 and 24.
        for (int b = 0; b < bits / 8; ++b)
            pcm[i * size_t(bits / 8) + size_t(b)] = uint8_t(s >> (32 - bits + 8 * b));
    }
    return std::make_shared<AudioClip>("tone" + std::to_string(bits), f, std::move(pcm));
}

// Waits (real time, generously) until `done` or two seconds pass.
template <class F> bool Within(F done) {
    // 200 rounds of 10 ms make the two seconds; a condition already true returns without any
    // delay.
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        SDL_Delay(10);
    }
    // One last look, since the final delay comes after the final check in the loop.
    return done();
}

struct Mixer : ::testing::Test {
    MixerOutput out;
    void SetUp() override {
        // SDL reads this variable when its audio starts, so it comes before Open; the 1 overwrites
        // whatever value the environment already held.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(out.Open()) << "the dummy sound driver should always open";
    }
};

TEST_F(Mixer, OneChannelPerVoice) {
    auto a = Tone(1, 16), b = Tone(1, 16);
    out.Play(1, *a, false, 1, 0);
    out.Play(2, *b, false, 1, 0);
    EXPECT_NE(out.ChannelOf(1), out.ChannelOf(2));
    int channel = out.ChannelOf(1);
    // Voice 1 moves on to the other clip while voice 2 is still playing that same clip, so one
    // clip can sound on two channels.
    out.Play(1, *b, false, 0.5f, 0); // the same voice replaces what it played
    EXPECT_EQ(out.ChannelOf(1), channel);
    EXPECT_TRUE(out.IsPlaying(1));
    EXPECT_TRUE(out.IsPlaying(2));
}

TEST_F(Mixer, PauseResumeStop) {
    auto a = Tone(1, 16);
    // Looping, so the voice cannot run out by itself between two checks and pass for paused or
    // stopped.
    out.Play(7, *a, true, 1, 0);
    out.Pause(7);
    // A paused voice counts as not playing, yet Resume has to bring it back without another Play.
    EXPECT_FALSE(out.IsPlaying(7));
    out.Resume(7);
    EXPECT_TRUE(out.IsPlaying(7));
    out.Stop(7);
    EXPECT_FALSE(out.IsPlaying(7));
    EXPECT_EQ(out.ChannelOf(7), -1);
    out.Stop(7); // twice, and for voices never seen: nothing happens
    out.Pause(99);
    out.SetVolume(99, 0.5f);
}

TEST_F(Mixer, OneShotEndsLoopGoesOn) {
    // Both voices share this 50 ms clip, so by the time voice 1 has ended, voice 2 can only still
    // be playing because it went round again.
    auto shortClip = Tone(0.05f, 16);
    out.Play(1, *shortClip, false, 1, 0);
    out.Play(2, *shortClip, true, 1, 0);
    EXPECT_TRUE(Within([&] { return !out.IsPlaying(1); })) << "a one-shot clip should end";
    EXPECT_TRUE(out.IsPlaying(2));
    // Turning the loop off doesn't cut the sound: the pass under way runs to its end, hence the
    // wait.
    out.SetLoop(2, false);
    EXPECT_TRUE(Within([&] { return !out.IsPlaying(2); })) << "a loop turned off ends its pass";
}

TEST_F(Mixer, LoopStartedPartWayComesBackFromTheStart) {
    auto clip = Tone(0.1f, 16);
    out.Play(3, *clip, true, 1, 0.08f);
    // The tail ends after about 20 ms; each Update restarts the whole clip looping.
    EXPECT_TRUE(Within([&] {
        out.Update();
        return out.IsPlaying(3);
    }));
    // Within may return on its first look, while the tail still sounds. This delay outlasts the
    // tail, so the voice plays on only if an Update has started the clip again.
    SDL_Delay(150);
    out.Update();
    EXPECT_TRUE(out.IsPlaying(3));
    // Past the end of the clip nothing plays.
    out.Play(4, *clip, false, 1, 5.0f);
    // The offset of 5 s lies far beyond the 0.1 s clip; the voice must stay silent rather than
    // wrap round or start at zero.
    EXPECT_FALSE(out.IsPlaying(4));
}

TEST_F(Mixer, ConvertsEveryClipFormatOnce) {
    // All four alive at once: a freed clip's address may be reused by the next one.
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (int bits : {8, 16, 24, 32}) {
        auto& clip = clips.emplace_back();
        // Tone writes signed samples, while 8-bit PCM is unsigned, so that case gets its own
        // buffer of silence at the midpoint 128: 1600 bytes over 2 channels are 800 frames, or 0.1
        // s at 8000 Hz.
        clip = bits == 8 ? std::make_shared<AudioClip>("u8", AudioFormat{8000, 2, 8, false},
                                                       std::vector<uint8_t>(1600, 128))
                         : Tone(0.2f, bits, 2, 44100);
        // The bit depth serves as the voice id, which keeps the four voices apart.
        out.Play(uint64_t(bits), *clip, false, 1, 0);
        EXPECT_TRUE(out.IsPlaying(uint64_t(bits))) << bits << "-bit";
    }
    EXPECT_EQ(out.ConvertedClips(), 4);
}

TEST_F(Mixer, ConvertedLengthFollowsTheDeviceRate) {
    // A whole second at any source rate converts to a second at the device's rate.
    for (int rate : {8000, 22050, 44100, 48000}) {
        auto clip = Tone(1, 16, 1, rate);
        // ConvertedBytes covers the clips of earlier rounds too, so only the growth across this
        // Play measures the new clip.
        size_t before = out.ConvertedBytes();
        out.Play(uint64_t(rate), *clip, false, 1, 0);
        int deviceRate = 0, channels = 0;
        Uint16 format = 0;
        ASSERT_TRUE(Mix_QuerySpec(&deviceRate, &format, &channels));
        // Bytes per device frame are channels times sample bits over 8: stereo at 16 bits gives 4,
        // so a second at 44100 Hz would be 176400 bytes.
        double frames = double(out.ConvertedBytes() - before) / (channels * SDL_AUDIO_BITSIZE(format) / 8);
        // One percent leaves room for rounding in the resampler, about 441 frames at 44100 Hz.
        EXPECT_NEAR(frames, deviceRate, deviceRate * 0.01) << rate << " Hz";
        out.Stop(uint64_t(rate));
    }
}

TEST_F(Mixer, KeepsConvertedClipsWithinTheBudgetButNeverOneThatPlays) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (int i = 0; i < 4; ++i)
        clips.push_back(Tone(1, 16));
    out.Play(1, *clips[0], true, 1, 0); // a loop that goes on
    // The four clips have the same length and format, so this one size stands for each of them
    // once converted.
    const size_t one = out.ConvertedBytes();
    out.SetKeptBytes(one * 2);
    out.Play(2, *clips[1], false, 1, 0);
    // Stopping makes the clip one that may be dropped; the third clip then takes the total to
    // three against a budget of two.
    out.Stop(2);
    out.Play(3, *clips[2], false, 1, 0);
    out.Stop(3);
    EXPECT_EQ(out.ConvertedClips(), 2) << "the oldest finished clip goes, the loop stays";
    EXPECT_LE(out.ConvertedBytes(), one * 2);
    EXPECT_TRUE(out.IsPlaying(1));
    // A budget smaller than what plays keeps what plays.
    out.SetKeptBytes(0);
    out.Play(4, *clips[3], true, 1, 0);
    // Clips 0 and 3 are looping and stay despite the zero budget; clip 2, stopped earlier, is
    // gone.
    EXPECT_EQ(out.ConvertedClips(), 2);
    EXPECT_TRUE(out.IsPlaying(1));
    EXPECT_TRUE(out.IsPlaying(4));
    // A dropped clip converts again when it plays again.
    out.Play(2, *clips[1], false, 1, 0);
    EXPECT_TRUE(out.IsPlaying(2));
}

TEST_F(Mixer, AFileClipLetsItsSamplesGoOnceConverted) {
    // The process id in the name keeps test runs going on at the same time from writing over each
    // other's file.
    const std::string file =
        (std::filesystem::temp_directory_path() / ("facility_mixer_" + std::to_string(::getpid()) + ".wav"))
            .string();
    {
        std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A',  'V',  'E',  'f', 'm',  't',
                                  ' ', 16,  0,   0,   0,  1, 0,   1,   0,   0x40, 0x1f, 0,    0,   0x80, 0x3e,
                                  0,   0,   2,   0,   16, 0, 'd', 'a', 't', 'a',  0x80, 0x0c, 0,   0};
        b.resize(b.size() + 3200, 0);
        // RIFF's size field leaves out its own first 8 bytes: 44 of header and 3200 of samples
        // make 3244, so 3236 is stored.
        uint32_t riff = uint32_t(b.size() - 8);
        std::memcpy(&b[4], &riff, 4);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before LoadWav opens it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    std::string error;
    auto clip = AudioClip::LoadWav(file, error);
    ASSERT_TRUE(clip) << error;
    out.Play(1, *clip, true, 1, 0);
    EXPECT_TRUE(out.IsPlaying(1));
    EXPECT_FALSE(clip->HoldsPcm()) << "the device has its own converted copy";
    out.Play(2, *clip, false, 1, 0); // the same clip again: no second read
    EXPECT_FALSE(clip->HoldsPcm());
    EXPECT_EQ(out.ConvertedClips(), 1);
    std::filesystem::remove(file);
}

TEST_F(Mixer, DrivesTheAudioSystem) {
    World world;
    // Declared after the world, and so destroyed before it; the fixture's output outlives both.
    AudioSystem audio(world, out);
    auto& source = world.CreateObject("Speaker").AddComponent<AudioSource>();
    source.clip = Tone(1, 16);
    source.loop = true;
    source.Play();
    // The output is looked at only after a Tick, here and after each later call on the source,
    // since the tick is what carries the source's state to the device.
    world.Tick();
    EXPECT_TRUE(out.IsPlaying(source.Voice()));
    source.Pause();
    world.Tick();
    EXPECT_FALSE(out.IsPlaying(source.Voice()));
    source.UnPause();
    world.Tick();
    EXPECT_TRUE(out.IsPlaying(source.Voice()));
    source.Stop();
    world.Tick();
    EXPECT_FALSE(out.IsPlaying(source.Voice()));
}

// A plain TEST, because the fixture's SetUp asserts that a device opens.
TEST(MixerWithoutDevice, IsSilentAndSaysSoOnce) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Log::ClearRecent();
    Log::SetEcho(false);
    MixerOutput out;
    EXPECT_FALSE(out.Open());
    auto clip = Tone(0.1f, 16);
    out.Play(1, *clip, true, 1, 0);
    out.Update();
    EXPECT_FALSE(out.IsPlaying(1));
    // Open, Play and Update have each met the absent device by now, and together they may log the
    // warning only once.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "no audio device"), 1);
    // Echo and the driver name are shared by the whole process, so both are put back for the tests
    // that run after this one.
    Log::SetEcho(true);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

} // namespace
