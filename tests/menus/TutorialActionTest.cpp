// Tutorials: one-time and repeating bubbles and their keys per chapter and bubble, the bubble's
// slide, the first-time pick tutorial, and chapter 1's drone-control tutorial with its popup.
#include "tests/player/PlayerFixture.h"

namespace playertest {
namespace {

// Sets up a player, an audio manager and a tutorial object with six bubbles, then checks what each
// tutorial shows, stores and does to the player's control. Bubbles, the pick overlay and the drone
// tutorial share one TutorialAction; the last two take control away while open and hand it back on
// closing. Keys in the preference store decide whether a one-time tutorial may still appear. Much
// of the behaviour runs over time, so tests advance the world with Tick or RunFor between a call
// and its result.
class TutorialActionTest : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        BuildCore();
        BuildPlayer();
        bubble = &Object("Bubble");
        // The bubble's resting place: slides change y from 20 to -114 and back, and x must still
        // be 15 at the end.
        bubble->GetTransform().SetLocalPosition(vec3(15, 20, 0));
        auto& label = bubble->AddComponent<eng::Text>();
        auto& binding = bubble->AddComponent<eng::LocalizedText>();
        pickOverlay = &Object("TutPick", nullptr, false);
        flycamOverlay = &Object("TutControlFlycam", nullptr, false);
        tutCamera = &Object("CameraTutControlFlycam", nullptr, false);
        tutCamera->AddComponent<eng::Camera>().priority = 10;
        tut = &Make<TutorialAction>("Tutorials", [&](TutorialAction& t) {
            // Bubble numbers start at 1 while the list starts at 0, so bubble 3 is dataTuts[2],
            // and 0 and 7 both fall outside the six entries.
            for (int i = 1; i <= 6; ++i)
                t.dataTuts.push_back({"Tut_1_" + std::to_string(i), Clip("voice" + std::to_string(i))});
            t.bg = bubble;
            t.txt = &label;
            t.localizeStringEvent = &binding;
            t.tutPick = pickOverlay;
            t.tutControlFlycam = flycamOverlay;
            t.cameraTutControlFlycam = tutCamera;
        });
        world->Tick();
    }
    float BubbleY() const { return bubble->GetTransform().LocalPosition().y; }
    std::string Voice() const {
        auto& m = *audio->audioMission;
        return m.clip && m.IsPlaying() ? m.clip->Name() : "";
    }
    // Removes the last voice, so a later name from Voice can only come from a bubble shown since.
    void SilenceVoice() { audio->audioMission->SetClip(nullptr); }
    // Frozen and Free are not opposites: if only one of the two flags changed, both would be
    // false, so handing back movement without looking fails either check.
    bool Frozen() const { return !control->isControl && !lookArea->isControl; }
    bool Free() const { return control->isControl && lookArea->isControl; }
    void Chapter(int n) { InfoPlayer::ins->indexChapterNow = n; }

    TutorialAction* tut = nullptr;
    eng::SceneObject* bubble = nullptr;
    eng::SceneObject* pickOverlay = nullptr;
    eng::SceneObject* flycamOverlay = nullptr;
    eng::SceneObject* tutCamera = nullptr;
};

TEST_F(TutorialActionTest, TheSceneInstanceIsSetAtFirstActivation) {
    EXPECT_EQ(TutorialAction::ins, tut);
}

// The key joins chapter and bubble: chapter 2, bubble 3 gives "TutAction23". The last two fields
// compare how often a bubble is asked for with how often it may appear.
struct BubbleCase {
    const char* name;
    int chapter;
    int bubble;
    bool isLoop;
    const char* key; // "" for none
    int asks;
    int shows;
};

class BubbleKeyTest : public TutorialActionTest, public ::testing::WithParamInterface<BubbleCase> {};

TEST_P(BubbleKeyTest, OneTimeBubblesShowOncePerChapterAndRepeatingOnesEveryTime) {
    const BubbleCase& c = GetParam();
    Chapter(c.chapter);
    // Comparing the size of the whole store catches a key written under some other name, which
    // looking up the expected key alone would miss.
    size_t keysBefore = eng::PrefsStore::Main().Size();
    int shows = 0;
    for (int i = 0; i < c.asks; ++i) {
        SilenceVoice();
        // Cleared before each request, so a non-empty strAction means that this very request
        // showed the bubble.
        tut->strAction.clear();
        tut->ShowTutorialAction(c.isLoop, c.bubble);
        if (!tut->strAction.empty()) {
            ++shows;
            EXPECT_EQ(tut->strAction, "Tut_1_" + std::to_string(c.bubble));
            EXPECT_EQ(Voice(), "voice" + std::to_string(c.bubble));
        } else {
            EXPECT_EQ(Voice(), "");
        }
    }
    EXPECT_EQ(shows, c.shows);
    if (*c.key) {
        EXPECT_EQ(Stored(c.key), 1);
        EXPECT_EQ(eng::PrefsStore::Main().Size(), keysBefore + 1);
    } else {
        EXPECT_EQ(eng::PrefsStore::Main().Size(), keysBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BubbleKeyTest,
    ::testing::Values(BubbleCase{"chapter1_bubble2_once", 1, 2, false, "TutAction12", 2, 1},
                      BubbleCase{"chapter2_bubble3_once", 2, 3, false, "TutAction23", 3, 1},
                      BubbleCase{"chapter1_bubble6_once", 1, 6, false, "TutAction16", 2, 1},
                      BubbleCase{"repeating_every_time_no_key", 2, 1, true, "", 3, 3}),
    [](const ::testing::TestParamInfo<BubbleCase>& info) { return info.param.name; });

TEST_F(TutorialActionTest, TheSameBubbleNumberInAnotherChapterIsIndependent) {
    Chapter(1);
    // The same bubble gets two keys, "TutAction13" and "TutAction23", so having seen it in chapter
    // 1 does not hide it in chapter 2.
    tut->ShowTutorialAction(false, 3);
    Chapter(2);
    tut->strAction.clear();
    tut->ShowTutorialAction(false, 3);
    EXPECT_EQ(tut->strAction, "Tut_1_3");
    EXPECT_EQ(Stored("TutAction13"), 1);
    EXPECT_EQ(Stored("TutAction23"), 1);
}

TEST_F(TutorialActionTest, ABubbleNumberWithoutAnEntryShowsNothingAndStoresNothing) {
    tut->ShowTutorialAction(false, 7);
    // Being a repeating bubble does not excuse a bad number: 0 lies before the first entry and is
    // refused as 7 is.
    tut->ShowTutorialAction(true, 0);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "no bubble 7"));
    EXPECT_EQ(Stored("TutAction17"), 0);
    EXPECT_EQ(tut->strAction, "");
}

TEST_F(TutorialActionTest, TheBubbleSlidesDownStaysFourSecondsAndSlidesBack) {
    tut->ShowTutorialAction(true, 1);
    EXPECT_EQ(tut->localizeStringEvent->entry, "Tut_1_1");
    EXPECT_EQ(tut->localizeStringEvent->table, "tutorial");
    EXPECT_FLOAT_EQ(BubbleY(), 20);
    // The slide takes half a second and the stay four, so the return starts at about 4.5 seconds.
    // The checks fall at 0.51 and 4.41, still down, then at 4.61, moving, and at 5.61, back at the
    // top.
    RunFor(0.51f);
    EXPECT_FLOAT_EQ(BubbleY(), -114);
    RunFor(3.9f);
    EXPECT_FLOAT_EQ(BubbleY(), -114);
    RunFor(0.2f);
    EXPECT_GT(BubbleY(), -114);
    RunFor(1.0f);
    EXPECT_FLOAT_EQ(BubbleY(), 20);
    EXPECT_FLOAT_EQ(bubble->GetTransform().LocalPosition().x, 15);
}

TEST_F(TutorialActionTest, ANewBubbleRestartsTheSlideFromTheTop) {
    tut->ShowTutorialAction(true, 1);
    RunFor(2);
    tut->ShowTutorialAction(true, 2);
    EXPECT_FLOAT_EQ(BubbleY(), 20);
    EXPECT_EQ(Voice(), "voice2");
    RunFor(0.51f);
    EXPECT_FLOAT_EQ(BubbleY(), -114);
    // This is 3.51 seconds into the second bubble but 5.51 after the first. The first one's
    // return, due at about 4.5, must have been cancelled, or the bubble would have moved already.
    RunFor(3.0f); // the first bubble's return would have started by now
    EXPECT_FLOAT_EQ(BubbleY(), -114);
}

class PickTutorialTest : public TutorialActionTest {
  protected:
    void SetUp() override {
        TutorialActionTest::SetUp();
        item = &Item("Item", Ahead(2));
        // Without this tick the item would not yet be under the player's ray, and the overlay
        // would not have opened when each test begins.
        world->Tick(); // the ray comes to rest on it
    }
    CountingItem* item = nullptr;
};

TEST_F(PickTutorialTest, TheFirstRestOnAnItemFreezesThePlayerAndShowsTheOverlay) {
    EXPECT_TRUE(btnPick->ActiveSelf());
    EXPECT_TRUE(pickOverlay->ActiveSelf());
    EXPECT_TRUE(Frozen());
}

TEST_F(PickTutorialTest, ConfirmingPicksHandsControlBackAndShowsBubbleThree) {
    ClearCue();
    // Closing the overlay is also the confirmation: it picks the item once, stores the key, gives
    // control back and goes on to bubble 3.
    tut->TutorialPick(false);
    EXPECT_EQ(Stored("TutorialPick"), 1);
    EXPECT_EQ(item->picks, 1);
    EXPECT_EQ(Cue(), "PickItem");
    EXPECT_TRUE(Free());
    EXPECT_EQ(Stored("TutAction13"), 1);
    EXPECT_EQ(tut->strAction, "Tut_1_3");
    EXPECT_FALSE(pickOverlay->ActiveSelf());

    // Later items show only the pick button.
    camera->GetTransform().SetLocalEulerAngles(vec3(0, 90, 0));
    world->Tick();
    auto& next = Item("Next", Ahead(0) + vec3(2, 0, 0));
    world->Tick();
    EXPECT_EQ(player->itemMissionManager.Get(), &next);
    EXPECT_FALSE(pickOverlay->ActiveSelf());
    EXPECT_TRUE(Free());
}

TEST_F(PickTutorialTest, TheHudPickButtonWhileTheOverlayWaitsConfirmsIt) {
    // The ordinary pick button must lead to the same confirmation. The item is picked once, not
    // once by the button and again by the tutorial.
    player->PickItem();
    EXPECT_EQ(item->picks, 1);
    EXPECT_EQ(Stored("TutorialPick"), 1);
    EXPECT_FALSE(pickOverlay->ActiveSelf());
    EXPECT_TRUE(Free());
}

TEST_F(PickTutorialTest, WhileControlIsAlreadyOffItWaitsForTheNextRest) {
    tut->TutorialPick(false);
    // The first confirmation stored 1, so the key goes back to 0 to make the tutorial unseen
    // again.
    eng::PrefsStore::Main().SetInt("TutorialPick", 0);
    // A cut-scene has taken control when the ray next rests on an item.
    control->isControl = false;
    lookArea->isControl = false;
    // The overlay reacts to the ray coming to rest, not to it staying there, so the camera turns
    // away for one tick and back for another to produce a new rest.
    camera->GetTransform().SetLocalEulerAngles(vec3(0, 90, 0));
    world->Tick();
    camera->GetTransform().SetLocalEulerAngles(vec3(0, 0, 0));
    world->Tick();
    EXPECT_FALSE(pickOverlay->ActiveSelf());
    // The cut-scene hands control back; the next rest shows the tutorial.
    control->isControl = true;
    lookArea->isControl = true;
    camera->GetTransform().SetLocalEulerAngles(vec3(0, 90, 0));
    world->Tick();
    camera->GetTransform().SetLocalEulerAngles(vec3(0, 0, 0));
    world->Tick();
    EXPECT_TRUE(pickOverlay->ActiveSelf());
    EXPECT_TRUE(Frozen());
}

TEST_F(PickTutorialTest, ClosingAfterPlayEndedLeavesControlOff) {
    // The overlay still closes, but control must not come back to a player whose game has already
    // ended.
    game->isGamePlay = false;
    tut->TutorialPick(false);
    EXPECT_TRUE(Frozen());
    EXPECT_FALSE(pickOverlay->ActiveSelf());
}

TEST_F(PickTutorialTest, ClosingWhatItNeverOpenedGivesNoControlBack) {
    // This first call closes the open overlay and returns control. The second finds nothing open,
    // so it must not undo what a cut-scene has switched off since.
    tut->TutorialPick(false);
    control->isControl = false;
    lookArea->isControl = false;
    tut->TutorialPick(false); // a second press, during a cut-scene
    EXPECT_TRUE(Frozen());
}

TEST_F(TutorialActionTest, TheDroneTutorialShowsTheDroneThenItsOverlayASecondLater) {
    // The camera and the freeze come at once, the overlay after one second: still hidden at 0.9
    // and shown at 1.1.
    tut->ShowTutControlFlycam(true);
    EXPECT_TRUE(Frozen());
    EXPECT_TRUE(tutCamera->ActiveSelf());
    EXPECT_EQ(eng::Camera::Main(*world), tutCamera->GetComponent<eng::Camera>());
    RunFor(0.9f);
    EXPECT_FALSE(flycamOverlay->ActiveSelf());
    RunFor(0.2f);
    EXPECT_TRUE(flycamOverlay->ActiveSelf());
}

TEST_F(TutorialActionTest, ClosingTheDroneTutorialHandsBackControlThenPausesThroughPopupOne) {
    Popup("Popup0");
    auto& popup1 = Popup("Popup1");
    tut->ShowTutControlFlycam(true);
    RunFor(1.1f);
    tut->ShowTutControlFlycam(false);
    EXPECT_TRUE(Free());
    EXPECT_FALSE(tutCamera->ActiveSelf());
    EXPECT_FALSE(flycamOverlay->ActiveSelf());
    EXPECT_EQ(Stored("TutorialControlFlycam"), 1);
    EXPECT_TRUE(popup1.Object().ActiveSelf());
    // The popup is active straight after closing, but the test allows a tick before it expects
    // time to stand still.
    world->Tick();
    EXPECT_EQ(TimeScale(), 0);

    // Seen: never again.
    popup1.EventContinue();
    // The stored key now turns the request away before it touches control or camera.
    tut->ShowTutControlFlycam(true);
    EXPECT_TRUE(Free());
    EXPECT_FALSE(tutCamera->ActiveSelf());
}

TEST_F(TutorialActionTest, ClosingTheDroneTutorialEarlyKeepsItsOverlayAway) {
    Popup("Popup0");
    Popup("Popup1");
    tut->ShowTutControlFlycam(true);
    RunFor(0.5f);
    // Closed at 0.5 seconds, while the overlay is due at 1.0. Running on to 1.5 shows that the
    // pending overlay was cancelled and cannot appear over normal play.
    tut->ShowTutControlFlycam(false);
    RunFor(1.0f);
    EXPECT_FALSE(flycamOverlay->ActiveSelf());
}

} // namespace
} // namespace playertest
