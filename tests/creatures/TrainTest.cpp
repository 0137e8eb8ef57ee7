// The train: its cars on the track, the timed runs, boarding by a car or by the offer, and the crash.
#include <cmath>

#include "creatures/ControlTrain.h"
#include "menus/OnboardNow.h"
#include "tests/creatures/CreatureFixture.h"

namespace creaturetest {
namespace {

// Fixture whose scene holds a 3-car train, a pig wired to it and the jump button, all rebuilt by
// BuildParts for SetUp and for FreshScene. Tests drive ControlTrain through its public calls,
// advance game time by ticks, and read the outcome from the cars, the sound, the animator and the
// endGames counter.
class TrainTest : public CreatureFixture {
  protected:
    void SetUp() override {
        CreatureFixture::SetUp();
        BuildParts();
    }
    // The jump button, the cues the train plays, the pig, and a 3-car train along +Z at x = 6.
    void BuildParts() {
        btnJump = &Object("BtnJump");
        menu->btnJump = btnJump;
        // Cue() can only be compared with a cue that is in this table, and the short run is
        // expected to end on this one.
        audio->allSounds.push_back({TypeSound::TauHu, Clip("TauHu")});
        pig = BuildPig(*world, {}, &camera->Object());
        // The pig comes first because BuildTrain takes it; the next line closes the loop by giving
        // the pig the finished train.
        rig = BuildTrain(*world, vec3(6, 0, -20), 400, kSpeed, 6, 3, pig.pig);
        pig.pig->controlTrain = rig.train;
        // A plain flag could not show a chapter ended twice, so the calls are counted.
        game->actionEndGame.Add(nullptr, [this] { ++endGames; });
        world->Tick();
    }
    // A fresh scene for a table's case.
    void FreshScene() {
        // The old scene goes first, then the count, then the parts: btnJump, pig and rig must
        // point at the new scene's objects before a case uses them.
        NewCaseScene();
        endGames = 0;
        BuildParts();
    }
    ControlTrain& Train() { return *rig.train; }
    vec3 CarAt(int i) const { return rig.cars[i]->GetTransform().Position(); }
    // The distance travelled over `seconds` of game time.
    float Travelled(float seconds) {
        // Taking the difference lets a test measure any stretch of a run, whatever distance the
        // train already has behind it.
        float from = Train().distanceTravelled;
        RunFor(seconds);
        return Train().distanceTravelled - from;
    }
    OnboardNow& Offer() {
        auto& o = world->CreateObject("OnboardNow", popups);
        // The popup starts closed, so a case that finds it open knows that InitPopup opened it.
        o.SetActive(false);
        auto& p = o.AddComponent<OnboardNow>();
        p.controlTrain = &Train();
        return p;
    }
    eng::SceneObject& EndBox(const vec3& at) {
        auto& box = Box("EndBox", at, vec3(8, 4, 2), 0, true);
        // The tag is what marks this box as the end of the line; OtherVolumesDoNotCrashTheTrain
        // uses a box of the same size with another tag and expects no crash.
        box.SetTag("BoxEndGame");
        return box;
    }

    static constexpr float kSpeed = 50;
    eng::SceneObject* btnJump = nullptr;
    PigRig pig;
    TrainRig rig;
    int endGames = 0;
};

TEST_F(TrainTest, CarsFollowTheTrackFlatKeepingTheirHeightPitchAndRoll) {
    struct Case {
        const char* name;
        float distance;
        vec3 first, second;
        float heading;
    };
    // Up a slope along +Z, then level along +X.
    const std::vector<vec3> points = {{0, 0, 0}, {0, 5, 12}, {10, 5, 12}};
    const float slope = 13; // length of the first segment
    // Distance runs along the slanted track, whose first segment is sqrt(5² + 12²) = 13 long. At
    // 16 the first car is 3 into the level part, and the second, 4 further on, is at x = 7.
    // Parked, the second car is 4/13 up the slope, so z = 12 * 4 / 13, about 3.7. The height stays
    // 1.2 throughout, though the track climbs to 5.
    const Case cases[] = {
        {"parked at the start", 0, {0, 1.2f, 0}, {0, 1.2f, 12 * 4 / slope}, 0},
        {"past the joint", slope + 3, {3, 1.2f, 12}, {7, 1.2f, 12}, 90},
        {"past the end the cars bunch", 100, {10, 1.2f, 12}, {10, 1.2f, 12}, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewCaseScene();
        auto train = BuildTrain(*world, points, 10, 4, 2);
        // The yaw of 200 matches no heading in the table, so it must be overwritten, while the
        // pitch of 10 and the roll of 5 must survive.
        for (auto* car : train.cars)
            car->GetTransform().SetEulerAngles(vec3(10, 200, 5));
        world->Tick();
        // Setting the distance by hand and placing once tests the geometry alone, with no run or
        // frame time involved.
        train.train->distanceTravelled = c.distance;
        train.train->SetPosFirst();
        EXPECT_NEAR(glm::length(train.cars[0]->GetTransform().Position() - c.first), 0, 1e-3);
        EXPECT_NEAR(glm::length(train.cars[1]->GetTransform().Position() - c.second), 0, 1e-3);
        for (auto* car : train.cars) {
            vec3 e = car->GetTransform().EulerAngles();
            EXPECT_NEAR(e.x, 10, 1e-2);
            // The remainder folds whole turns away: a yaw of 359.995 against a heading of 0 gives
            // -0.005 and passes, where a plain difference would fail.
            EXPECT_NEAR(std::remainder(e.y - c.heading, 360.0f), 0, 1e-2);
            EXPECT_NEAR(e.z, 5, 1e-2);
        }
    }
}

// The cars' placing keeps what it worked out for a car standing as it left it; whatever turned the
// car or what it hangs from in between must still be taken in at the next placing.
TEST_F(TrainTest, ACarTurnedBetweenPlacingsIsPlacedFromItsNewPose) {
    struct Case {
        const char* name;
        vec3 tilt;       // the car's angles set between the placings (none if zero)
        float parentYaw; // a parent's yaw set between the placings (no parent if zero)
        vec3 own;        // the pitch and roll expected after
    };
    // Yaw is missing from the expected values because the track's heading of 90 always wins: the
    // 77 in "tilted anew" must vanish while its 20 and -8 stay. A parent's yaw changes no pitch or
    // roll, so that case expects zeros.
    const Case cases[] = {
        {"left alone", vec3(0), 0, {0, 0, 0}},
        {"tilted anew", {20, 77, -8}, 0, {20, 0, -8}},
        {"its parent turned", vec3(0), 30, {0, 0, 0}},
        {"tilted and its parent turned", {-15, 10, 12}, -45, {-15, 0, 12}},
    };
    // Along +X: a heading of 90.
    const std::vector<vec3> points = {{0, 0, 0}, {40, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewCaseScene();
        auto train = BuildTrain(*world, points, 10, 4, 2);
        auto& holder = world->CreateObject("Holder");
        // Only the second car hangs from the holder; the first shows in the same pass that a car
        // without that parent is placed alike.
        train.cars[1]->GetTransform().SetParent(&holder.GetTransform(), true);
        for (auto* car : train.cars)
            car->GetTransform().SetEulerAngles(vec3(0, 200, 0));
        world->Tick();
        // This first placing gives the train a pose to remember. The second, at 9, is on the same
        // straight segment with the same heading, so only the turns made in between can upset the
        // angles.
        train.train->distanceTravelled = 8;
        train.train->SetPosFirst();
        if (c.parentYaw != 0) holder.GetTransform().SetEulerAngles(vec3(0, c.parentYaw, 0));
        if (c.tilt != vec3(0))
            for (auto* car : train.cars)
                car->GetTransform().SetEulerAngles(c.tilt);
        train.train->distanceTravelled = 9;
        train.train->SetPosFirst();
        for (auto* car : train.cars) {
            SCOPED_TRACE(car->Name());
            vec3 e = car->GetTransform().EulerAngles();
            EXPECT_NEAR(std::remainder(e.x - c.own.x, 360.0f), 0, 1e-2);
            EXPECT_NEAR(std::remainder(e.y - 90, 360.0f), 0, 1e-2);
            EXPECT_NEAR(std::remainder(e.z - c.own.z, 360.0f), 0, 1e-2);
        }
        // The positions must still come from the track, 9 and 9 + 4 = 13, even when the holder has
        // turned under the second car.
        EXPECT_NEAR(train.cars[0]->GetTransform().Position().x, 9, 1e-3);
        EXPECT_NEAR(train.cars[1]->GetTransform().Position().x, 13, 1e-3);
    }
}

TEST_F(TrainTest, AnUnsetOrShortTrackIsLoggedAndLeavesTheCarsWhereTheyStand) {
    // Cleared after the fixture's own train has been built and ticked, so the count below concerns
    // the one-point track alone.
    eng::Log::ClearRecent();
    auto train = BuildTrain(*world, std::vector<vec3>{{0, 0, 30}}, 10, 4, 2);
    world->Tick();
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "at least 2 needed"), 1);
    // Even a run asked for explicitly must not move cars that have no segment to follow.
    train.train->EventRun(1, 10);
    RunFor(0.5f);
    EXPECT_NEAR(glm::length(train.cars[0]->GetTransform().Position() - vec3(0, 1.2f, 30)), 0, 1e-4);
}

// The box mission's run: 3 s of play at 0.7 of the speed; frames out of play count nothing.
TEST_F(TrainTest, TheShortRunCountsOnlyFramesInPlay) {
    const float dt = Dt();
    // Three seconds of frames, give or take the one the countdown's rounding lands on.
    const int expectedFrames = FramesFor(ControlTrain::kShortRunSeconds);
    const float step = kSpeed * ControlTrain::kShortRunSpeedShare * dt;

    world->Tick();
    Train().EventRunShort();
    EXPECT_TRUE(Train().isMove);
    EXPECT_TRUE(rig.audioRun->IsPlaying());
    // EventRunShort may already move the train within the call, and that step belongs to the run's
    // frames too.
    int frames = Train().distanceTravelled > 0 ? 1 : 0;
    // The limit of twice the expected frames leaves room for the paused ones and still ends the
    // loop if the run never stops.
    for (int i = 0; i < 2 * expectedFrames && Train().isMove; ++i) {
        // Frames 30 to 59 are out of play. The train must hold still in them, and they must not
        // use up the 3 seconds.
        game->isGamePlay = !(i >= 30 && i < 60);
        float before = Train().distanceTravelled;
        world->Tick();
        // Frames are counted by actual movement, so the distance check below compares the train
        // with its own steps and not with the clock.
        if (Train().distanceTravelled > before) ++frames;
        if (!game->isGamePlay) EXPECT_FLOAT_EQ(Train().distanceTravelled, before);
        if (i == 10) EXPECT_EQ(rig.animator->CurrentState(), "Running");
    }
    EXPECT_NEAR(frames, expectedFrames, 1);
    // Two checks on one distance: it is a whole number of equal steps, and it comes to 50 * 0.7 *
    // 3 = 105 within one step, the slack that the countdown's rounding needs.
    EXPECT_NEAR(Train().distanceTravelled, step * float(frames), 1e-2);
    EXPECT_NEAR(Train().distanceTravelled,
                kSpeed * ControlTrain::kShortRunSpeedShare * ControlTrain::kShortRunSeconds, step + 1e-2);
    EXPECT_FALSE(Train().isMove);
    EXPECT_EQ(Cue(), "TauHu");
    EXPECT_FALSE(rig.audioRun->IsPlaying());
    // The sound stops with the run, but the animator's state is read only after one more tick.
    world->Tick();
    EXPECT_EQ(rig.animator->CurrentState(), "Parked");
    // The second car rides 6 ahead of the first, so the cars' indices grow in the direction of
    // travel.
    EXPECT_NEAR(CarAt(0).z, -20 + Train().distanceTravelled, 1e-3);
    EXPECT_NEAR(CarAt(1).z, -20 + Train().distanceTravelled + 6, 1e-3);
}

TEST_F(TrainTest, ANewRunReplacesTheOneUnderWay) {
    Train().EventRun(10, 10);
    Train().EventRun(10, 10);
    // Two runs at once would cover about 20 in this second; the replaced one must add nothing.
    EXPECT_NEAR(Travelled(1), 10, 0.5f);
    EXPECT_EQ(Train().SequenceCount(), 1);
}

TEST_F(TrainTest, BoardingFixesThePlayerToTheFirstCarAndStartsTheEndlessRun) {
    // Boarding happens in the middle of a short run, so it must also replace a run that would have
    // stopped by itself.
    Train().EventRunShort();
    RunFor(1);
    Train().PlayerOnTrain();
    for (auto* car : rig.cars)
        EXPECT_EQ(car->Layer(), 0);
    EXPECT_FALSE(control->canMove);
    // The player hangs from the first car here, and ThePlayerBoardsByACarOrByAGrantedVideo expects
    // the same when the last car is picked.
    EXPECT_EQ(body->GetTransform().Parent(), &rig.cars[0]->GetTransform());
    EXPECT_NEAR(glm::length(BodyPosition() - (CarAt(0) + vec3(0, cc->height / 2, 0))), 0, 1e-4);
    EXPECT_FLOAT_EQ(pig.agent->speed, ControlTrain::kBoardedPigSpeed);
    EXPECT_EQ(pig.voice->clip, Clip("pigScream"));
    EXPECT_TRUE(pig.voice->IsPlaying());
    EXPECT_FALSE(btnJump->ActiveSelf());

    // The two waits bracket the delay: 0.1 s before its end the player is still held, 0.1 s after
    // it he may move and the train runs.
    RunFor(ControlTrain::kBoardDelay - 0.1f);
    EXPECT_FALSE(control->canMove);
    RunFor(0.2f);
    EXPECT_TRUE(control->canMove);
    EXPECT_TRUE(Train().isMove);
    // Picking another car now, or the offer's video, boards nothing more: one run at the full speed.
    rig.items[1]->ActionPick.Invoke();
    Train().PlayerOnTrain();
    // At 50 a second, a second run stacked on this one would show as about 100, and a leftover
    // short run at 0.7 of the speed as 35 or 85.
    EXPECT_NEAR(Travelled(1), kSpeed, 1.5f);
    // By now more time has passed than a short run lasts, so an end by time would have shown.
    RunFor(ControlTrain::kShortRunSeconds);
    EXPECT_TRUE(Train().isMove) << "the boarded run never ends by time";
    EXPECT_EQ(body->GetTransform().Parent(), &rig.cars[0]->GetTransform());
    EXPECT_NEAR(eng::FlatDistance(BodyPosition(), CarAt(0)), 0, 0.5f) << "the player rides along";
}

TEST_F(TrainTest, ThePlayerBoardsByACarOrByAGrantedVideo) {
    enum class Way { PickCar, PickInactiveCar, VideoGranted, VideoNotCompleted };
    struct Case {
        const char* name;
        Way way;
        bool boards;
        bool popupOpen;
    };
    const Case cases[] = {
        {"pick a car", Way::PickCar, true, false},
        {"pick a car switched off", Way::PickInactiveCar, false, false},
        {"video granted", Way::VideoGranted, true, false},
        {"video closed early", Way::VideoNotCompleted, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Boarding cannot be undone, so a scene shared between cases would make every case after
        // the first look boarded.
        FreshScene();
        auto& offer = Offer();
        switch (c.way) {
        case Way::PickCar:
            // The last car is picked on purpose: the player must still end up on the first.
            rig.items[2]->ActionPick.Invoke();
            break;
        case Way::PickInactiveCar:
            // The pick is invoked directly even though the car is off, so the refusal has to come
            // from the code behind the pick.
            rig.cars[2]->SetActive(false);
            rig.items[2]->ActionPick.Invoke();
            break;
        case Way::VideoGranted:
        case Way::VideoNotCompleted:
            offer.InitPopup();
            // The video must be ready before it is asked for; the reward or the early close is
            // then delivered by hand, and only the reward may board the player and close the
            // popup.
            ads.rewardedReady = true;
            offer.EventGetVideo();
            if (c.way == Way::VideoGranted)
                ads.RewardGranted();
            else
                ads.RewardedClosesEarly();
            break;
        }
        EXPECT_EQ(Train().IsBoarded(), c.boards);
        // Comparing two truth values checks both directions: a refused case must also leave the
        // player off the train.
        EXPECT_EQ(body->GetTransform().Parent() == &rig.cars[0]->GetTransform(), c.boards);
        EXPECT_EQ(offer.Object().ActiveSelf(), c.popupOpen);
        RunFor(1);
        EXPECT_EQ(Train().isMove, c.boards);
    }
}

TEST_F(TrainTest, TheCrashThrowsTheCarsShowsTheCrashCameraAndEndsTheChapterOnce) {
    // Switched on beforehand so that finding it off after the crash proves that the crash cleared
    // it.
    rig.audioRun->loop = true;
    auto& endBox = EndBox(vec3(6, 1, 30));
    // Out of play a touch of the end box crashes nothing.
    game->isGamePlay = false;
    Train().OnTriggerEnter(*endBox.GetComponent<eng::BoxCollider>());
    EXPECT_FALSE(Train().IsCrashed());
    game->isGamePlay = true;

    Train().PlayerOnTrain();
    // The first car has about 47.5 to cover at 50 a second, so 5 seconds hold the boarding delay
    // and the ride with room to spare, and a missed crash cannot loop forever.
    double start = Now();
    while (!Train().IsCrashed() && Now() < start + 5)
        world->Tick();
    // Fatal, since nothing below makes sense without a crash.
    ASSERT_TRUE(Train().IsCrashed());
    EXPECT_NEAR(CarAt(0).z, 30 - 1 - 1.5f, 1.5f) << "the first car's volume reached the box";
    EXPECT_EQ(endGames, 1);
    EXPECT_FALSE(panelGamePlay->ActiveSelf());
    EXPECT_EQ(rig.audioRun->clip, Clip("trainBreak"));
    EXPECT_FALSE(rig.audioRun->loop);
    EXPECT_TRUE(rig.audioRun->IsPlaying());
    EXPECT_EQ(rig.animator->CurrentState(), "Broken");
    // With no parent, the camera cannot be carried off by a thrown car.
    EXPECT_EQ(rig.cameraTrain->GetTransform().Parent(), nullptr);
    EXPECT_TRUE(rig.cameraTrain->ActiveSelf());
    EXPECT_EQ(CameraShake::ins->ShakingCount(), 1);
    for (size_t i = 0; i < rig.cars.size(); ++i) {
        SCOPED_TRACE(i);
        // This body is the car's and hides the fixture's body, the player's, inside the loop.
        auto* body = rig.cars[i]->GetComponent<eng::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->isKinematic);
        float v = glm::length(body->Velocity());
        // Dividing by 50 turns the impulse range into a range of speeds, with 0.5 of slack at each
        // end.
        EXPECT_GE(v, ControlTrain::kCrashImpulseMin / 50 - 0.5f);
        EXPECT_LE(v, ControlTrain::kCrashImpulseMax / 50 + 0.5f);
        // A car may have no mesh collider; one that has it must have become solid and convex for
        // its flight.
        if (auto* mesh = rig.cars[i]->GetComponent<eng::MeshCollider>()) {
            EXPECT_TRUE(mesh->convex);
            EXPECT_FALSE(mesh->isTrigger);
        }
    }

    // The run is over: the cars fly as bodies, and whatever meets the end box again crashes nothing.
    float at = Train().distanceTravelled;
    RunFor(1);
    EXPECT_FLOAT_EQ(Train().distanceTravelled, at);
    // The three calls that could crash, board or start the train again are all tried; the end
    // count and the distance must not change.
    Train().OnTriggerEnter(*endBox.GetComponent<eng::BoxCollider>());
    Train().PlayerOnTrain();
    Train().EventRun(3, 10);
    RunFor(2);
    EXPECT_EQ(endGames, 1);
    EXPECT_FLOAT_EQ(Train().distanceTravelled, at);
    // 1 + 2 = 3 seconds have passed since the crash, longer than the shake.
    EXPECT_EQ(CameraShake::ins->ShakingCount(), 0) << "one 2 s shake";
}

TEST_F(TrainTest, OtherVolumesDoNotCrashTheTrain) {
    auto& wall = Box("Tunnel", vec3(6, 1, 0), vec3(8, 4, 2), 0, true);
    wall.SetTag("RaoChanTau");
    // The touch is delivered by hand, so the result depends on what the train makes of the box and
    // not on physics.
    Train().OnTriggerEnter(*wall.GetComponent<eng::BoxCollider>());
    EXPECT_FALSE(Train().IsCrashed());
    EXPECT_EQ(endGames, 0);
}

TEST_F(TrainTest, AKillByThePigHaltsTheRideForGood) {
    Train().PlayerOnTrain();
    RunFor(1);
    // The glass is broken before the touch, since this test's kill is the pig reaching the player
    // once it is out.
    pig.pig->EventBreakGlass();
    // Started explicitly so that the silence below can only come from the kill.
    rig.audioRun->Play();
    pig.pig->OnTriggerEnter(*cc);
    EXPECT_FALSE(rig.audioRun->IsPlaying());
    // The boarded run would cover about 100 in these 2 seconds.
    EXPECT_NEAR(Travelled(2), 0, 1e-5);
}

} // namespace
} // namespace creaturetest
