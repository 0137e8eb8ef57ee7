// The chapter scenes as shipped: every camera shake the creatures ask for in Game1 moves its camera
// and lets it rest where it started, and with sound effects off every creature, train, ambient and
// player source goes quiet (each one on the audio service's effects list).
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/InfoPlayer.h"
#include "core/MenuManager.h"
#include "creatures/ControlPigster.h"
#include "creatures/ControlTrain.h"
#include "creatures/IntroGame.h"
#include "creatures/PigsterCantin.h"
#include "menus/SettingControler.h"
#include "missions/DoorManager.h"
#include "platform/media/AudioSource.h"
#include "platform/physics/Collider.h"
#include "player/CameraShake.h"
#include "tests/app/GameHostFixture.h"

namespace {

using eng::vec3;

class ChapterEffectsTest : public gamerun::GameHostFixture {
  protected:
    // Runs `seconds` of game time, noting how far `camera` strays from `rest` (local position).
    float LargestOffset(eng::SceneObject& camera, const vec3& rest, float seconds) {
        float largest = 0;
        for (int i = 0; i < int(seconds * 60); ++i) {
            host->World().Tick();
            largest = std::max(largest, glm::length(camera.GetTransform().LocalPosition() - rest));
        }
        return largest;
    }
    // Runs until `done`, at most `seconds`; the largest offset of `camera` from `rest` meanwhile.
    float LargestOffsetUntil(eng::SceneObject& camera, const vec3& rest, const std::function<bool()>& done,
                             float seconds) {
        float largest = 0;
        for (int i = 0; i < int(seconds * 60) && !done(); ++i) {
            host->World().Tick();
            largest = std::max(largest, glm::length(camera.GetTransform().LocalPosition() - rest));
        }
        return largest;
    }

    // Every audio source of the current scene, active or not, that is not one of the audio
    // service's own three (effects, music, mission) must be on its effects list.
    void ExpectEveryEffectSourceListed(const std::string& scene) {
        SCOPED_TRACE(scene);
        auto* audio = AudioManager::ins;
        ASSERT_NE(audio, nullptr);
        std::set<const eng::AudioSource*> listed;
        for (auto& s : audio->allAudioExtra) {
            EXPECT_TRUE(s) << "an empty entry on the effects list";
            if (s) listed.insert(s.Get());
        }
        int checked = 0;
        for (auto* source : host->World().FindObjectsOfType<eng::AudioSource>(true)) {
            if (source == audio->audioSoundFx.Get() || source == audio->audioMusic.Get() ||
                source == audio->audioMission.Get())
                continue;
            // The boot scene's kept objects (the loading screen) carry none.
            ++checked;
            EXPECT_TRUE(listed.count(source))
                << source->Object().Path() << " plays on with sound effects off";
        }
        if (scene == "Game1") EXPECT_GT(checked, 5);
    }
};

// A new game's opening as the scene wires it: by the time play starts the door's lights are on,
// the drone door is shut (physically: its leaf is down) and ready for the drone, the pig beyond it
// is gone and the HUD is back.
TEST_F(ChapterEffectsTest, ChapterOnesOpeningEndsWithTheLightsOnTheDoorShutAndThePigGone) {
    StartNewGame();
    auto* intro = host->World().FindObjectOfType<IntroGame>();
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(intro->lightDoor.size(), 4u);
    for (auto& light : intro->lightDoor) {
        ASSERT_TRUE(light);
        EXPECT_TRUE(light->ActiveSelf()) << light->Path();
    }
    ASSERT_TRUE(intro->doorManager);
    EXPECT_FALSE(intro->doorManager->isOpen);
    EXPECT_LT(intro->doorManager->GetTransform().LocalPosition().y, 1.5f) << "the leaf is down";
    ASSERT_TRUE(intro->pig);
    EXPECT_FALSE(intro->pig->ActiveSelf());
    ASSERT_TRUE(MenuManager::ins && MenuManager::ins->panelGamePlay);
    EXPECT_TRUE(MenuManager::ins->panelGamePlay->ActiveSelf());
}

TEST_F(ChapterEffectsTest, EveryShakeOfChapterOneMovesItsCameraAndRestsWhereItStarted) {
    StartNewGame();
    ASSERT_NE(CameraShake::ins, nullptr) << "Game1 has a camera shake";
    auto& world = host->World();
    auto* chase = world.FindObjectOfType<ControlPigster>();
    auto* canteen = world.FindObjectOfType<PigsterCantin>();
    auto* train = world.FindObjectOfType<ControlTrain>();
    ASSERT_TRUE(chase && canteen && train);

    // The glass wall: the player's camera, while the pig breaks through.
    ASSERT_TRUE(chase->cameraPlayer);
    eng::SceneObject& playerCamera = *chase->cameraPlayer;
    vec3 rest = playerCamera.GetTransform().LocalPosition();
    chase->EventBreakGlass();
    float moved = LargestOffsetUntil(
        playerCamera, rest, [&] { return chase->IsGlassBroken(); }, 20);
    ASSERT_TRUE(chase->IsGlassBroken());
    moved = std::max(moved, LargestOffset(playerCamera, rest, ControlPigster::kGlassShakeSeconds + 0.1f));
    EXPECT_GT(moved, 0.05f) << "the glass wall shakes the view";
    EXPECT_LT(glm::length(playerCamera.GetTransform().LocalPosition() - rest), 1e-5f);

    // The canteen pig's bite: its attack camera, 1.3 s in, for 0.1 s.
    ASSERT_TRUE(canteen->cameraAttack);
    eng::SceneObject& canteenCamera = *canteen->cameraAttack;
    rest = canteenCamera.GetTransform().LocalPosition();
    canteen->EventAttack();
    moved = LargestOffset(canteenCamera, rest, 1.6f);
    EXPECT_GT(moved, 1e-4f) << "the canteen pig's bite shakes its camera";
    EXPECT_LT(glm::length(canteenCamera.GetTransform().LocalPosition() - rest), 1e-6f);

    // The chase pig's bite: its attack camera.
    ASSERT_TRUE(chase->cameraAttack);
    eng::SceneObject& chaseCamera = *chase->cameraAttack;
    rest = chaseCamera.GetTransform().LocalPosition();
    chase->EventAttack();
    moved = LargestOffset(chaseCamera, rest, 1.6f);
    EXPECT_GT(moved, 1e-4f) << "the pig's bite shakes its camera";
    EXPECT_LT(glm::length(chaseCamera.GetTransform().LocalPosition() - rest), 1e-6f);

    // The crash: the train's camera, let go of the car and shaken for 2 s.
    ASSERT_TRUE(train->cameraTrain);
    eng::SceneObject& crashCamera = *train->cameraTrain;
    GameManager::ins->isGamePlay = true;
    eng::Collider* end = nullptr;
    for (auto* c : world.FindObjectsOfType<eng::Collider>(true))
        if (c->Object().CompareTag("BoxEndGame")) end = c;
    ASSERT_NE(end, nullptr);
    // Let go of its car (kept where it is in the world), it rests at that world position.
    rest = crashCamera.GetTransform().Position();
    train->OnTriggerEnter(*end);
    ASSERT_EQ(crashCamera.GetTransform().Parent(), nullptr);
    // The chapter's end runs meanwhile; its scene change comes after the shake is over.
    moved = LargestOffsetUntil(
        crashCamera, rest, [] { return CameraShake::ins->ShakingCount() == 0; },
        ControlTrain::kCrashShakeSeconds + 0.8f);
    ASSERT_EQ(CameraShake::ins->ShakingCount(), 0);
    EXPECT_GT(moved, 0.1f) << "the crash shakes the view";
    EXPECT_LT(glm::length(crashCamera.GetTransform().LocalPosition() - rest), 1e-5f);
}

TEST_F(ChapterEffectsTest, EverySourceOfChapterOneFollowsTheSoundEffectsSetting) {
    StartNewGame();
    ExpectEveryEffectSourceListed("Game1");
    // Sound effects off from the pause panel's switch: every source but the music is muted.
    ASSERT_NE(SettingControler::ins, nullptr);
    ASSERT_EQ(InfoPlayer::SettingSound, 0);
    SettingControler::ins->SettingSoundFx();
    for (auto* source : host->World().FindObjectsOfType<eng::AudioSource>(true))
        if (source != AudioManager::ins->audioMusic.Get())
            EXPECT_TRUE(source->mute) << source->Object().Path();
    SettingControler::ins->SettingSoundFx();
    for (auto* source : host->World().FindObjectsOfType<eng::AudioSource>(true))
        EXPECT_FALSE(source->mute) << source->Object().Path();
}

} // namespace
