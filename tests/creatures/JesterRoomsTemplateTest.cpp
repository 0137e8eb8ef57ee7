// The jester's rooms as the level places them: the template loads clean, its cameras and towers start
// as the chapter needs, the finish and the carry's end lie inside the tower room, the jester can run
// from its closet to the tower room on the mesh, and a player walks through it to the finish, or dies
// to the jester at its door or by leaving the tower room.
#include <functional>

#include "core/GameManager2.h"
#include "creatures/IntroRoomJester.h"
#include "creatures/JesterFirst.h"
#include "creatures/RoomJester2.h"
#include "creatures/TuThapControler.h"
#include "platform/content/Template.h"
#include "platform/media/Image.h"
#include "platform/media/Text3D.h"
#include "platform/physics/Camera.h"
#include "tests/creatures/CreatureFixture.h"

namespace creaturetest {
namespace {

// Where the fixture puts the template's origin.
const vec3 kOrigin(0, 0, 30);

class JesterRoomsTemplateTest : public CreatureFixture {
  protected:
    void SetUp() override {
        CreatureFixture::SetUp();
        audio->audioMusic = &Object("Music").AddComponent<eng::AudioSource>();
        // Chapter 2's controller takes over from the fixture's plain one: the finish ends its chapter.
        InfoPlayer::ins->indexChapterNow = 2;
        panelWin = &Object("PanelWin", nullptr, false);
        menu->panelWin = panelWin;
        auto& fade = Object("Fade", nullptr, false);
        auto& black = fade.AddComponent<eng::Image>();
        chapter = &Make<GameManager2>("GameManager2", [&](GameManager2& g) { g.fadeEndGame = &black; });
        world->Tick();
        ASSERT_EQ(GameManager::ins, chapter);
        chapter->isGamePlay = true;
        auto& level = Object("Level", nullptr, false);
        level.GetTransform().SetPosition(kOrigin);
        level.AddComponent<eng::NavMeshSurface>();
        level.SetActive(true);
        eng::Log::ClearRecent();
        rooms = eng::Instantiate("templates/game2/jester_rooms.json", level, assets);
        ASSERT_NE(rooms, nullptr);
        ExpectNoErrors();
        jester = At("IntroRoomJester").GetComponent<IntroRoomJester>();
        room = At("RoomJester2").GetComponent<RoomJester2>();
        ASSERT_NE(jester, nullptr);
        ASSERT_NE(room, nullptr);
        world->Tick();
        // The player waits at the entrance.
        player->PlaceBody(World(vec3(0, kStandY, 0.8f)));
        world->Tick();
    }
    static vec3 World(const vec3& local) { return local + kOrigin; }
    eng::SceneObject& At(const std::string& path) {
        eng::SceneObject* o = rooms->FindChild(path);
        if (!o) ADD_FAILURE() << "no " << path << " in the rooms";
        return o ? *o : *rooms;
    }
    static void ExpectNoErrors() {
        for (auto& line : eng::Log::Recent())
            if (line.level == eng::LogLevel::Error) ADD_FAILURE() << "logged: " << line.text;
    }
    bool Controlled() const { return control->isControl && lookArea->isControl; }

    // Walks the body towards `local` at 4.5 m/s (the player's pace) while the player has control,
    // waiting for `clear` before each step; false if it has not arrived after `seconds`.
    bool WalkTo(const vec3& local, float seconds = 30, const std::function<bool(const vec3&)>& clear = {}) {
        vec3 target = World(vec3(local.x, kStandY, local.z));
        for (int i = 0; i < int(seconds * 60); ++i) {
            vec3 at = body->GetTransform().Position();
            if (eng::FlatDistance(at, target) < 0.05f) return true;
            // A death or the chapter's end: the walk is over.
            if (!chapter->isGamePlay) return false;
            if (Controlled() && !control->isRepel && chapter->isGamePlay) {
                vec3 next = eng::MoveTowards(at, vec3(target.x, at.y, target.z), 4.5f / 60);
                if (!clear || clear(next - kOrigin)) player->PlaceBody(next);
            }
            world->Tick();
        }
        return false;
    }
    void Wait(float seconds) { RunFor(seconds); }
    // Into the jester's room and through its 13-s intro.
    void EnterJesterRoom() {
        EXPECT_FALSE(WalkTo(vec3(0, 0, 6), 1));
        Wait(13.2f);
        EXPECT_TRUE(Controlled());
    }
    // Activated towers in flight.
    std::vector<TuThapControler*> TowersInFlight() {
        std::vector<TuThapControler*> out;
        for (auto& t : room->tuThap)
            if (t && t->ActiveSelf()) out.push_back(t->GetComponent<TuThapControler>());
        return out;
    }
    // A player who watches the lanes: no step into a tower's lane while one is near or coming.
    bool LaneClear(const vec3& local) {
        for (auto* t : TowersInFlight()) {
            vec3 tl = t->GetTransform().Position() - kOrigin;
            if (std::abs(local.x - tl.x) > 1.6f) continue;
            float ahead = local.z - tl.z; // how far the tower still has to come
            if (ahead > -1.6f && ahead < 6) return false;
        }
        return true;
    }

    eng::AssetCache assets{FACILITY_SOURCE_DIR "/content"};
    GameManager2* chapter = nullptr;
    eng::SceneObject* panelWin = nullptr;
    eng::SceneObject* rooms = nullptr;
    IntroRoomJester* jester = nullptr;
    RoomJester2* room = nullptr;
};

TEST_F(JesterRoomsTemplateTest, TheRoomsAreWiredAsTheChapterNeeds) {
    ASSERT_TRUE(jester->posRevive);
    vec3 revive = jester->posRevive->GetTransform().Position() - kOrigin;
    EXPECT_LT(revive.z, 4) << "before the jester's room";
    EXPECT_GT(revive.z, 0);
    ASSERT_TRUE(jester->navJester);
    EXPECT_FALSE(jester->navJester->IsEnabled());
    EXPECT_TRUE(jester->pianoJester && jester->pianoJester->IsPlaying());
    EXPECT_TRUE(jester->audioJester && jester->audioJester2 && jester->audioJester != jester->audioJester2);
    EXPECT_GT(jester->distanceJesterAttack, 0);
    EXPECT_EQ(room->introRoomJester.Get(), jester);
    EXPECT_EQ(room->txtTime->text, RoomJester2::FormatTime(int(room->timeMiniGame)));
    ASSERT_FALSE(room->tuThap.empty());
    for (auto& t : room->tuThap) {
        ASSERT_TRUE(t);
        EXPECT_FALSE(t->ActiveSelf());
        auto* c = t->GetComponent<TuThapControler>();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->roomJester2.Get(), room);
    }
    // Scripted cameras start off and outrank the player's.
    for (auto* cam : {jester->camIntro.Get(), jester->cameraJesterAttack.Get(), room->cameraIntro.Get()}) {
        ASSERT_NE(cam, nullptr);
        EXPECT_FALSE(cam->ActiveSelf()) << cam->Path();
        EXPECT_GT(cam->GetComponent<eng::Camera>()->priority, camera->priority) << cam->Path();
    }
    // The finish volume and the carry's end point lie inside the tower room's volume.
    auto* roomBox = room->Object().GetComponent<eng::BoxCollider>();
    ASSERT_NE(roomBox, nullptr);
    vec3 c = room->GetTransform().Position(), h = roomBox->size * 0.5f;
    auto inside = [&](const vec3& p) { return std::abs(p.x - c.x) < h.x && std::abs(p.z - c.z) < h.z; };
    auto& finish = At("Finish");
    auto* finishBox = finish.GetComponent<eng::BoxCollider>();
    ASSERT_TRUE(finishBox && finishBox->isTrigger);
    vec3 f = finish.GetTransform().Position(), fh = finishBox->size * 0.5f;
    for (float sx : {-1.f, 1.f})
        for (float sz : {-1.f, 1.f})
            EXPECT_TRUE(inside(f + vec3(sx * fh.x, 0, sz * fh.z)));
    EXPECT_TRUE(inside(At("Finish/PosMoveFinish").GetTransform().Position()));
    // Within the agreed footprint.
    for (auto* o : {&At("Finish"), &At("TowerDoorPoint"), &At("JesterDoorPoint"), &At("RevivePoint")}) {
        vec3 p = o->GetTransform().Position() - kOrigin;
        EXPECT_TRUE(p.x >= -10 && p.x <= 10 && p.z >= 0 && p.z <= 50) << o->Path();
    }
    ExpectNoErrors();
}

TEST_F(JesterRoomsTemplateTest, TheJesterCanRunFromItsClosetToTheTowerRoom) {
    auto* nav = eng::NavigationSystem::Of(*world);
    ASSERT_NE(nav, nullptr);
    ASSERT_TRUE(nav->Mesh().IsReady());
    vec3 from = jester->targetCua->GetTransform().Position();
    vec3 to = World(vec3(-8, 0, 33));
    auto path = nav->Mesh().FindPath(from, to);
    ASSERT_FALSE(path.empty());
    EXPECT_LT(eng::FlatDistance(path.back(), to), 0.3f);
}

// In at the entrance, through the 13-s intro, along the route into the tower room, across the lanes
// and into the finish, with the chapter's end as the finish starts it.
TEST_F(JesterRoomsTemplateTest, APlayerWalksThroughToTheFinish) {
    ASSERT_TRUE(WalkTo(vec3(0, 0, 3.8f)));
    EXPECT_FALSE(jester->isInFirstRoom);
    // A step through the door and the intro freezes the player.
    EXPECT_FALSE(WalkTo(vec3(0, 0, 6), 1));
    EXPECT_TRUE(jester->isInFirstRoom);
    EXPECT_FALSE(Controlled());
    EXPECT_TRUE(jester->camIntro->ActiveSelf());
    Wait(13.2f);
    EXPECT_TRUE(Controlled());
    EXPECT_TRUE(jester->IsCheckingDistance()) << "the jester reached its door";
    EXPECT_EQ(jester->aniDoorRoom1.CurrentState(), "Closed");
    EXPECT_FALSE(jester->IsKilling());

    for (vec3 p : {vec3(0, 0, 17), vec3(0, 0, 28.5f), vec3(-8, 0, 28.5f), vec3(-8, 0, 31.5f)})
        ASSERT_TRUE(WalkTo(p)) << p.z;
    EXPECT_TRUE(room->isStartMission);
    EXPECT_FALSE(jester->navJester->IsEnabled());
    Wait(5.2f);
    ASSERT_TRUE(Controlled());
    EXPECT_FALSE(TowersInFlight().empty());

    auto clear = [&](const vec3& p) { return LaneClear(p); };
    ASSERT_TRUE(WalkTo(vec3(-7.8f, 0, 40), 30, clear));
    // Across the lanes to the finish: its volume ends the chapter as the player walks in.
    EXPECT_FALSE(WalkTo(vec3(8, 0, 40), 40, clear)) << "the chapter's end stops the walk";
    EXPECT_TRUE(chapter->IsEndGameStarted());
    EXPECT_FALSE(jester->IsKilling());
    EXPECT_GT(room->timeMiniGame, 0);
    vec3 entered = body->GetTransform().Position() - kOrigin;
    EXPECT_GT(entered.x, 5.5f) << "walked in from the lanes' side";

    // The 10-s carry stays inside the tower room: no exit, no death; then the win panel.
    vec3 end = At("Finish/PosMoveFinish").GetTransform().Position();
    RunFor(10.2f);
    EXPECT_LT(eng::FlatDistance(body->GetTransform().Position(), end), 0.05f);
    EXPECT_TRUE(room->isStartMission) << "the carry never left the room";
    RunFor(3);
    EXPECT_TRUE(panelWin->ActiveSelf());
    // The clock runs out after the finish: nothing happens.
    RunFor(room->timeMiniGame + 8);
    EXPECT_LE(room->timeMiniGame, 0);
    EXPECT_FALSE(jester->IsKilling());
    EXPECT_FALSE(panelLose->ActiveSelf());
    ExpectNoErrors();
}

TEST_F(JesterRoomsTemplateTest, StandingByTheJestersDoorKills) {
    EnterJesterRoom();
    ASSERT_TRUE(Controlled());
    ASSERT_TRUE(WalkTo(vec3(6.3f, 0, 11), 20));
    Wait(0.1f);
    EXPECT_TRUE(jester->IsKilling());
    EXPECT_TRUE(jester->cameraJesterAttack->ActiveSelf());
    Wait(3.6f);
    EXPECT_TRUE(panelLose->ActiveSelf());
}

TEST_F(JesterRoomsTemplateTest, LeavingTheTowerRoomKills) {
    EnterJesterRoom();
    for (vec3 p : {vec3(0, 0, 17), vec3(0, 0, 28.5f), vec3(-8, 0, 28.5f), vec3(-8, 0, 31.5f)})
        ASSERT_TRUE(WalkTo(p));
    Wait(5.2f);
    ASSERT_TRUE(Controlled());
    // Out through the door: the player freezes as soon as the body leaves the room's volume.
    EXPECT_FALSE(WalkTo(vec3(-8, 0, 28.5f), 3));
    EXPECT_LT(body->GetTransform().Position().z - kOrigin.z, 30);
    EXPECT_FALSE(room->isStartMission);
    EXPECT_FALSE(chapter->isGamePlay);
    Wait(3.2f);
    EXPECT_TRUE(jester->IsKilling());
    Wait(3.5f);
    EXPECT_TRUE(panelLose->ActiveSelf());
}

} // namespace
} // namespace creaturetest
