// The scene services: sound cues, the HUD's fades and shop, the hint line, and the self-removing UI.
#include "core/DestroyUI.h"
#include "tests/core/ChapterFixture.h"

namespace coretest {
namespace {

// Exercises a chapter's small services on one freshly built chapter: sound cues, the HUD's canvas
// group, the shop button, the hint line and a UI piece that destroys itself. SetUp creates the
// profile before the chapter and then runs a frame, so the tests start from a running chapter.
// Calls go straight to the service, and the checks read the audio sources, panels and text binding
// it drives.
class SceneServicesTest : public ChapterFixture {
  protected:
    void SetUp() override {
        ChapterFixture::SetUp();
        MakeProfile();
        chapter = BuildChapter();
        Frames(1);
    }
    Chapter chapter;
};

TEST_F(SceneServicesTest, ACueCutsOffTheOneBefore) {
    auto& fx = *chapter.audio->audioSoundFx;
    chapter.audio->PlaySoundFx(TypeSound::ClickUI);
    // Let the click run for a frame, so that a time of 0 afterwards shows the new cue starting
    // from its beginning.
    Frames(1);
    chapter.audio->PlaySoundFx(TypeSound::Lose);
    EXPECT_EQ(fx.clip, Clip("Lose"));
    EXPECT_TRUE(fx.IsPlaying());
    EXPECT_FLOAT_EQ(fx.Time(), 0);
}

TEST_F(SceneServicesTest, ACueWithoutAClipLeavesTheEffectsSourceSilent) {
    auto& fx = *chapter.audio->audioSoundFx;
    chapter.audio->PlaySoundFx(TypeSound::ClickUI);
    // This sound has no clip here. Playing it must also clear the click from the source, or the
    // wrong sound would go on.
    chapter.audio->PlaySoundFx(TypeSound::TauHu);
    EXPECT_EQ(fx.clip, nullptr);
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_EQ(chapter.audio->GetSoundFx(TypeSound::TauHu), nullptr);
    EXPECT_EQ(chapter.audio->GetSoundFx(TypeSound::Win), Clip("Win"));
}

TEST_F(SceneServicesTest, TheMissionSourceAndMusicPlayOnTheirOwnSources) {
    chapter.audio->PlayMission(TypeSound::PickItem);
    chapter.audio->PlayMusic(Clip("Jester"));
    EXPECT_EQ(chapter.audio->audioMission->clip, Clip("PickItem"));
    EXPECT_EQ(chapter.audio->audioMusic->clip, Clip("Jester"));
    // The effects source was never given a clip, so neither call has passed through it.
    EXPECT_EQ(chapter.audio->audioSoundFx->clip, nullptr);
}

TEST_F(SceneServicesTest, TheHudToggleFadesWithoutChangingInteractivity) {
    auto& group = *chapter.menu->canvasGroup;
    chapter.menu->ActiveCanvasGroup();
    EXPECT_FLOAT_EQ(group.alpha, 0);
    // The toggle changes alpha alone: the hidden HUD stays interactable. ActiveCutScene, tested
    // next, switches both together.
    EXPECT_TRUE(group.interactable);
    chapter.menu->ActiveCanvasGroup();
    EXPECT_FLOAT_EQ(group.alpha, 1);
    EXPECT_TRUE(chapter.menu->IsOnCanvas());
}

TEST_F(SceneServicesTest, ACutSceneHidesTheDroneControlsOnlyOnceTheDroneIsUsable) {
    auto& controls = Object("DroneControls");
    chapter.player->droneControls = &controls;
    auto& group = *chapter.menu->canvasGroup;

    // While the drone is not usable, the cut scene hides the HUD but leaves the drone controls as
    // they were.
    chapter.game->isFlycam = false;
    chapter.menu->ActiveCutScene(false);
    EXPECT_FLOAT_EQ(group.alpha, 0);
    EXPECT_FALSE(group.interactable);
    EXPECT_TRUE(controls.ActiveSelf());

    chapter.game->isFlycam = true;
    chapter.menu->ActiveCutScene(false);
    EXPECT_FALSE(controls.ActiveSelf());
    chapter.menu->ActiveCutScene(true);
    EXPECT_TRUE(controls.ActiveSelf());
    EXPECT_FLOAT_EQ(group.alpha, 1);
    EXPECT_TRUE(group.interactable);
}

TEST_F(SceneServicesTest, OpeningTheShopPausesAndHidesTheBadgeEveryTime) {
    chapter.menu->OpenShop();
    EXPECT_EQ(TimeScale(), 0);
    EXPECT_TRUE(chapter.menu->panelShop->ActiveSelf());
    EXPECT_FALSE(chapter.menu->notiShop->ActiveSelf());
    // The shop closes itself; a later badge is hidden by the next opening too.
    chapter.menu->panelShop->SetActive(false);
    // Closing is done by hand in both its parts, hiding the panel and letting go of the pause.
    // Without the release, the time scale of 0 at the end would prove nothing about the second
    // opening.
    PauseCounter::Release(*chapter.menu->panelShop);
    chapter.menu->notiShop->SetActive(true);
    chapter.menu->OpenShop();
    EXPECT_FALSE(chapter.menu->notiShop->ActiveSelf());
    EXPECT_EQ(TimeScale(), 0);
}

TEST_F(SceneServicesTest, TheHintLineFollowsTheLanguage) {
    StartLocalisation();
    chapter.hint->LoadHint("Miss_2");
    auto& binding = *chapter.hint->localizeStringEvent;
    EXPECT_EQ(binding.Shown(),
              "Put every disk in the machine, start it, then use the key card on the exit door.");
    // No second LoadHint follows: the binding keeps its key and looks the text up again for the
    // new locale.
    eng::Localization::Get().SelectLocale(1);
    EXPECT_NE(binding.Shown(),
              "Put every disk in the machine, start it, then use the key card on the exit door.");
    EXPECT_EQ(binding.Shown(), eng::Localization::Get().Get("hint", "Miss_2"));
    EXPECT_EQ(chapter.hint->CurrentKey(), "Miss_2");
}

TEST_F(SceneServicesTest, SelfRemovingUi) {
    auto& piece = Make<DestroyUI>("Piece");
    // The reference turns empty once the object is destroyed, so it can still be tested at the
    // end, when the plain reference to the piece is no longer valid.
    eng::Ref<eng::SceneObject> ref(&piece.Object());
    piece.EventActive(false);
    EXPECT_FALSE(ref->ActiveSelf());
    ref->GetComponent<DestroyUI>()->EventActive(true);
    ref->GetComponent<DestroyUI>()->EventDestroy();
    Frames(1);
    EXPECT_FALSE(ref);
}

} // namespace
} // namespace coretest
