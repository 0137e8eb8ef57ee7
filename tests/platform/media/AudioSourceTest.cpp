// Audio sources: play, pause, stop, clip changes, looping, mute, and what the device is told.
#include "platform/media/AudioSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/media/AudioSystem.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace eng {
namespace {

// Writes down what the device would be asked to do.
struct RecordingOutput : AudioOutput {
    // Holds the calls in the order the device got them. The voice number is left out of the text,
    // which is enough because the fixture has a single source.
    std::vector<std::string> calls;
    void Play(uint64_t, const AudioClip& clip, bool loop, float volume, float from) override {
        calls.push_back("play " + clip.Name() + " loop=" + std::to_string(loop) + " vol=" + Num(volume) +
                        " from=" + Num(from));
    }
    void Stop(uint64_t) override { calls.push_back("stop"); }
    void Pause(uint64_t) override { calls.push_back("pause"); }
    void Resume(uint64_t) override { calls.push_back("resume"); }
    void SetVolume(uint64_t, float v) override { calls.push_back("volume " + Num(v)); }
    void SetLoop(uint64_t, bool loop) override { calls.push_back("loop " + std::to_string(loop)); }
    // Rounds to two decimals so that volumes and start times can be compared as exact strings: 0.5
    // becomes "0.50".
    static std::string Num(float v) {
        char s[16];
        std::snprintf(s, sizeof s, "%.2f", v);
        return s;
    }
    // Empties the list while returning it, so that each expectation sees just the calls made since
    // the last Take.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;
constexpr float kFrame = 1.0f / 60.0f;

class AudioSourceTest : public ::testing::Test {
  protected:
    World world;
    RecordingOutput device;
    // The system is built from the world and the device, so both must be declared above it.
    AudioSystem audio{world, device};
    AudioClipPtr second = AudioClip::Silence("second", 1.0f);
    SceneObject& object = world.CreateObject("Speaker");
    AudioSource& source = object.AddComponent<AudioSource>();

    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearRecent();
        source.clip = AudioClip::Silence("one", 1.0f);
    }
};

TEST_F(AudioSourceTest, PlayAlwaysStartsFromTheBeginning) {
    source.Play();
    world.RunFor(0.5f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.5f, 2 * kFrame);
    source.Play();
    EXPECT_EQ(source.Time(), 0.0f);
    // The first tick after Play adds no time and the second adds one frame. A clock read after
    // RunFor can therefore lag a little, which is why the longer runs below allow two frames of
    // error.
    world.Tick();
    EXPECT_EQ(source.Time(), 0.0f) << "time counts from the frame after the start";
    world.Tick();
    EXPECT_NEAR(source.Time(), kFrame, 1e-6);

    source.Pause();
    source.Play();
    EXPECT_TRUE(source.IsPlaying()) << "playing a paused source restarts it";
    EXPECT_EQ(source.Time(), 0.0f);
}

TEST_F(AudioSourceTest, TwoPlaysInOneFrameAreHeardAsTheSecond) {
    // Neither Play reaches the device at once. It is told during the tick, when just the last
    // start is left, so the first clip leaves no trace in the recorded calls.
    source.Play();
    source.clip = second;
    source.Play();
    world.Tick();
    EXPECT_EQ(device.Take(), (Calls{"play second loop=0 vol=1.00 from=0.00"}));
}

TEST_F(AudioSourceTest, PuttingAnotherClipOnAPlayingSourceStopsIt) {
    struct Case {
        const char* name;
        bool paused;
        bool useSetter;
    };
    // A clip can be replaced by writing the field or by calling the setter, while playing or
    // paused. All four combinations must end in the same stopped state.
    for (Case c : {Case{"field, playing", false, false}, Case{"setter, playing", false, true},
                   Case{"field, paused", true, false}, Case{"setter, paused", true, true}}) {
        SCOPED_TRACE(c.name);
        source.clip = AudioClip::Silence("one", 1.0f);
        source.Play();
        world.RunFor(0.25f);
        if (c.paused) source.Pause();
        // This tick passes the start, and the pause if there is one, to the device. Take then
        // drops them, so the list checked below can hold nothing but the stop.
        world.Tick();
        device.Take();
        if (c.useSetter)
            source.SetClip(second);
        else
            source.clip = second;
        // The queries must be right before the next tick, even when the clip was changed by a
        // plain field write. The device's stop is read after that tick.
        EXPECT_FALSE(source.IsPlaying());
        EXPECT_FALSE(source.IsPaused());
        EXPECT_EQ(source.Time(), 0.0f);
        world.Tick();
        EXPECT_EQ(device.Take(), (Calls{"stop"}));
        source.UnPause();
        EXPECT_FALSE(source.IsPlaying()) << "the old playback is gone, not paused";
    }
    // The loop left the second clip on the source, so SetClip gets the clip that is already there
    // and playback must survive it.
    source.Play();
    source.SetClip(second);
    EXPECT_TRUE(source.IsPlaying()) << "the same clip again changes nothing";
}

TEST_F(AudioSourceTest, TheEndOfTheClipStopsOrWraps) {
    struct Case {
        bool loop;
        float seconds;
        bool playing;
        float time;
    };
    // With a clip of one second, a looping source reads the remainder: after 3.5 s it has wrapped
    // three times and stands at 0.5. A source that does not loop is stopped after 1.1 s and reads
    // 0.
    const Case cases[] = {
        {false, 0.9f, true, 0.9f},
        {false, 1.1f, false, 0.0f},
        {true, 1.25f, true, 0.25f},
        {true, 3.5f, true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.loop ? "looping" : "once") + " after " + std::to_string(c.seconds) + " s");
        source.Stop();
        source.loop = c.loop;
        source.Play();
        world.RunFor(c.seconds);
        EXPECT_EQ(source.IsPlaying(), c.playing);
        EXPECT_NEAR(source.Time(), c.time, 2 * kFrame);
    }
    // The last case left the source playing in a loop. The new Play replaces that playback without
    // a stop in front, and the one stop in the list comes from the clip running out.
    device.Take();
    source.loop = false;
    source.Play();
    world.RunFor(1.1f);
    EXPECT_EQ(device.Take(), (Calls{"play one loop=0 vol=1.00 from=0.00", "stop"}));
}

TEST_F(AudioSourceTest, MuteSilencesWithoutStopping) {
    source.mute = true;
    source.volume = 0.5f;
    // A muted start reaches the device as a play at volume 0. Unmuting later sends just the real
    // volume, so the sound is already half way through when it becomes audible.
    source.Play();
    world.RunFor(0.5f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.5f, 2 * kFrame);
    source.mute = false;
    world.Tick();
    EXPECT_EQ(device.Take(), (Calls{"play one loop=0 vol=0.00 from=0.00", "volume 0.50"}));
    source.mute = true;
    source.mute = false;
    world.Tick();
    EXPECT_TRUE(device.Take().empty()) << "no change within a frame, nothing sent";
}

TEST_F(AudioSourceTest, PauseHoldsTimeAndPlaybackRunsOnUnscaledTime) {
    source.Play();
    world.RunFor(0.5f);
    source.Pause();
    // Compared exactly, with no frame of tolerance, because a paused source may not add even one
    // tick.
    float held = source.Time();
    world.RunFor(1.0f);
    EXPECT_EQ(source.Time(), held);
    EXPECT_TRUE(source.IsPaused());
    EXPECT_FALSE(source.IsPlaying());
    source.UnPause();
    world.SetTimeScale(0); // a pause menu: the sound goes on
    world.RunFor(0.25f);
    EXPECT_NEAR(source.Time(), held + 0.25f, 2 * kFrame);
    // Read once for the whole run: the voice is resumed, not started a second time, and the time
    // scale of 0 sends the device nothing.
    EXPECT_EQ(device.Take(), (Calls{"play one loop=0 vol=1.00 from=0.00", "pause", "resume"}));

    // If Pause marked a stopped source as paused, the UnPause after it would start the sound.
    source.Stop();
    source.Pause();
    source.UnPause();
    EXPECT_FALSE(source.IsPlaying()) << "pausing a stopped source does nothing";
}

TEST_F(AudioSourceTest, ActivationAndClipsDecideWhetherAnythingPlays) {
    source.clip = nullptr;
    source.Play();
    EXPECT_FALSE(source.IsPlaying()) << "a cue without a clip stays silent";

    source.clip = second;
    source.Play();
    object.SetActive(false);
    EXPECT_FALSE(source.IsPlaying()) << "deactivation stops the source";
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    // Just the Play on the inactive object warns. Deactivating the object, or playing without a
    // clip, does not add to this count.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "inactive"), 1);

    // Set while the object is inactive, so that activation itself starts the clip, with no Play
    // call and no tick in between.
    source.playOnActivate = true;
    object.SetActive(true);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(source.Time(), 0.0f);
}

TEST_F(AudioSourceTest, DestroyingAPlayingSourceStopsItsVoice) {
    source.Play();
    // The voice must have started on the device before the object goes, or there would be nothing
    // to stop.
    world.Tick();
    device.Take();
    world.Destroy(object);
    world.Tick();
    EXPECT_EQ(device.Take(), (Calls{"stop"}));
}

} // namespace
} // namespace eng
