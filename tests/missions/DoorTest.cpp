// Doors: their first pose, the one-second opening, the three ways to open one (script, the drone
// flying into it, a card reader while the key card is held), and that a door opens only once.
#include "missions/DoorKeyCard.h"
#include "tests/player/PlayerFixture.h"

namespace playertest {
namespace {

// Adds a built level to PlayerFixture, plus helpers that park a drone before a door and fly it in.
// Tests watch a door through three things: isOpen, which is set as soon as opening is requested;
// the animator state, which follows later; and SequenceCount, which tells whether an opening is
// under way.
class DoorTest : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        BuildLevel();
    }
    std::string State(DoorManager& d) const { return d.aniDoor.CurrentState(); }
    // The drone, parked `gap` in front of the door's face and aimed at it.
    ControlFlycam& DroneBefore(DoorManager& door) {
        // The distance is fixed at 1.5 along z, so for a door at z 8 the drone waits at 6.5. The
        // frame that follows lets the new drone settle before it is given a target.
        auto& d = MakeDrone(door.GetTransform().Position() - vec3(0, 0, 1.5f));
        world->Tick();
        return d;
    }
    // The target is set first because the flight sequence reads it from the drone.
    void FlyInto(ControlFlycam& drone, DoorManager& door) {
        drone.target = door.GetTransform().Position();
        drone.StartSequence(MovetoTargetOf(drone));
    }
    // The flight itself is the drone's; the door only needs a body flying into it.
    static eng::Sequence MovetoTargetOf(ControlFlycam& drone) {
        for (int i = 0; i < 120; ++i) {
            // The velocity is set anew in each frame, so the drone keeps pushing toward the target
            // at speed 5 until the hit ends the flight or 120 frames have passed.
            drone.rb->SetVelocity(glm::normalize(drone.target - drone.GetTransform().Position()) * 5.0f);
            co_await eng::NextFrame();
        }
    }
};

struct FirstPoseCase {
    bool isOpen;
    bool isNormal;
    const char* state; // after two frames (one transition a frame)
};

class DoorFirstPoseTest : public DoorTest, public ::testing::WithParamInterface<FirstPoseCase> {};

TEST_P(DoorFirstPoseTest, TakesItsPoseAtFirstActivation) {
    auto& door = Door("Door", vec3(0, 1.5f, 8), GetParam().isOpen, GetParam().isNormal);
    Frames(3);
    EXPECT_EQ(State(door), GetParam().state);
}

// isNormal outranks isOpen: both doors with it end in "Normal". Without it, an open door rests in
// "Idle", not "Open", which is the state reached by opening.
INSTANTIATE_TEST_SUITE_P(
    Poses, DoorFirstPoseTest,
    ::testing::Values(FirstPoseCase{false, false, "Close"}, FirstPoseCase{false, true, "Normal"},
                      FirstPoseCase{true, false, "Idle"}, FirstPoseCase{true, true, "Normal"}),
    [](const ::testing::TestParamInfo<FirstPoseCase>& info) {
        return std::string(info.param.isOpen ? "open" : "closed") + (info.param.isNormal ? "_normal" : "");
    });

// Checks at 0.9 and 1.1 seconds, on both sides of the one-second delay. isOpen turns true at the
// request, while the door still looks closed.
TEST_F(DoorTest, OpeningSoundsReadyThenOpensASecondLater) {
    auto& door = Door("Door", vec3(0, 1.5f, 8));
    Frames(2);
    door.EventOpenDoor();
    EXPECT_TRUE(door.isOpen);
    EXPECT_EQ(Cue(), "DoorReady");
    Frames(FramesFor(0.9f));
    EXPECT_EQ(State(door), "Close");
    Frames(FramesFor(0.2f));
    EXPECT_EQ(Cue(), "DoorOpen");
    EXPECT_EQ(State(door), "Open");
}

TEST_F(DoorTest, ARequestWhileOpeningOrOpenStartsNothing) {
    auto& door = Door("Door", vec3(0, 1.5f, 8));
    world->Tick();
    door.EventOpenDoor();
    Frames(10);
    ClearCue();
    door.EventOpenDoor();
    // Still the one sequence from the first request. Once the opening is done the count is 0, and
    // a further request must leave it there.
    EXPECT_EQ(door.SequenceCount(), 1);
    EXPECT_EQ(Cue(), "");
    Frames(FramesFor(1.0f));
    ClearCue();
    door.EventOpenDoor();
    EXPECT_EQ(door.SequenceCount(), 0);
    EXPECT_EQ(Cue(), "");
}

TEST_F(DoorTest, TheDroneFlyingIntoAClosedDoorOpensItAndRecordsIt) {
    auto& door = Door("Door", vec3(0, 1.5f, 8));
    auto& drone = DroneBefore(door);
    FlyInto(drone, door);
    // Stops at the hit; the limit of 120 frames keeps a missed door from looping for ever, and the
    // check below then fails.
    for (int i = 0; i < 120 && !door.isOpen; ++i)
        world->Tick();
    EXPECT_TRUE(door.isOpen);
    EXPECT_EQ(Stored(DoorManager::kKeyFinishFlyCamOpenDoor), 1);
    EXPECT_EQ(drone.FlightCount(), 0); // the hit ended the drone's flight too
    Frames(FramesFor(1.1f));
    EXPECT_EQ(State(door), "Open");
}

// Runs once with a door built open and once with one that has just started to open. The doors
// stand ten units apart so that the second drone meets only its own.
TEST_F(DoorTest, TheDroneHittingAnOpenOrOpeningDoorWritesNoKey) {
    for (bool alreadyOpen : {true, false}) {
        auto& door =
            Door(alreadyOpen ? "OpenDoor" : "OpeningDoor", vec3(alreadyOpen ? 0 : 10, 1.5f, 8), alreadyOpen);
        world->Tick();
        if (!alreadyOpen) door.EventOpenDoor();
        auto& drone = DroneBefore(door);
        FlyInto(drone, door);
        Frames(40);
        // Without this the test would also pass if the drone had missed, since no hit writes no
        // key either. An ended flight shows that the contact took place.
        EXPECT_EQ(drone.FlightCount(), 0) << "the drone never reached the door";
        EXPECT_EQ(Stored(DoorManager::kKeyFinishFlyCamOpenDoor), 0);
        EXPECT_LE(door.SequenceCount(), 1);
        // The drone is removed, and a frame passes, before the next round parks a new one.
        world->Destroy(drone.Object());
        world->Tick();
    }
}

TEST_F(DoorTest, OtherCollisionsDoNothing) {
    auto& door = Door("Door", vec3(0, 1.5f, 3));
    world->Tick();
    Stick(0, 1); // the player walks into it
    Frames(60);
    EXPECT_FALSE(door.isOpen);
    EXPECT_LT(BodyPosition().z, 3);
}

// Presses the reader four times: without the card, with it, during the opening and after it. Only
// the second starts a sequence, so the count goes to 1, stays at 1 and ends at 0.
TEST_F(DoorTest, ACardReaderOpensItsDoorOnceAndOnlyWithTheKeyCard) {
    // The door stands to the side, out of the player's line of sight, so that the look ray meets
    // the reader.
    auto& door = Door("Door", vec3(3, 1.5f, 8));
    auto& o = Box("Reader", Ahead(2), vec3(0.3f), PlayerManager::kActionLayer);
    o.SetActive(false);
    auto& reader = o.AddComponent<DoorKeyCard>();
    reader.doorManager = &door;
    o.SetActive(true);
    world->Tick();
    ASSERT_TRUE(btnPick->ActiveSelf());

    ClearCue();
    player->PickItem();
    EXPECT_FALSE(door.isOpen);
    EXPECT_EQ(Cue(), "PickItem"); // the pick sound plays all the same

    game->isKeyCard = true;
    player->PickItem();
    EXPECT_TRUE(door.isOpen);
    EXPECT_EQ(door.SequenceCount(), 1);
    Frames(5);
    player->PickItem();
    EXPECT_EQ(door.SequenceCount(), 1);
    Frames(FramesFor(1.1f));
    player->PickItem();
    EXPECT_EQ(door.SequenceCount(), 0);
    EXPECT_EQ(State(door), "Open");
    // The saved key belongs to the drone's way of opening; a card reader must leave it alone.
    EXPECT_EQ(Stored(DoorManager::kKeyFinishFlyCamOpenDoor), 0);
}

TEST_F(DoorTest, AnInactiveReaderHasNoAction) {
    auto& door = Door("Door", vec3(3, 1.5f, 8));
    auto& o = world->CreateObject("Reader");
    auto& reader = o.AddComponent<DoorKeyCard>();
    reader.doorManager = &door;
    // With the card held and a door assigned, the reader being inactive is the only thing left
    // that can keep the door shut.
    game->isKeyCard = true;
    o.SetActive(false);
    reader.ActionPick.Invoke();
    EXPECT_FALSE(door.isOpen);
}

} // namespace
} // namespace playertest
