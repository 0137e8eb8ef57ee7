// Spoken lines: the selected language's voice replaces the one the content names, and the line's
// text shows while it plays.
#include "menus/Subtitles.h"
#include "tests/player/PlayerFixture.h"

namespace playertest {
namespace {

// Plays clips on one audio source and checks, a tick later, which clip is really playing and
// whether its text is on screen. Subtitles watches the sources it is given: when a clip belongs to
// one of its voice lines, it puts the selected locale's clip in its place and shows the line's
// text for as long as the source plays. The change happens during the tick, so Say plays the clip
// and then advances the world once.
class SubtitlesTest : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        StartLocalisation();
        auto& voiceObject = Object("Doctor");
        voice = &voiceObject.AddComponent<eng::AudioSource>();
        // Starts active, so finding it hidden before anything is said shows that Subtitles itself
        // put it away.
        panel = &Object("SubtitlePanel", nullptr, true);
        auto& label = Object("SubtitleLabel", panel);
        text = &label.AddComponent<eng::Text>();
        binding = &label.AddComponent<eng::LocalizedText>();
        subtitles = &Make<Subtitles>("Subtitles", [&](Subtitles& s) {
            DataVoice line;
            line.entry = "Voice_DoctorIntro";
            // Clips are ordered by locale index: 0 is English, 1 is Vietnamese.
            line.clips = {Clip("doctor_intro_en"), Clip("doctor_intro_vi")};
            DataVoice bubble;
            bubble.table = "tutorial";
            bubble.entry = "Tut_2_1";
            bubble.clips = {Clip("tutorial_2_1_en"), Clip("tutorial_2_1_vi")};
            bubble.showText = false;
            s.voiceLines = {line, bubble};
            s.sources = {voice};
            s.panel = panel;
            s.localizeStringEvent = binding;
        });
        world->Tick();
    }
    void Say(const std::string& clip) {
        voice->SetClip(Clip(clip));
        voice->Play();
        world->Tick();
    }

    eng::AudioSource* voice = nullptr;
    eng::SceneObject* panel = nullptr;
    eng::Text* text = nullptr;
    eng::LocalizedText* binding = nullptr;
    Subtitles* subtitles = nullptr;
};

TEST_F(SubtitlesTest, TheLineShowsWhileItPlaysInTheSelectedLanguage) {
    struct Case {
        int locale;
        const char* named; // the clip the content plays
        const char* heard; // the clip playing a frame later
        const char* shown; // the text on screen
    };
    // The last row goes the other way: any of a line's clips identifies it, so a Vietnamese clip
    // played in locale 0 is replaced by the English one.
    const Case cases[] = {
        {0, "doctor_intro_en", "doctor_intro_en", "You are awake. Good. Stay calm and come with me."},
        {1, "doctor_intro_en", "doctor_intro_vi", "Cậu tỉnh rồi. Tốt. Bình tĩnh và đi theo tôi."},
        {0, "doctor_intro_vi", "doctor_intro_en", "You are awake. Good. Stay calm and come with me."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.named) + " in locale " + std::to_string(c.locale));
        // Accepts either a successful change or a locale that was already selected.
        ASSERT_TRUE(eng::Localization::Get().SelectLocale(c.locale) ||
                    eng::Localization::Get().SelectedIndex() == c.locale);
        EXPECT_FALSE(panel->ActiveSelf()) << "nothing is said yet";
        Say(c.named);
        EXPECT_EQ(voice->clip, Clip(c.heard));
        EXPECT_TRUE(voice->IsPlaying());
        EXPECT_TRUE(panel->ActiveSelf());
        EXPECT_EQ(text->text, c.shown);
        voice->Stop();
        // One tick is needed for the stop to be noticed; it also leaves the panel hidden for the
        // next case.
        world->Tick();
        EXPECT_FALSE(panel->ActiveSelf()) << "the text goes with the voice";
    }
}

TEST_F(SubtitlesTest, ABubblesLineGetsItsLanguageButNoTextAndAStrangeClipIsLeftAlone) {
    eng::Localization::Get().SelectLocale(1);
    Say("tutorial_2_1_en");
    EXPECT_EQ(voice->clip, Clip("tutorial_2_1_vi"));
    EXPECT_FALSE(panel->ActiveSelf()) << "the bubble shows its own text";
    // This clip is in neither voice line, so it keeps playing as it is and no line counts as
    // showing.
    Say("door_open");
    EXPECT_EQ(voice->clip, Clip("door_open"));
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(subtitles->Showing(), nullptr);
}

} // namespace
} // namespace playertest
