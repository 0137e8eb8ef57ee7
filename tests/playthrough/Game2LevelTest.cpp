// "Game2" as shipped: every scripted camera takes the view from the player's, every usable object is
// on the action layer with its collider on its own object, a sleeping monster can be injected from
// outside its volume, the chapter's finish and its carry end inside the tower room, and every
// creature and ambient sound obeys the sound setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include <glm/gtx/string_cast.hpp>

#include "core/AudioManager.h"
#include "core/GameManager2.h"
#include "core/InfoPlayer.h"
#include "core/ItemMissionManager.h"
#include "creatures/IntroGame2.h"
#include "creatures/RoomJester2.h"
#include "creatures/YeuTinhXanh.h"
#include "missions/DoorManager.h"
#include "missions/ItemMissionColor.h"
#include "platform/media/AudioSource.h"
#include "platform/media/Canvas.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Camera.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/store/PrefsStore.h"
#include "player/ControlFlycam.h"
#include "player/ControlPlayer.h"
#include "player/FinshChapter2.h"
#include "player/PlayerManager.h"
#include "tests/app/GameHostFixture.h"

namespace {

using eng::vec3;

struct Box {
    vec3 min, max;
    bool Contains(const vec3& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    bool Contains(const Box& b) const { return Contains(b.min) && Contains(b.max); }
};

// The world box of an object's trigger volume (an unrotated box or a sphere), if it has one.
std::optional<Box> VolumeOf(eng::SceneObject& o) {
    auto& t = o.GetTransform();
    vec3 scale = t.LossyScale();
    for (auto* b : o.GetComponents<eng::BoxCollider>()) {
        if (!b->isTrigger) continue;
        vec3 c = t.TransformPoint(b->center), h = glm::abs(b->size * scale) * 0.5f;
        return Box{c - h, c + h};
    }
    for (auto* s : o.GetComponents<eng::SphereCollider>()) {
        if (!s->isTrigger) continue;
        vec3 c = t.TransformPoint(s->center);
        float r = s->radius * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        return Box{c - vec3(r), c + vec3(r)};
    }
    return std::nullopt;
}

class Game2LevelTest : public gamerun::GameHostFixture {
  protected:
    void SetUp() override {
        GameHostFixture::SetUp();
        if (HasFatalFailure()) return;
        // A continued game at chapter 2's first mission, its intro seen before.
        InfoPlayer::SaveIndexChapterPlayer(2);
        InfoPlayer::SaveIndexMissionPlayer(0);
        eng::PrefsStore::Main().SetInt(IntroGame2::kKeyFinishIntro2, 1);
        host->World().FindObjectOfType<LoadGameManager>()->EventLoadGame();
        Run(7.5f);
        ASSERT_NE(GameManager2::ins, nullptr);
    }
    eng::World& W() { return host->World(); }
};

TEST_F(Game2LevelTest, EveryScriptedCameraOutranksThePlayers) {
    auto* player = W().FindByPath("Player/Camera");
    ASSERT_NE(player, nullptr);
    int own = player->GetComponent<eng::Camera>()->priority;
    auto cameras = W().FindObjectsOfType<eng::Camera>(true);
    // The intro's, the doctor's talk, the drone preview, the lab's two, the monsters' and the
    // jester's attack views, the two rooms' intros.
    ASSERT_GE(cameras.size(), 10u);
    for (auto* camera : cameras) {
        if (&camera->Object() == player) continue;
        EXPECT_GT(camera->priority, own) << camera->Object().Path();
    }
}

TEST_F(Game2LevelTest, EveryItemIsOnTheActionLayerWithItsColliderOnItsOwnObject) {
    auto items = W().FindObjectsOfType<ItemMissionManager>(true);
    ASSERT_GE(items.size(), 30u);
    for (auto* item : items) {
        eng::SceneObject& o = item->Object();
        SCOPED_TRACE(o.Path());
        EXPECT_EQ(o.Layer(), PlayerManager::kActionLayer);
        EXPECT_FALSE(o.GetComponents<eng::Collider>().empty());
        EXPECT_EQ(o.GetComponents<ItemMissionManager>().size(), 1u);
    }
}

TEST_F(Game2LevelTest, EachSleepingMonsterCanBeInjectedFromOutsideItsVolume) {
    auto* player = PlayerManager::ins;
    ASSERT_NE(player, nullptr);
    const float reach = player->rayLength;
    const float radius = 0.5f;
    int monsters = 0;
    for (auto* item : W().FindObjectsOfType<ItemMissionColor>(true)) {
        if (!item->isMonster) continue;
        ++monsters;
        SCOPED_TRACE(item->Object().Path());
        auto* body = item->yeuTinhXanh.Get();
        ASSERT_NE(body, nullptr);
        auto volume = VolumeOf(body->Object());
        if (!volume) continue; // no volume: nothing to walk into
        // The nearest way out of the volume from under the item, plus the body's radius, is well
        // within the look ray's reach.
        vec3 p = item->Object().GetTransform().Position();
        float out = std::max(0.0f, std::min({p.x - volume->min.x, volume->max.x - p.x, p.z - volume->min.z,
                                             volume->max.z - p.z}));
        EXPECT_LT(out + radius, reach - 0.5f);
    }
    EXPECT_EQ(monsters, 3);
}

TEST_F(Game2LevelTest, TheFinishAndTheCarrysEndLieInsideTheTowerRoom) {
    auto rooms = W().FindObjectsOfType<RoomJester2>(true);
    ASSERT_EQ(rooms.size(), 1u);
    auto room = VolumeOf(rooms[0]->Object());
    ASSERT_TRUE(room.has_value());
    auto finishes = W().FindObjectsOfType<FinshChapter2>(true);
    ASSERT_FALSE(finishes.empty());
    for (auto* finish : finishes) {
        SCOPED_TRACE(finish->Object().Path());
        auto volume = VolumeOf(finish->Object());
        ASSERT_TRUE(volume.has_value());
        EXPECT_TRUE(room->Contains(*volume));
        ASSERT_TRUE(finish->posMoveFinish);
        vec3 end = finish->posMoveFinish->GetTransform().Position();
        // The carry keeps the player's height: its end inside the room at standing height.
        EXPECT_TRUE(room->Contains(vec3(end.x, 1.08f, end.z))) << glm::to_string(end);
    }
}

TEST_F(Game2LevelTest, EveryCreatureAndAmbientSoundIsOnTheSoundSettingsList) {
    auto* audio = AudioManager::ins;
    ASSERT_NE(audio, nullptr);
    std::set<const eng::AudioSource*> known = {audio->audioSoundFx.Get(), audio->audioMusic.Get(),
                                               audio->audioMission.Get()};
    for (auto& s : audio->allAudioExtra)
        known.insert(s.Get());
    // The player's own steps and the drone's flight follow the player's controls.
    for (auto* c : W().FindObjectsOfType<ControlPlayer>(true))
        known.insert(c->audioPlayer.Get());
    for (auto* d : W().FindObjectsOfType<ControlFlycam>(true))
        known.insert(d->audioFly.Get());
    for (auto* source : W().FindObjectsOfType<eng::AudioSource>(true))
        EXPECT_TRUE(known.count(source))
            << source->Object().Path() << " is not on AudioManager.allAudioExtra";
}

TEST_F(Game2LevelTest, TheEndPanelsAndPopupsDrawOverTheChapterEndsFade) {
    auto* fade = W().FindByPath("Fade");
    ASSERT_NE(fade, nullptr);
    const int fadeOrder = fade->GetComponent<eng::Canvas>()->sortOrder;
    auto* hud = W().FindByPath("HUD");
    ASSERT_NE(hud, nullptr);
    EXPECT_GT(fadeOrder, hud->GetComponent<eng::Canvas>()->sortOrder) << "the fade covers the play HUD";
    for (const char* path : {"HUD/PanelWin", "HUD/PanelLose", "HUD/OfferPopups"}) {
        SCOPED_TRACE(path);
        auto* panel = W().FindByPath(path);
        ASSERT_NE(panel, nullptr);
        auto* canvas = panel->GetComponent<eng::Canvas>();
        ASSERT_NE(canvas, nullptr);
        EXPECT_TRUE(canvas->overrideSorting);
        EXPECT_GT(canvas->sortOrder, fadeOrder);
    }
}

TEST_F(Game2LevelTest, WithItsDoorsOpenTheWayFromTheWardToTheJestersRoomsIsClearAndFloored) {
    for (auto* door : W().FindObjectsOfType<DoorManager>())
        door->EventOpenDoor();
    Run(3);
    auto* physics = eng::PhysicsWorld::Of(W());
    ASSERT_NE(physics, nullptr);
    // Floor-level points along the way on: the ward, its door, the corridor, round the doctor's
    // desk to the lab's door, through the lab, its exit, the key-card door, past the pit on its east
    // half, into the jester's rooms.
    const vec3 way[] = {{0, 0, -17},  {0, 0, -13.5}, {0, 0, -10.5}, {0, 0, -7},     {-2, 0, -6.5},
                        {-2, 0, -2},  {0, 0, -1},    {0, 0, 1},     {0, 0, 5},      {0, 0, 12},
                        {0, 0, 18},   {0, 0, 21.5},  {0, 0, 22.5},  {0.75f, 0, 24}, {0.75f, 0, 27.5},
                        {0, 0, 28.5}, {0, 0, 31}};
    for (size_t i = 0; i < std::size(way); ++i) {
        SCOPED_TRACE("point " + std::to_string(i) + " " + glm::to_string(way[i]));
        auto floor = physics->Raycast(way[i] + vec3(0, 1, 0), vec3(0, -1, 0), 1.3f);
        ASSERT_TRUE(floor) << "no floor";
        EXPECT_LT(std::abs(floor.point.y - way[i].y), 0.2f);
        if (i == 0) continue;
        // Nothing solid across the step at the knees or the head.
        for (float h : {0.5f, 1.7f}) {
            vec3 from = way[i - 1] + vec3(0, h, 0), to = way[i] + vec3(0, h, 0);
            auto hit = physics->Raycast(from, glm::normalize(to - from), glm::length(to - from));
            EXPECT_FALSE(hit) << "blocked at height " << h << " by " << (hit ? hit.object->Path() : "");
        }
    }
}

} // namespace
