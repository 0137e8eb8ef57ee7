// The walking controller over a real character controller on a floor: the movement frame under its
// gates, the jump, footsteps, the repel and the speed-up behind a rewarded video.
#include <functional>

#include "tests/player/PlayerFixture.h"

namespace playertest {
namespace {

class ControlPlayerTest : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        BuildLevel();
        // The grounded flag and canJump come from earlier movement frames, so the body needs a few
        // of them before a test may jump or measure its height.
        Frames(5); // settled on the floor
    }
    bool Footsteps() const { return footsteps->IsPlaying(); }
    // Gives an empty name when no clip is set, so a comparison fails normally instead of
    // dereferencing null.
    std::string FootstepClip() const { return footsteps->clip ? footsteps->clip->Name() : ""; }
    void Grant() { ads.RewardGranted(); }
    void RequestSpeedUp(std::function<void()> callback = {}) {
        // Makes a video available first, so whether one is shown depends on the controller alone.
        // A test of the unavailable case must call EventSpeedUp directly.
        ads.rewardedReady = true;
        control->EventSpeedUp(std::move(callback));
    }
};

// What the case does before holding the stick.
enum class Before { Nothing, YawCamera90, Airborne, NotInPlay, CanMoveOff, ControlOff, Paused, Repel };

struct MoveCase {
    const char* name;
    Before before;
    vec2 stick;
    float seconds;
    vec3 moved; // horizontal displacement expected (y ignored)
    bool falls; // false: the height must not change
    bool footstepsAfter;
};

class MovementFrameTest : public ControlPlayerTest, public ::testing::WithParamInterface<MoveCase> {
  protected:
    // Up in the air as after a jump (a jump clears canJump).
    void Lift() {
        // Three units leave room for the fall: 0.2 s at 90.81 drops about 1.8, so the airborne
        // case is still off the floor when it is measured.
        body->GetTransform().SetPosition(BodyPosition() + vec3(0, 3, 0));
        world->Tick(); // this frame still reads the grounded flag of the move before the lift
        control->canJump = false;
    }
    void Prepare(Before before) {
        switch (before) {
        case Before::Nothing:
            break;
        case Before::YawCamera90:
            camera->GetTransform().SetLocalEulerAngles(vec3(0, 90, 0));
            break;
        case Before::Airborne:
            Lift();
            break;
        case Before::NotInPlay:
            // The gated cases are lifted first because a body on the floor would keep its height
            // anyway. Only in the air does an unchanged height prove that gravity was skipped too.
            Lift();
            game->isGamePlay = false;
            break;
        case Before::CanMoveOff:
            Lift();
            control->canMove = false;
            break;
        case Before::ControlOff:
            Lift();
            control->isControl = false;
            break;
        case Before::Paused:
            Lift();
            world->SetTimeScale(0);
            // The frame with scale 0 runs here, before the caller takes its start position, so no
            // movement from the change-over is counted.
            world->Tick();
            break;
        case Before::Repel:
            Lift();
            // Pushes along x while the case holds the stick along z, so the displacement shows
            // which of the two moved the player.
            control->EventRepel(vec3(1, 0, 0));
            break;
        }
    }
};

TEST_P(MovementFrameTest, MovesAsTheFrameSays) {
    const MoveCase& c = GetParam();
    Prepare(c.before);
    // Taken after Prepare, so the lift itself is not part of the measured movement.
    vec3 start = BodyPosition();
    Stick(c.stick.x, c.stick.y);
    Frames(FramesFor(c.seconds));
    vec3 moved = BodyPosition() - start;
    // At 5 units a second, 0.25 is three frames of walking, enough slack for the start and for
    // rounding the time to frames.
    EXPECT_NEAR(moved.x, c.moved.x, 0.25f);
    EXPECT_NEAR(moved.z, c.moved.z, 0.25f);
    if (c.falls)
        EXPECT_LT(moved.y, -0.5f);
    else
        EXPECT_NEAR(moved.y, 0, 0.05f);
    // The sound source and the controller's own flag are checked separately, since they have to
    // stay in step.
    EXPECT_EQ(Footsteps(), c.footstepsAfter);
    EXPECT_EQ(control->isFootStep, c.footstepsAfter);
}

// The repel case is measured at 0.98 s, just before its second is over, so stick and gravity have
// not returned. An even push of 8 units then stands at 7.84, within the tolerance.
INSTANTIATE_TEST_SUITE_P(
    Frames, MovementFrameTest,
    ::testing::Values(
        // speedMove is 5: two seconds of full stick cover 10 units along the camera's yaw.
        MoveCase{"forward on the ground", Before::Nothing, {0, 1}, 2, {0, 0, 10}, false, true},
        MoveCase{"right on the ground", Before::Nothing, {1, 0}, 2, {10, 0, 0}, false, true},
        MoveCase{"half tilt walks half as fast", Before::Nothing, {0, 0.5f}, 2, {0, 0, 5}, false, true},
        MoveCase{"the camera's yaw turns the stick", Before::YawCamera90, {0, 1}, 2, {10, 0, 0}, false, true},
        MoveCase{"the camera's yaw, backwards", Before::YawCamera90, {0, -1}, 1, {-5, 0, 0}, false, true},
        MoveCase{"no stick: standing, footsteps off", Before::Nothing, {0, 0}, 1, {0, 0, 0}, false, false},
        MoveCase{"airborne: walks and falls, footsteps untouched",
                 Before::Airborne,
                 {0, 1},
                 0.2f,
                 {0, 0, 1},
                 true,
                 false},
        MoveCase{
            "not in play: neither walks nor falls", Before::NotInPlay, {0, 1}, 1, {0, 0, 0}, false, false},
        MoveCase{
            "canMove off: neither walks nor falls", Before::CanMoveOff, {0, 1}, 1, {0, 0, 0}, false, false},
        MoveCase{
            "isControl off: neither walks nor falls", Before::ControlOff, {0, 1}, 1, {0, 0, 0}, false, false},
        MoveCase{"a popup's time scale 0: no movement", Before::Paused, {0, 1}, 1, {0, 0, 0}, false, false},
        MoveCase{"repel: one second along its direction, stick and gravity ignored",
                 Before::Repel,
                 {0, 1},
                 0.98f,
                 {8, 0, 0},
                 false,
                 false}),
    [](const ::testing::TestParamInfo<MoveCase>& info) {
        std::string n = info.param.name;
        // The names contain colons, commas and apostrophes, so everything but letters and digits
        // is replaced. The cast is needed because isalnum is undefined for negative char values.
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(ControlPlayerTest, StandsOnTheFloorWithoutSinkingOrFloating) {
    float y0 = BodyPosition().y;
    // Two seconds of standing let a small error per frame add up to something the 0.01 tolerance
    // catches.
    Frames(120);
    EXPECT_NEAR(BodyPosition().y, y0, 0.01f);
    EXPECT_TRUE(control->groundedPlayer);
    EXPECT_TRUE(control->canJump);
    EXPECT_NEAR(y0, kStandY, cc->skinWidth + 0.01f);
}

TEST_F(ControlPlayerTest, AJumpRisesAboutHalfTheJumpHeightAndLands) {
    float y0 = BodyPosition().y;
    // The press only records the request in clickJump; the jump itself happens in the next
    // movement frame.
    control->EventJump();
    EXPECT_TRUE(control->clickJump);
    float top = y0;
    int framesToTop = 0;
    // One second covers the whole jump, about 0.21 s up and down, so the checks after the loop see
    // the player landed.
    for (int i = 0; i < 60; ++i) {
        world->Tick();
        // Strictly higher, so framesToTop keeps the first frame at the peak. The added 1 counts
        // the tick that has just run.
        if (BodyPosition().y > top) {
            top = BodyPosition().y;
            framesToTop = i + 1;
        }
    }
    // sqrt(90.81) = 9.53 units/s up against -90.81: apex 0.5 up after 0.105 s, less the frame steps.
    EXPECT_NEAR(top - y0, control->jumpHeight / 2, 0.1f);
    EXPECT_NEAR(framesToTop * Dt(), 0.105f, 0.02f);
    EXPECT_NEAR(BodyPosition().y, y0, 0.01f);
    EXPECT_TRUE(control->canJump);
    EXPECT_EQ(FootstepClip(), "jump");
}

TEST_F(ControlPlayerTest, AJumpPressedInTheAirIsDroppedNotQueued) {
    control->EventJump();
    // The first press needs a frame to leave the ground. Before that canJump is still true and a
    // second press would be accepted.
    world->Tick();
    EXPECT_FALSE(control->canJump);
    control->EventJump(); // airborne: dropped
    EXPECT_FALSE(control->clickJump);
    Frames(60);
    float landed = BodyPosition().y;
    Frames(30);
    EXPECT_NEAR(BodyPosition().y, landed, 0.01f);
}

TEST_F(ControlPlayerTest, FootstepsLoopWhileWalkingAndTheArmsRun) {
    Stick(0, 1);
    Frames(2);
    EXPECT_TRUE(Footsteps());
    EXPECT_TRUE(footsteps->loop);
    EXPECT_EQ(FootstepClip(), "footStep");
    EXPECT_TRUE(armsAnimator->GetBool("Run"));
    EXPECT_EQ(armsAnimator->CurrentState(), "Run");
    Stick(0, 0);
    Frames(2);
    EXPECT_FALSE(Footsteps());
    EXPECT_FALSE(armsAnimator->GetBool("Run"));
    EXPECT_EQ(armsAnimator->CurrentState(), "Idle");
}

TEST_F(ControlPlayerTest, AJumpWhileWalkingStopsTheFootstepsUntilLanding) {
    Stick(0, 1);
    Frames(2);
    control->EventJump();
    world->Tick();
    EXPECT_FALSE(control->isFootStep);
    // Six frames after the press is 0.1 s, about the top of the jump, so the stick is held while
    // the player is surely off the ground.
    Frames(5); // in the air: not restarted
    EXPECT_FALSE(control->isFootStep);
    // The jump lasts about 0.21 s, so 40 more frames reach well past the landing. The jump had
    // replaced the clip, so the walking one must be put back as well.
    Frames(40); // landed and still walking
    EXPECT_TRUE(control->isFootStep);
    EXPECT_EQ(FootstepClip(), "footStep");
}

TEST_F(ControlPlayerTest, TheRepelRestartsItsFullSecondAndActivationClearsIt) {
    control->EventRepel(vec3(1, 0, 0));
    Frames(FramesFor(0.5f));
    // The second push comes at 0.5 s. The check 0.9 s later is 1.4 s after the first, so isRepel
    // can only still be true if the time was restarted.
    control->EventRepel(vec3(0, 0, 1));
    vec3 at = BodyPosition();
    Frames(FramesFor(0.9f));
    EXPECT_TRUE(control->isRepel);
    Frames(FramesFor(0.2f));
    EXPECT_FALSE(control->isRepel);
    // The first push was along x and the position was taken after the second, so z holds exactly
    // one full push.
    EXPECT_NEAR(BodyPosition().z - at.z, control->forcePush, 0.3f);

    // Switched off mid-repel the sequence dies; switched on again the player is free.
    control->EventRepel(vec3(1, 0, 0));
    body->SetActive(false);
    body->SetActive(true);
    EXPECT_FALSE(control->isRepel);
    EXPECT_EQ(control->playerVelocity, vec3(0));
    // The stick checks that control really came back: half a second at 5 units a second is 2.5,
    // above the 2 asked for.
    Stick(0, 1);
    at = BodyPosition();
    Frames(30);
    EXPECT_GT(BodyPosition().z - at.z, 2);
}

TEST_F(ControlPlayerTest, AJumpRequestedDuringARepelIsPerformedAfterIt) {
    control->EventRepel(vec3(1, 0, 0));
    control->EventJump(); // canJump is still true on the ground
    float y0 = BodyPosition().y;
    Frames(FramesFor(0.9f));
    EXPECT_NEAR(BodyPosition().y, y0, 0.01f);
    // The request is neither performed nor lost while the repel holds the movement frame;
    // clickJump carries it over.
    EXPECT_TRUE(control->clickJump);
    Frames(FramesFor(0.2f));
    EXPECT_FALSE(control->clickJump);
    // At 1.1 s the jump has been running for about 0.1 s and is near its 0.5 peak, so 0.1 is
    // clearly exceeded.
    EXPECT_GT(BodyPosition().y, y0 + 0.1f);
}

TEST_F(ControlPlayerTest, AGrantedSpeedUpRunsSixtySecondsOfGameTime) {
    int called = 0;
    RequestSpeedUp([&] { ++called; });
    EXPECT_EQ(Cue(), "ClickUI");
    EXPECT_EQ(ads.rewardedShows, 1);
    Grant();
    EXPECT_EQ(called, 1);
    // isCanSpeedUp is false for as long as the speed-up lasts, which is what blocks a second
    // request. The speed is 5 times 1.5.
    EXPECT_FALSE(control->isCanSpeedUp);
    EXPECT_TRUE(fxSpeedUp->ActiveSelf());
    EXPECT_FLOAT_EQ(control->speedMove, 7.5f);
    EXPECT_EQ(FootstepClip(), "footStepFlash");

    Stick(0, 1);
    Frames(2);
    EXPECT_EQ(FootstepClip(), "footStepFlash");
    EXPECT_TRUE(Footsteps());

    // A popup holding time scale 0 for ten seconds extends the speed-up by as much.
    RunFor(30);
    world->SetTimeScale(0);
    RunFor(10);
    world->SetTimeScale(1);
    // Game time is now 30 + 25 = 55 s, though 65 s of frames have passed. Had the pause counted,
    // the speed-up would be over; 6 s more brings game time to 61 and ends it.
    RunFor(25);
    EXPECT_FALSE(control->isCanSpeedUp);
    RunFor(6);
    EXPECT_TRUE(control->isCanSpeedUp);
    EXPECT_FLOAT_EQ(control->speedMove, 5);
    EXPECT_FALSE(fxSpeedUp->ActiveSelf());
    EXPECT_EQ(FootstepClip(), "footStep");
    EXPECT_TRUE(Footsteps()); // still walking: the normal loop goes on
}

TEST_F(ControlPlayerTest, ADeclinedOrFailedVideoChangesNothing) {
    int called = 0;
    RequestSpeedUp([&] { ++called; });
    ads.RewardedClosesEarly();
    ads.rewardedReady = false;
    // Called directly because RequestSpeedUp would make a video ready again.
    control->EventSpeedUp([&] { ++called; }); // nothing to show
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(control->isCanSpeedUp);
    EXPECT_FLOAT_EQ(control->speedMove, 5);
    EXPECT_FALSE(fxSpeedUp->ActiveSelf());
}

TEST_F(ControlPlayerTest, ASecondRequestWhileSpedUpShowsNoVideo) {
    RequestSpeedUp();
    Grant();
    int called = 0;
    // A video is ready this time too, so the count staying at 1 shows that the running speed-up
    // refused the request.
    RequestSpeedUp([&] { ++called; });
    EXPECT_EQ(ads.rewardedShows, 1);
    EXPECT_EQ(Cue(), "ClickUI");
    EXPECT_EQ(called, 0);
    EXPECT_FLOAT_EQ(control->speedMove, 7.5f);
}

} // namespace
} // namespace playertest

namespace playertest {
namespace {

// The greybox level as the walk meets it: walls stop and slide the player, steps and slopes within
// the controller's limits are climbed at the game's speed and gravity.
enum class Terrain { WallAhead, WallAtAnAngle, Step, TooHighStep, Slope, Ledge };

struct TerrainCase {
    const char* name;
    Terrain terrain;
    vec2 stick;
    float seconds;
};

class TerrainTest : public ControlPlayerTest, public ::testing::WithParamInterface<TerrainCase> {
  protected:
    void Build(Terrain t) {
        switch (t) {
        case Terrain::WallAhead:
        case Terrain::WallAtAnAngle:
            // The near face is at z 2.9. The wall reaches 10 to each side, while the angled walk
            // covers at most 0.7 * 5 * 1.5 = 5.25, so the player cannot slide past its end.
            Box("Wall", vec3(0, 1.5f, 3), vec3(20, 3, 0.2f));
            break;
        case Terrain::Step:
            // Top at 0.25, from z 2 to 12. A walk of 7.5 units therefore ends while still on the
            // step.
            Box("Step", vec3(0, 0.125f, 7), vec3(6, 0.25f, 10));
            break;
        case Terrain::TooHighStep:
            // Top at 0.6, with the front face at z 2, where the player has to stop.
            Box("Step", vec3(0, 0.3f, 4), vec3(6, 0.6f, 4));
            break;
        case Terrain::Slope: {
            auto& ramp = Box("Ramp", vec3(0), vec3(6, 0.2f, 10));
            eng::quat q = eng::EulerToQuat(vec3(-30, 0, 0));
            ramp.GetTransform().SetRotation(q);
            // Puts the near edge of the ramp's upper face, (0, 0.1, -5) in its own space, at (0,
            // 0, 2). The slope then starts level with the floor and has no lip to climb.
            ramp.GetTransform().SetPosition(vec3(0, 0, 2) - q * vec3(0, 0.1f, -5));
            break;
        }
        case Terrain::Ledge:
            // Top at 2, from z 1 to 4. The test starts the body above it at z 1.5, so the walk
            // leads off the far edge.
            Box("Ledge", vec3(0, 1, 2.5f), vec3(6, 2, 3));
            break;
        }
        // One frame with the new box in place before the caller measures its start.
        world->Tick();
    }
};

TEST_P(TerrainTest, TheWalkMeetsTheLevelAsItShould) {
    const TerrainCase& c = GetParam();
    if (c.terrain == Terrain::Ledge) body->GetTransform().SetPosition(vec3(0, 3.1f, 1.5f));
    Build(c.terrain);
    vec3 start = BodyPosition();
    Stick(c.stick.x, c.stick.y);
    Frames(FramesFor(c.seconds));
    vec3 end = BodyPosition();
    switch (c.terrain) {
    case Terrain::WallAhead:
        // Stopped in front of the wall: radius and skin clear of its face.
        EXPECT_NEAR(end.z, 3 - 0.1f - cc->radius - cc->skinWidth, 0.05f);
        EXPECT_NEAR(end.x, start.x, 0.05f);
        break;
    case Terrain::WallAtAnAngle:
        // Slid along it: the part of the stick along the wall carries on.
        EXPECT_LT(end.z, 3 - 0.1f - cc->radius + 0.01f);
        // Unhindered, the sideways part would cover 5.25 units; 3 leaves room for what the contact
        // costs and still rules out sticking to the wall.
        EXPECT_GT(end.x - start.x, 3);
        break;
    case Terrain::Step:
        EXPECT_GT(end.z, 4);
        EXPECT_NEAR(end.y, kStandY + 0.25f, cc->skinWidth + 0.02f);
        break;
    case Terrain::TooHighStep:
        EXPECT_LT(end.z, 2 - cc->radius + 0.01f);
        EXPECT_NEAR(end.y, start.y, 0.02f);
        break;
    case Terrain::Slope:
        EXPECT_GT(end.z, start.z + 3);
        // A rise of 1.5 at 30 degrees takes about 2.6 units of ramp, so the player must be
        // climbing and not merely pushing at its foot. Staying grounded matters because jumping
        // depends on it.
        EXPECT_GT(end.y, start.y + 1.5f);
        EXPECT_TRUE(control->groundedPlayer);
        break;
    case Terrain::Ledge:
        // Walked off the edge, fell, landed, and the footsteps came back on the floor.
        EXPECT_GT(end.z, 4.5f);
        EXPECT_NEAR(end.y, kStandY, cc->skinWidth + 0.02f);
        EXPECT_TRUE(control->isFootStep);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Level, TerrainTest,
    ::testing::Values(TerrainCase{"wall_ahead", Terrain::WallAhead, {0, 1}, 1},
                      TerrainCase{"wall_at_an_angle", Terrain::WallAtAnAngle, {0.7f, 0.7f}, 1.5f},
                      TerrainCase{"step_within_reach", Terrain::Step, {0, 1}, 1.5f},
                      TerrainCase{"step_too_high", Terrain::TooHighStep, {0, 1}, 1.5f},
                      TerrainCase{"slope_of_30_degrees", Terrain::Slope, {0, 1}, 1.5f},
                      TerrainCase{"off_a_ledge", Terrain::Ledge, {0, 1}, 1.5f}),
    [](const ::testing::TestParamInfo<TerrainCase>& info) { return info.param.name; });

} // namespace
} // namespace playertest
