// The drone: the aim from the player's view, the straight flight and how it ends (arrival, collision,
// end of play), the recall, the model choice, and taking its remote in either chapter.
#include "player/ItemControlFycam.h"
#include "tests/player/PlayerFixture.h"

namespace playertest {

// The chapter-1 drone mission as the remote sees it: an operation that reveals the batteries.
struct FakeMissionFlycam : MissionManager {
    FACILITY_DECLARE(FakeMissionFlycam)
  public:
    // Counts the calls, so a test can tell one reveal from none or from a repeated one.
    int picks = 0;
    void PickControl() { ++picks; }
};
FACILITY_REGISTER(FakeMissionFlycam, MissionManager) {
    // The operation is looked up by this text. A plain MissionManager has no such entry, and the
    // last remote test depends on that to get its error logged.
    d.Op("PickControl", &FakeMissionFlycam::PickControl);
}

namespace {

constexpr int kDroneLayer = 10;
constexpr int kMarkLayer = 9; // aim marks the drone flies through

class ControlFlycamTest : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        BuildLevel();
        // Without this pair the drone would hit the very mark it aims at, and the arrival tests
        // would end as collisions.
        physics->IgnoreLayerCollision(kDroneLayer, kMarkLayer);
        physics->IgnoreLayerCollision(kDroneLayer, 0); // the floor and the player's body; walls opt back in
    }
    // Makes the drone and runs one frame, so callers get one that has already been through an
    // update. The layer is set before that tick, so the collision exceptions from SetUp already
    // apply to it.
    ControlFlycam& Drone(float speed = 5) {
        auto& d = MakeDrone(vec3(2, 1.5f, 0), speed);
        d.Object().SetLayer(kDroneLayer);
        world->Tick();
        return d;
    }
    // A mark the aim ray hits and the drone flies through, straight ahead at `distance`.
    eng::SceneObject& Mark(float distance) {
        // The box is 0.1 thick, so the aim ray meets its near face 0.05 before the centre.
        // Expected targets must subtract that.
        return Box("Mark", Ahead(distance), vec3(3, 3, 0.1f), kMarkLayer);
    }
    vec3 DronePosition(ControlFlycam& d) const { return d.GetTransform().Position(); }
    // Runs frames until the drone's flights have ended, at most `seconds`.
    void FlyFor(ControlFlycam& d, float seconds) {
        // Running out of time is not reported here: the loop just stops with the flight still
        // counted. Callers therefore check FlightCount or the distance to the target afterwards.
        for (int i = 0; i < FramesFor(seconds) && d.FlightCount() > 0; ++i)
            world->Tick();
    }
};

struct ArrivalCase {
    const char* name;
    float speed;
    float step; // seconds per frame
};

class FlightArrivalTest : public ControlFlycamTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(FlightArrivalTest, AFlightEndsWithinATenthOfItsTargetAndStaysThere) {
    // Set before the drone is made, so that the tick inside Drone already runs at the case's frame
    // length.
    world->Time().step = GetParam().step;
    auto& d = Drone(GetParam().speed);
    auto& mark = Mark(6);
    d.EventControl();
    EXPECT_EQ(Cue(), "ClickUI");
    EXPECT_NEAR(d.target.z, mark.GetTransform().Position().z - 0.05f, 1e-3f);
    EXPECT_TRUE(flight->IsPlaying());
    // Ten seconds is ample even for the slowest case: 2 units a second could cover 20 units, and
    // the mark is 6 ahead.
    FlyFor(d, 10);
    EXPECT_EQ(d.FlightCount(), 0);
    EXPECT_LE(glm::length(DronePosition(d) - d.target), ControlFlycam::kArriveDistance);
    EXPECT_FALSE(flight->IsPlaying());
    // Leftover velocity would show here. At 2 units a second, 30 frames of 1/60 s would carry the
    // drone 1 unit on, ten times the arrival distance.
    Frames(30);
    EXPECT_LE(glm::length(DronePosition(d) - d.target), ControlFlycam::kArriveDistance);
}

// The first two cases move less than the 0.1 arrival distance each frame (2/60 = 0.033 and 5/60 =
// 0.083). The other two move 0.5, so they can step right over the target between two frames.
INSTANTIATE_TEST_SUITE_P(Speeds, FlightArrivalTest,
                         ::testing::Values(ArrivalCase{"slow", 2, 1.0f / 60},
                                           ArrivalCase{"game speed", 5, 1.0f / 60},
                                           // 0.5 units a frame against a 0.1 arrival: must not rock across it
                                           ArrivalCase{"long frames", 5, 0.1f},
                                           ArrivalCase{"fast", 30, 1.0f / 60}),
                         [](const ::testing::TestParamInfo<ArrivalCase>& info) {
                             // Test names may hold only letters, digits and underscores, so "game
                             // speed" becomes "game_speed".
                             std::string n = info.param.name;
                             for (auto& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST_F(ControlFlycamTest, FliesStraightAtConstantSpeed) {
    auto& d = Drone(5);
    Mark(8);
    vec3 start = DronePosition(d);
    d.EventControl();
    // The press sets the target, so the direction can only be worked out after it, from the start
    // position saved before it.
    vec3 dir = glm::normalize(d.target - start);
    Frames(30);
    vec3 moved = DronePosition(d) - start;
    // Half a second at 5 units a second gives 2.5. The tolerance of 0.15 forgives a flight that
    // starts a frame late, since a frame is 0.083 units.
    EXPECT_NEAR(glm::length(moved), 2.5f, 0.15f);
    EXPECT_GT(glm::dot(glm::normalize(moved), dir), 0.999f);
    // With 2.5 of roughly 8 units flown, the flight is still running, so this reads the cruising
    // speed and not a stopped body.
    EXPECT_NEAR(glm::length(d.rb->Velocity()), 5, 1e-3f);
}

TEST_F(ControlFlycamTest, AimingAtTheSkySendsItAHundredUnitsAlongTheRay) {
    auto& d = Drone();
    // Restricting the aim to a layer that holds no object makes the ray miss even the floor, which
    // forces the fallback target.
    d.layerControl = eng::LayerMask::Only(kMarkLayer); // nothing on it
    d.EventControl();
    // The ray can be rebuilt after the press because no frame has run in between, so the camera
    // still stands where it was.
    eng::Ray ray = camera->ViewportPointToRay(vec2(0.5f));
    EXPECT_LT(glm::length(d.target - ray.GetPoint(100)), 1e-3f);
}

TEST_F(ControlFlycamTest, ACollisionEndsTheFlightAndSilencesTheDrone) {
    auto& d = Drone();
    // Passing false undoes the exception made in SetUp, so the drone collides with the default
    // layer again and the wall can stop it.
    physics->IgnoreLayerCollision(kDroneLayer, 0, false);
    auto& wall = Box("Wall", Ahead(5), vec3(6, 6, 0.2f));
    d.EventControl();
    // The wall is 0.2 thick, so its near face lies 0.1 before the centre. The aim ends on that
    // face, which the drone's own body cannot reach.
    EXPECT_NEAR(d.target.z, Ahead(5).z - 0.1f, 1e-3f);
    FlyFor(d, 5);
    EXPECT_EQ(d.FlightCount(), 0);
    EXPECT_FALSE(flight->IsPlaying());
    // Stopped at the wall, not at the target on its face.
    EXPECT_LT(DronePosition(d).z, wall.GetTransform().Position().z - 0.1f);
}

TEST_F(ControlFlycamTest, TheEndOfPlayEndsARunningFlightInItsNextFrame) {
    auto& d = Drone();
    Mark(8);
    d.EventControl();
    // Five frames at 5 units a second cover about 0.4 of 8 units, so the flight is well under way
    // when play ends.
    Frames(5);
    game->isGamePlay = false;
    world->Tick();
    EXPECT_EQ(d.FlightCount(), 0);
    EXPECT_FALSE(flight->IsPlaying());
}

TEST_F(ControlFlycamTest, PressingAgainDuringAFlightReAims) {
    auto& d = Drone();
    Mark(8);
    d.EventControl();
    Frames(10);
    camera->GetTransform().SetLocalEulerAngles(vec3(0, -30, 0));
    // Placed 4 units along the turned view: a yaw of -30 takes (0, 0, 4) to about (-2, 0, 3.46).
    // That is nearly 5 units from the first mark, so finishing the old flight could not pass the
    // last check.
    auto& side = Box("Side", Ahead(0) + eng::RotateYaw(vec3(0, 0, 4), -30), vec3(3, 3, 0.1f), kMarkLayer);
    side.GetTransform().SetRotation(eng::EulerToQuat(vec3(0, -30, 0)));
    d.EventControl();
    vec3 newTarget = d.target;
    FlyFor(d, 10);
    EXPECT_LE(glm::length(DronePosition(d) - newTarget), ControlFlycam::kArriveDistance);
}

TEST_F(ControlFlycamTest, RecallLandsAtChildZeroOfTheLastRecallVolumeFlyingOrResting) {
    auto& d = Drone();
    auto& volume = RecallVolume("Recall", vec3(0, 1, -10), vec3(1, 2, 0));
    // The recall volume is learned by entering it, so the body is put inside and two frames are
    // run for the trigger to be noticed.
    player->PlaceBody(vec3(0, kStandY, -10));
    Frames(2);
    ASSERT_EQ(player->posCallBackFlycam.Get(), &volume);
    vec3 point = volume.Child(0)->GetTransform().Position();

    Mark(8);
    player->EventMoveFlyCam();
    Frames(5);
    // The press that started the flight plays the same cue. Without clearing it, the ClickUI check
    // below would pass even if the recall were silent.
    ClearCue();
    player->EventCallBackFlyCam();
    EXPECT_EQ(d.FlightCount(), 0);
    // Exact equality is intended: the recall places the drone at the point at once, with no flight
    // and no arrival tolerance.
    EXPECT_EQ(DronePosition(d), point);
    EXPECT_EQ(Cue(), "ClickUI");
    EXPECT_FALSE(flight->IsPlaying());
    Frames(30);
    EXPECT_LT(glm::length(DronePosition(d) - point), 1e-3f); // parked, not drifting on

    // Moved away by hand with no flight running, so a recall that did nothing for a resting drone
    // would be caught.
    d.GetTransform().SetPosition(vec3(9, 9, 9));
    player->EventCallBackFlyCam();
    EXPECT_EQ(DronePosition(d), point);
}

TEST_F(ControlFlycamTest, RecallWithoutARecallPointLeavesTheDroneWhereItIs) {
    auto& d = Drone();
    vec3 at = DronePosition(d);
    player->EventCallBackFlyCam();
    EXPECT_EQ(DronePosition(d), at);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "no recall point"));
}

struct ModelCase {
    int id;
    int shown; // -1: none
};

class DroneModelTest : public ControlFlycamTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(DroneModelTest, ShowsTheChosenDroneAndStartsItsFlyingAnimation) {
    // Chosen before Drone runs its first frame, because the model is picked while the drone starts
    // up.
    InfoPlayer::DronePlayer = GetParam().id;
    auto& d = Drone();
    world->Tick();
    auto* models = d.allAniFlycam.Get();
    // With shown at -1 no index matches, so the same comparison then demands that all models are
    // hidden.
    for (int i = 0; i < models->ChildCount(); ++i)
        EXPECT_EQ(models->Child(i)->ActiveSelf(), i == GetParam().shown);
    if (GetParam().shown < 0) {
        EXPECT_FALSE(d.aniFlyCam);
        d.aniFlyCam.SetTrigger("Fly"); // empty: does nothing
    } else {
        ASSERT_TRUE(d.aniFlyCam);
        EXPECT_EQ(d.aniFlyCam.Get(), models->Child(GetParam().shown)->GetComponent<eng::Animator>());
        EXPECT_EQ(d.aniFlyCam.CurrentState(), "Fly");
    }
}

INSTANTIATE_TEST_SUITE_P(Ids, DroneModelTest,
                         ::testing::Values(ModelCase{0, 0}, ModelCase{2, 2}, ModelCase{3, -1},
                                           ModelCase{-1, -1}),
                         [](const auto& info) {
                             int id = info.param.id;
                             // A minus sign is not allowed in a test name, so the negative id is
                             // spelled out.
                             return id < 0 ? std::string("minus_one") : "id_" + std::to_string(id);
                         });

class RemoteItemTest : public ControlFlycamTest {
  protected:
    ItemControlFycam& Remote(MissionManager* mission) {
        auto& o = Box("Remote", Ahead(2), vec3(0.3f), PlayerManager::kActionLayer);
        // Kept inactive while the component is added and its mission filled in, so anything that
        // runs on activation already finds missionFlycam set. No frame is run here; callers need a
        // tick before PickItem.
        o.SetActive(false);
        auto& r = o.AddComponent<ItemControlFycam>();
        r.missionFlycam = mission;
        o.SetActive(true);
        return r;
    }
};

TEST_F(RemoteItemTest, ChapterOneRevealsTheBatteriesOpensPopupZeroAndLoadsTheNextHint) {
    auto& popup0 = Popup("Popup0");
    Popup("Popup1");
    auto& mission = Make<FakeMissionFlycam>("MissionFlycam");
    auto& remote = Remote(&mission);
    Drone();
    player->PickItem();
    EXPECT_FALSE(remote.Object().ActiveSelf());
    EXPECT_TRUE(player->controlFlyCam->ActiveSelf());
    EXPECT_EQ(mission.picks, 1);
    EXPECT_TRUE(popup0.Object().ActiveSelf());
    EXPECT_EQ(hint->CurrentKey(), "Miss_1-2");
    // The batteries come first.
    EXPECT_FALSE(game->isFlycam);
    EXPECT_FALSE(btnFlycam->ActiveSelf());
    // The pause and the hidden pick button are checked a frame later. Everything above must
    // already hold when PickItem returns.
    world->Tick();
    EXPECT_EQ(TimeScale(), 0);
    EXPECT_FALSE(btnPick->ActiveSelf());
}

TEST_F(RemoteItemTest, ChapterTwoMakesTheDroneUsableAtOnce) {
    auto& d = MakeDrone(vec3(2, 1.5f, 0), 5, false);
    // A remote without a mission takes the chapter-2 path: no batteries to reveal, so isFlycam and
    // the drone button are on straight after the pick.
    auto& remote = Remote(nullptr);
    world->Tick();
    player->PickItem();
    EXPECT_FALSE(remote.Object().ActiveSelf());
    EXPECT_TRUE(game->isFlycam);
    EXPECT_TRUE(player->controlFlyCam->ActiveSelf());
    EXPECT_TRUE(btnFlycam->ActiveSelf());
    EXPECT_TRUE(d.Object().ActiveSelf());
    Frames(2);
    EXPECT_EQ(d.aniFlyCam.CurrentState(), "Fly");
    EXPECT_EQ(TimeScale(), 1);
}

TEST_F(RemoteItemTest, AMissionWithoutTheRevealOperationIsReportedAndTheRestHappens) {
    Popup("Popup0");
    auto& mission = Make<MissionManager>("NotTheDroneMission");
    Remote(&mission);
    world->Tick();
    player->PickItem();
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "has no operation PickControl"));
    // A missing operation must not cut the pick short: the control and the next hint still follow
    // the logged error.
    EXPECT_TRUE(player->controlFlyCam->ActiveSelf());
    EXPECT_EQ(hint->CurrentKey(), "Miss_1-2");
}

} // namespace
} // namespace playertest
