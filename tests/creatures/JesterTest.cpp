// The jester's room (intro, delayed chase, distance kill), the jester figure that hides, and the tower
// room (intro, clock, towers, the deaths by exit and by timeout).
#include "creatures/IntroRoomJester.h"
#include "creatures/JesterFirst.h"
#include "creatures/RoomJester2.h"
#include "creatures/TuThapControler.h"
#include "platform/media/Text3D.h"
#include "tests/creatures/CreatureFixture.h"

namespace creaturetest {
namespace {

// Every trigger the jester's room and its doors set, each leading to a state of its own name.
eng::AnimatorControllerPtr JesterController() {
    static eng::AnimatorControllerPtr controller =
        testkit::RecordingController("Start", {"QuayDau", "Run", "Attack", "Idle", "Open", "Close"});
    return controller;
}

// Where the jester sits and where its door point is (world), how fast it runs and its reach.
struct JesterLayout {
    vec3 at{6, 0, 8};
    vec3 door{8, 0, 8};
    float speed = 4;
    float reach = 1.5f;
};

class JesterFixture : public CreatureFixture {
  protected:
    void SetUp() override {
        CreatureFixture::SetUp();
        music = &Object("Music").AddComponent<eng::AudioSource>();
        audio->audioMusic = music;
    }

    eng::Animator& Recording(eng::SceneObject& o) {
        auto& a = o.AddComponent<eng::Animator>();
        a.controller = JesterController();
        return a;
    }

    IntroRoomJester& MakeJester(const JesterLayout& layout = {}) {
        auto& jesterObject = Object("Jester", nullptr, false);
        jesterObject.GetTransform().SetPosition(layout.at);
        aniJester = &Recording(jesterObject);
        agent = &jesterObject.AddComponent<eng::NavMeshAgent>();
        agent->speed = 3;
        agent->SetEnabled(false);
        runVoice = &jesterObject.AddComponent<eng::AudioSource>();
        voice2 = &jesterObject.AddComponent<eng::AudioSource>();
        jesterObject.SetActive(true);
        auto& doorObject = Object("JesterDoor");
        aniDoor = &Recording(doorObject);
        auto& roomDoorObject = Object("RoomDoor");
        aniRoomDoor = &Recording(roomDoorObject);
        camIntro = &Object("JesterIntroCamera", nullptr, false);
        cameraAttack = &Object("JesterAttackCamera", nullptr, false);
        piano = &Object("Piano").AddComponent<eng::AudioSource>();
        piano->clip = Clip("piano");
        piano->loop = true;
        piano->Play();
        auto& target = Object("JesterDoorPoint");
        target.GetTransform().SetPosition(layout.door);

        // Volumes stand away from the player: the tests say when the player walks in.
        auto& room = Box("JesterRoom", vec3(0, 1, -60), vec3(6, 2, 6), 0, true);
        room.SetActive(false);
        auto& j = room.AddComponent<IntroRoomJester>();
        j.camIntro = camIntro;
        j.aniJester = eng::AnimatorRef(aniJester);
        j.targetCua = &target;
        j.speedMoveJester = layout.speed;
        j.speedMoveRotate = 6;
        j.aniDoorJester = eng::AnimatorRef(aniDoor);
        j.aniDoorRoom1 = eng::AnimatorRef(aniRoomDoor);
        j.navJester = agent;
        j.distanceJesterAttack = layout.reach;
        j.cameraJesterAttack = cameraAttack;
        j.pianoJester = piano;
        j.audioJester = runVoice;
        j.audioJester2 = voice2;
        j.jesterRun = Clip("jesterRun");
        j.jesterAttack = Clip("jesterAttack");
        j.musicBgRoom1 = Clip("roomMusic");
        j.jesterAttack2 = Clip("jesterAttack2");
        room.SetActive(true);
        jester = &j;
        world->Tick();
        return j;
    }

    // The player walks in: the intro starts this frame.
    double Enter() {
        double t0 = Now();
        jester->OnTriggerEnter(*cc);
        return t0;
    }
    bool PlayerControl() const { return control->isControl && lookArea->isControl; }
    eng::Transform& JesterAt() { return aniJester->Object().GetTransform(); }

    IntroRoomJester* jester = nullptr;
    eng::Animator* aniJester = nullptr;
    eng::Animator* aniDoor = nullptr;
    eng::Animator* aniRoomDoor = nullptr;
    eng::NavMeshAgent* agent = nullptr;
    eng::AudioSource* runVoice = nullptr;
    eng::AudioSource* voice2 = nullptr;
    eng::AudioSource* piano = nullptr;
    eng::AudioSource* music = nullptr;
    eng::SceneObject* camIntro = nullptr;
    eng::SceneObject* cameraAttack = nullptr;
};

using JesterTest = JesterFixture;

TEST_F(JesterTest, IntroTimeline) {
    MakeJester();
    double t0 = Enter();
    EXPECT_TRUE(jester->isInFirstRoom);
    EXPECT_FALSE(PlayerControl());
    EXPECT_TRUE(camIntro->ActiveSelf());
    EXPECT_FLOAT_EQ(hudGroup->alpha, 0);

    RunUntil(t0, 0.95);
    EXPECT_TRUE(piano->IsPlaying());
    RunUntil(t0, 1.05);
    EXPECT_FALSE(piano->IsPlaying());
    EXPECT_EQ(aniJester->CurrentState(), "QuayDau");

    RunUntil(t0, 3.95);
    EXPECT_EQ(aniDoor->CurrentState(), "Start");
    EXPECT_NEAR(JesterAt().Position().x, 6, 1e-4);
    RunUntil(t0, 4.05);
    EXPECT_EQ(aniDoor->CurrentState(), "Open");
    EXPECT_EQ(aniJester->CurrentState(), "Run");
    EXPECT_TRUE(runVoice->IsPlaying());
    EXPECT_EQ(runVoice->clip, Clip("jesterRun"));
    EXPECT_TRUE(runVoice->loop);

    // Two metres at 4 a second: at the door half a second after the run began.
    RunUntil(t0, 4.6);
    EXPECT_LT(eng::FlatDistance(JesterAt().Position(), vec3(8, 0, 8)), IntroRoomJester::kReachDistance);
    EXPECT_NEAR(JesterAt().Position().y, 0, 1e-5) << "the jester keeps its height";
    EXPECT_EQ(aniDoor->CurrentState(), "Close");
    EXPECT_TRUE(runVoice->IsPaused());
    EXPECT_TRUE(jester->IsCheckingDistance());
    EXPECT_GT(glm::dot(JesterAt().Forward(), vec3(1, 0, 0)), 0.9f) << "faces the way it ran";

    RunUntil(t0, 9.95);
    EXPECT_EQ(aniRoomDoor->CurrentState(), "Start");
    RunUntil(t0, 10.05);
    EXPECT_EQ(aniRoomDoor->CurrentState(), "Close");

    RunUntil(t0, 12.95);
    EXPECT_TRUE(camIntro->ActiveSelf());
    EXPECT_FALSE(PlayerControl());
    RunUntil(t0, 13.05);
    EXPECT_FALSE(camIntro->ActiveSelf());
    EXPECT_TRUE(PlayerControl());
    EXPECT_FLOAT_EQ(hudGroup->alpha, 1);
    EXPECT_EQ(music->clip, Clip("roomMusic"));
    EXPECT_TRUE(music->IsPlaying());

    // Walking in again plays nothing.
    jester->OnTriggerEnter(*cc);
    EXPECT_FALSE(camIntro->ActiveSelf());
    EXPECT_TRUE(PlayerControl());
}

// The chase comes 30 s after the jester reached its door, however long the cut-scene runs on.
TEST_F(JesterTest, ChaseStartsThirtySecondsAfterTheArrival) {
    JesterLayout slow;
    slow.speed = 1; // at the door 2 s into the run: 6 s into the intro
    MakeJester(slow);
    double t0 = Enter();
    // Within 0.1 of the point counts as there.
    RunUntil(t0, 5.8);
    ASSERT_EQ(aniDoor->CurrentState(), "Open");
    while (aniDoor->CurrentState() != "Close" && Now() < t0 + 7)
        world->Tick();
    ASSERT_EQ(aniDoor->CurrentState(), "Close");
    // The door's state shows in the animation step of the arrival's frame.
    double arrival = Now();
    EXPECT_FALSE(agent->IsEnabled());

    RunUntil(arrival, 29.95);
    EXPECT_FALSE(agent->IsEnabled());
    EXPECT_EQ(aniDoor->CurrentState(), "Close");
    RunUntil(arrival, 30.05);
    EXPECT_TRUE(agent->IsEnabled());
    EXPECT_EQ(aniDoor->CurrentState(), "Open");
    EXPECT_EQ(aniJester->CurrentState(), "Run");
    EXPECT_TRUE(runVoice->IsPlaying());
    ASSERT_TRUE(agent->Destination());
    EXPECT_LT(eng::FlatDistance(*agent->Destination(), body->GetTransform().Position()), 1e-3);

    // The agent keeps after the player; the tower room's stop ends exactly the chase.
    player->PlaceBody(vec3(-5, kStandY, -5));
    world->Tick();
    EXPECT_LT(eng::FlatDistance(*agent->Destination(), vec3(-5, 0, -5)), 1e-3);
    jester->StopSequenceJesterChase();
    player->PlaceBody(vec3(5, kStandY, -5));
    world->Tick();
    EXPECT_LT(eng::FlatDistance(*agent->Destination(), vec3(-5, 0, -5)), 1e-3);
    EXPECT_TRUE(jester->IsCheckingDistance()) << "the distance check keeps running";
}

// The jester kills by horizontal distance, once, only while a death may start.
TEST_F(JesterTest, DistanceKillCases) {
    struct Case {
        const char* name;
        vec3 player; // body position
        bool inPlay;
        bool endStarted;
        bool kills;
    };
    // The jester waits at (8, 0, 8) with a reach of 1.5.
    const Case cases[] = {
        {"at exactly the reach", vec3(6.5f, kStandY, 8), true, false, true},
        {"just beyond the reach", vec3(6.4f, kStandY, 8), true, false, false},
        {"a floor above, straight over it", vec3(8, kStandY + 6, 8), true, false, true},
        {"close but play is over", vec3(7, kStandY, 8), false, false, false},
        {"close but the chapter's end began", vec3(7, kStandY, 8), true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world->UnloadCurrentScene();
        world->ActivateScene(world->NewScene("Case"));
        SetUpScene();
        music = &Object("Music").AddComponent<eng::AudioSource>();
        audio->audioMusic = music;
        MakeJester();
        double t0 = Enter();
        RunUntil(t0, 4.6);
        ASSERT_TRUE(jester->IsCheckingDistance());
        // A floor for the case a storey up.
        Box("Upper", vec3(c.player.x, c.player.y - 1.5f, c.player.z), vec3(2, 1, 2));
        player->PlaceBody(c.player);
        game->isGamePlay = c.inPlay;
        game->isEndGame = c.endStarted;
        world->Tick();
        world->Tick();
        EXPECT_EQ(jester->IsKilling(), c.kills);
        EXPECT_EQ(cameraAttack->ActiveSelf(), c.kills);
        EXPECT_EQ(aniJester->CurrentState() == "Attack", c.kills);
        if (c.kills) EXPECT_FALSE(game->isGamePlay);
        RunFor(4);
        EXPECT_EQ(panelLose->ActiveSelf(), c.kills);
    }
}

TEST_F(JesterTest, KillTimelineAndItFiresOnce) {
    MakeJester();
    double t0 = Enter();
    RunUntil(t0, 13.1);
    ASSERT_TRUE(PlayerControl());
    player->PlaceBody(vec3(7, kStandY, 8));
    // The check runs in the frame's sequence step, after the move.
    world->Tick();
    double k = Now() - world->Time().deltaTime;
    ASSERT_TRUE(jester->IsKilling());
    EXPECT_EQ(aniJester->CurrentState(), "Attack");
    EXPECT_FALSE(game->isGamePlay);
    EXPECT_FALSE(PlayerControl());
    EXPECT_FALSE(panelGamePlay->ActiveSelf());
    EXPECT_TRUE(cameraAttack->ActiveSelf());

    RunUntil(k, 0.45);
    EXPECT_NE(runVoice->clip, Clip("jesterAttack"));
    RunUntil(k, 0.55);
    EXPECT_EQ(runVoice->clip, Clip("jesterAttack"));
    EXPECT_FALSE(runVoice->loop);
    EXPECT_TRUE(runVoice->IsPlaying());

    RunUntil(k, 3.45);
    EXPECT_FALSE(panelLose->ActiveSelf());
    RunUntil(k, 3.55);
    EXPECT_TRUE(panelLose->ActiveSelf());
    EXPECT_EQ(audio->audioSoundFx->clip, Clip("Lose"));

    // Play on again and the player still in reach: nothing fires a second time.
    panelLose->SetActive(false);
    game->isGamePlay = true;
    cameraAttack->SetActive(false);
    RunFor(5);
    EXPECT_FALSE(panelLose->ActiveSelf());
    EXPECT_FALSE(cameraAttack->ActiveSelf());
}

// A death at the door during the 13-s cut-scene: the hand-back gives neither controls, HUD nor drone.
TEST_F(JesterTest, DeathDuringTheIntroGivesNothingBack) {
    game->isFlycam = true;
    player->controlFlyCam->SetActive(true);
    MakeJester();
    player->PlaceBody(vec3(7.5f, kStandY, 7));
    double t0 = Enter();
    EXPECT_FALSE(player->controlFlyCam->ActiveSelf()) << "the cut-scene hides the drone controls";
    RunUntil(t0, 4.6);
    ASSERT_TRUE(jester->IsKilling());
    RunUntil(t0, 13.1);
    EXPECT_FALSE(camIntro->ActiveSelf());
    EXPECT_FALSE(PlayerControl());
    EXPECT_FLOAT_EQ(hudGroup->alpha, 0);
    EXPECT_FALSE(player->controlFlyCam->ActiveSelf());
    EXPECT_TRUE(panelLose->ActiveSelf());
}

TEST_F(JesterTest, JesterFirstHidesOnlyCloserThanItsDistance) {
    struct Case {
        const char* name;
        float distance; // from the player's body to the figure, straight ahead
        bool hides;
    };
    const Case cases[] = {
        {"far", 5, false},
        {"at exactly the distance", 3, false},
        {"closer", 2.9f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& parent = Object(std::string("Shelf") + c.name);
        parent.GetTransform().SetPosition(body->GetTransform().Position() + vec3(0, 0, c.distance - 1));
        auto& figure = Object("Figure", &parent, false);
        figure.GetTransform().SetLocalPosition(vec3(0, 0, 1));
        auto& j = figure.AddComponent<JesterFirst>();
        j.distanceHide = 3;
        figure.SetActive(true);
        world->Tick();
        double t0 = Now();
        RunUntil(t0, 0.5);
        if (!c.hides) {
            EXPECT_NEAR(figure.GetTransform().LocalPosition().z, 1, 1e-5);
            RunUntil(t0, 1.6);
            EXPECT_TRUE(figure.ActiveSelf());
            continue;
        }
        float z = figure.GetTransform().LocalPosition().z;
        EXPECT_LT(z, 1);
        EXPECT_GT(z, JesterFirst::kHideZ);
        EXPECT_TRUE(figure.ActiveSelf());
        RunUntil(t0, 1.1);
        EXPECT_FALSE(figure.ActiveSelf());
        EXPECT_NEAR(figure.GetTransform().LocalPosition().z, JesterFirst::kHideZ, 1e-5);

        // Shown again from afar, it waits for the player anew.
        figure.GetTransform().SetLocalPosition(vec3(0, 0, 1));
        parent.GetTransform().SetPosition(body->GetTransform().Position() + vec3(0, 0, 9));
        figure.SetActive(true);
        RunFor(1.5f);
        EXPECT_TRUE(figure.ActiveSelf());
        parent.GetTransform().SetPosition(body->GetTransform().Position() + vec3(0, 0, 1));
        RunFor(1.5f);
        EXPECT_FALSE(figure.ActiveSelf());
    }
}

TEST(TowerClock, FormatTime) {
    const std::pair<int, const char*> cases[] = {
        {90, "01:30"}, {5, "00:05"},  {6000, "100:00"}, {0, "00:00"},
        {59, "00:59"}, {60, "01:00"}, {3599, "59:59"},  {-3, "00:00"},
    };
    for (auto& [seconds, text] : cases)
        EXPECT_EQ(RoomJester2::FormatTime(seconds), text) << seconds;
}

// The tower room beside the jester's room: the room volume around the origin, its door to the south.
class TowerRoomTest : public JesterFixture {
  protected:
    void SetUp() override {
        JesterFixture::SetUp();
        BuildRoom();
    }
    void BuildRoom(int towers = 3, float time = 60) {
        MakeJester();
        auto& clock = Object("Clock");
        label = &clock.AddComponent<eng::Text3D>();
        door = &Object("TowerDoor");
        door->GetTransform().SetPosition(vec3(0, 0, -8));
        cameraIntro = &Object("TowerIntroCamera", nullptr, false);
        auto& roomObject = Box("TowerRoom", vec3(0, 1, -80), vec3(12, 3, 12), 0, true);
        roomObject.SetActive(false);
        auto& r = roomObject.AddComponent<RoomJester2>();
        r.cameraIntro = cameraIntro;
        r.timeMiniGame = time;
        r.txtTime = label;
        r.introRoomJester = jester;
        r.posDoor = door;
        room = &r;
        towerList.clear();
        for (int i = 0; i < towers; ++i) {
            // Off to the side, so that no run crosses the player unasked.
            auto& t = Box("Tower" + std::to_string(i), vec3(30 + 4.0f * float(i), 1.5f, -4), vec3(1, 3, 1), 0,
                          true);
            t.SetActive(false);
            // Turned every way: the run is along world +z whatever the tower faces.
            t.GetTransform().SetEulerAngles(vec3(0, 90.0f * float(i), 0));
            auto& c = t.AddComponent<TuThapControler>();
            c.roomJester2 = &r;
            c.movementSpeed = 2;
            c.distanceHide = 8;
            r.tuThap.emplace_back(&t);
            towerList.push_back(&c);
        }
        roomObject.SetActive(true);
        world->Tick();
    }
    // The jester at its door (its intro done), then the player in the tower room.
    double EnterRoom() {
        double t0 = Enter();
        RunUntil(t0, 13.1);
        EXPECT_TRUE(jester->IsCheckingDistance());
        player->PlaceBody(vec3(0, kStandY, 0));
        double t1 = Now();
        room->OnTriggerEnter(*cc);
        return t1;
    }

    RoomJester2* room = nullptr;
    eng::Text3D* label = nullptr;
    eng::SceneObject* door = nullptr;
    eng::SceneObject* cameraIntro = nullptr;
    std::vector<TuThapControler*> towerList;
};

TEST_F(TowerRoomTest, TheClockShowsTheFullTimeAtFirst) {
    world->UnloadCurrentScene();
    world->ActivateScene(world->NewScene("Case"));
    SetUpScene();
    music = &Object("Music").AddComponent<eng::AudioSource>();
    audio->audioMusic = music;
    BuildRoom(3, 90.7f);
    EXPECT_EQ(label->text, "01:30");
}

TEST_F(TowerRoomTest, EntryParksTheJesterAndTheIntroHandsOverAtFiveSeconds) {
    double t1 = EnterRoom();
    EXPECT_TRUE(room->isStartMission);
    EXPECT_TRUE(room->isIntroStartMinigame);
    EXPECT_FALSE(agent->IsEnabled());
    EXPECT_FALSE(runVoice->IsPlaying());
    EXPECT_FALSE(PlayerControl());
    EXPECT_TRUE(cameraIntro->ActiveSelf());
    EXPECT_FLOAT_EQ(hudGroup->alpha, 0);
    world->Tick();
    EXPECT_EQ(aniJester->CurrentState(), "Idle");
    // The 30-s wait is over before it could start the chase: the parked jester stays put.
    RunUntil(t1, 3.95);
    EXPECT_TRUE(cameraIntro->ActiveSelf());
    RunUntil(t1, 4.05);
    EXPECT_FALSE(cameraIntro->ActiveSelf());
    EXPECT_EQ(label->text, "01:00");
    // Leaving during the intro is ignored.
    room->OnTriggerExit(*cc);
    EXPECT_TRUE(room->isStartMission);

    RunUntil(t1, 4.95);
    EXPECT_FALSE(towerList[0]->Object().ActiveSelf());
    EXPECT_FALSE(PlayerControl());
    RunUntil(t1, 5.05);
    EXPECT_FALSE(room->isIntroStartMinigame);
    EXPECT_TRUE(PlayerControl());
    EXPECT_FLOAT_EQ(hudGroup->alpha, 1);
    EXPECT_TRUE(towerList[0]->Object().ActiveSelf());
    EXPECT_FALSE(towerList[1]->Object().ActiveSelf());
    EXPECT_EQ(label->text, "00:59");
    EXPECT_FALSE(game->isEndGame);
    EXPECT_TRUE(game->isGamePlay);
    // A second entry starts nothing.
    room->OnTriggerEnter(*cc);
    EXPECT_TRUE(PlayerControl());
}

TEST_F(TowerRoomTest, TowersSetOffOneSecondAndOneFrameApart) {
    double t1 = EnterRoom();
    RunUntil(t1, 4.9);
    std::vector<int> startFrame(towerList.size(), -1);
    for (int frame = 0; frame < 400; ++frame) {
        for (size_t i = 0; i < towerList.size(); ++i)
            if (startFrame[i] < 0 && towerList[i]->Object().ActiveSelf()) startFrame[i] = frame;
        world->Tick();
    }
    for (size_t i = 1; i < towerList.size(); ++i) {
        ASSERT_GE(startFrame[i], 0);
        EXPECT_EQ(startFrame[i] - startFrame[i - 1], 61) << "tower " << i;
    }
}

TEST_F(TowerRoomTest, ATowerRunsAlongPlusZAndSwitchesOffAfterItsDistance) {
    auto& tower = *towerList[1]; // turned 90 degrees
    vec3 start = tower.GetTransform().Position();
    tower.Object().SetActive(true);
    EXPECT_EQ(tower.posFist, start);
    RunFor(2);
    vec3 moved = tower.GetTransform().Position() - start;
    EXPECT_NEAR(moved.x, 0, 1e-4);
    EXPECT_NEAR(moved.y, 0, 1e-4);
    EXPECT_NEAR(moved.z, 4, 0.1f);
    // A speed changed under way does not change this run.
    tower.movementSpeed = 100;
    RunFor(1.9f);
    EXPECT_TRUE(tower.Object().ActiveSelf());
    RunFor(0.2f);
    EXPECT_FALSE(tower.Object().ActiveSelf());
    EXPECT_NEAR(tower.GetTransform().Position().z - start.z, 8, 0.05f);
}

// A tower pushes the player towards the door, not along its run, and is gone; not after play.
TEST_F(TowerRoomTest, ATowerHitPushesTowardsTheDoor) {
    player->PlaceBody(vec3(4, kStandY, 0));
    world->Tick();
    auto& tower = *towerList[0];
    tower.Object().SetActive(true);
    game->isGamePlay = false;
    tower.OnTriggerEnter(*cc);
    EXPECT_TRUE(tower.Object().ActiveSelf());
    EXPECT_FALSE(control->isRepel);

    game->isGamePlay = true;
    vec3 before = body->GetTransform().Position();
    tower.OnTriggerEnter(*cc);
    EXPECT_FALSE(tower.Object().ActiveSelf());
    EXPECT_EQ(audio->audioSoundFx->clip, nullptr) << "no TuDap clip in this table";
    RunFor(0.5f);
    vec3 moved = body->GetTransform().Position() - before;
    vec3 toDoor = glm::normalize(vec3(0, 0, -8) - vec3(4, 0, 0));
    moved.y = 0;
    ASSERT_GT(glm::length(moved), 1.0f);
    EXPECT_GT(glm::dot(glm::normalize(moved), toDoor), 0.99f);
}

// Leaving after the intro: the camera turns to the jester, at 3 s it is set on the player, its kill
// follows the next frame and the lose panel opens at about 6.5 s.
TEST_F(TowerRoomTest, LeavingTheRoomBringsTheJesterDown) {
    double t1 = EnterRoom();
    RunUntil(t1, 6);
    player->PlaceBody(vec3(0, kStandY, -7));
    world->Tick();
    double d0 = Now();
    room->OnTriggerExit(*cc);
    EXPECT_FALSE(room->isStartMission);
    EXPECT_FALSE(game->isGamePlay) << "the death is claimed at once";
    EXPECT_FALSE(PlayerControl());
    EXPECT_FALSE(panelGamePlay->ActiveSelf());
    EXPECT_EQ(voice2->clip, Clip("jesterAttack2"));
    EXPECT_TRUE(voice2->IsPlaying());
    auto& cam = lookArea->cameraPlayer->GetTransform();
    RunUntil(d0, 1.05);
    vec3 toJester = JesterAt().Position() - cam.Position();
    toJester.y = 0;
    EXPECT_GT(glm::dot(cam.Forward(), glm::normalize(toJester)), 0.999f);
    EXPECT_FALSE(jester->IsKilling());

    RunUntil(d0, 2.95);
    EXPECT_GT(eng::FlatDistance(JesterAt().Position(), body->GetTransform().Position()), 3);
    RunUntil(d0, 3.05);
    EXPECT_LT(eng::FlatDistance(JesterAt().Position(), body->GetTransform().Position()), 0.1f);
    EXPECT_NEAR(JesterAt().Position().y, 0, 1e-5);
    RunUntil(d0, 3.1);
    EXPECT_TRUE(jester->IsKilling());
    EXPECT_TRUE(cameraAttack->ActiveSelf());
    RunUntil(d0, 6.45);
    EXPECT_FALSE(panelLose->ActiveSelf());
    RunUntil(d0, 6.6);
    EXPECT_TRUE(panelLose->ActiveSelf());
    // No more towers after the death.
    for (auto* t : towerList)
        t->Object().SetActive(false);
    RunFor(3);
    for (auto* t : towerList)
        EXPECT_FALSE(t->Object().ActiveSelf());
}

TEST_F(TowerRoomTest, TimeoutShowsZeroAndKills) {
    world->UnloadCurrentScene();
    world->ActivateScene(world->NewScene("Case"));
    SetUpScene();
    music = &Object("Music").AddComponent<eng::AudioSource>();
    audio->audioMusic = music;
    BuildRoom(3, 2);
    double t1 = EnterRoom();
    RunUntil(t1, 5.05);
    std::string last;
    while (room->timeMiniGame > 0 && Now() < t1 + 10) {
        last = label->text;
        world->Tick();
    }
    EXPECT_EQ(last, "00:00") << "the last label before the timeout";
    EXPECT_EQ(label->text, "00:00");
    EXPECT_FALSE(game->isGamePlay);
    EXPECT_TRUE(voice2->IsPlaying());
    RunFor(6.6f);
    EXPECT_TRUE(jester->IsKilling());
    EXPECT_TRUE(panelLose->ActiveSelf());
}

// Once the chapter's end has begun neither a timeout nor a push out of the room kills.
TEST_F(TowerRoomTest, AfterTheFinishNeitherTimeoutNorExitKills) {
    for (bool byExit : {false, true}) {
        SCOPED_TRACE(byExit ? "exit" : "timeout");
        world->UnloadCurrentScene();
        world->ActivateScene(world->NewScene("Case"));
        SetUpScene();
        music = &Object("Music").AddComponent<eng::AudioSource>();
        audio->audioMusic = music;
        BuildRoom(3, 3);
        double t1 = EnterRoom();
        RunUntil(t1, 5.5);
        game->isEndGame = true;
        if (byExit) {
            player->PlaceBody(vec3(0, kStandY, -20));
            room->OnTriggerExit(*cc);
        }
        RunFor(8);
        EXPECT_TRUE(game->isGamePlay);
        EXPECT_FALSE(jester->IsKilling());
        EXPECT_FALSE(panelLose->ActiveSelf());
        EXPECT_TRUE(panelGamePlay->ActiveSelf());
        EXPECT_EQ(room->isStartMission, true);
    }
}

// The jester never reached its door (its distance check never started): the room's death still ends
// in the lose panel.
TEST_F(TowerRoomTest, TheDeathStartsTheJestersCheckWhenItIsNotRunning) {
    world->UnloadCurrentScene();
    world->ActivateScene(world->NewScene("Case"));
    SetUpScene();
    music = &Object("Music").AddComponent<eng::AudioSource>();
    audio->audioMusic = music;
    BuildRoom(3, 60);
    ASSERT_FALSE(jester->IsCheckingDistance());
    double t1 = Now();
    room->OnTriggerEnter(*cc);
    RunUntil(t1, 5.5);
    room->OnTriggerExit(*cc);
    EXPECT_TRUE(jester->IsCheckingDistance());
    RunFor(6.7f);
    EXPECT_TRUE(jester->IsKilling());
    EXPECT_TRUE(panelLose->ActiveSelf());
}

// Killed by the jester during the room's intro: the countdown's start gives nothing back.
TEST_F(TowerRoomTest, DeathDuringTheRoomIntroGivesNothingBack) {
    double t1 = EnterRoom();
    player->PlaceBody(vec3(7.5f, kStandY, 8));
    RunUntil(t1, 1);
    ASSERT_TRUE(jester->IsKilling());
    RunUntil(t1, 5.1);
    EXPECT_FALSE(PlayerControl());
    EXPECT_FLOAT_EQ(hudGroup->alpha, 0);
    EXPECT_FALSE(towerList[0]->Object().ActiveSelf()) << "no towers once play is over";
}

} // namespace
} // namespace creaturetest
