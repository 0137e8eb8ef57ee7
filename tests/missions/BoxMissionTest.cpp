// The box area: carrying boxes and ducks to the rack spots with their pairing numbers, the duck
// offer, the entrance popup, and the finish's cut-scene (iron door, train, glass, view turned to the
// pig) with its hand-back, which a death during the scene cancels.
#include "menus/CollectAllDucks.h"
#include "missions/ItemMissionBoxWood.h"
#include "missions/MissionBoxWood.h"
#include "tests/missions/MissionFixture.h"

namespace missiontest {
namespace {

// Checks the box area from a press to the finish: an object is picked up into the hands, placed on
// the spot with its own id, and the required number of placements starts a timed scene. BuildArea
// must run first, because Press, DuckOffer and CameraLive read the pointers it fills. Press turns
// short step names into uses of those objects, and GrantDucks plays a rewarded video through to
// its reward. The tests then compare the mission's counters, the player's free-hands flag, the
// popups shown and, for the scene, what holds at set moments of game time.
class BoxMissionTest : public MissionFixture {
  protected:
    // Two boxes (ids 0, 1) and two ducks (ids 2, 3) lying about, a rack spot for each id with its
    // anchor, and a tutorial crate; `finish` placements finish the mission.
    void BuildArea(int finish = 4) {
        // The mission, the boxes, the spots and the crate are made inactive and switched on at the
        // end, so nothing that runs on activation meets fields that are not wired yet.
        auto& m = Object("MissionBoxWood", nullptr, false);
        m.GetTransform().SetPosition(vec3(0, 1, 60));
        auto& volume = m.AddComponent<eng::BoxCollider>();
        volume.size = vec3(6, 3, 1);
        volume.isTrigger = true;
        mission = &m.AddComponent<MissionBoxWood>();
        // Set before activation. With the default of 4, no row of the slot table reaches the
        // finish; tests of the scene pass 1 or 2 instead.
        mission->finishMission = finish;
        ironDoor = &Animated(Object("IronDoor"));
        doneLamp = &Animated(Object("DoneLamp"));
        mission->aniCuaSat = eng::AnimatorRef(ironDoor);
        mission->aniDone = eng::AnimatorRef(doneLamp);
        mission->pig = chaser;
        cameraLookTrain = &Object("CameraLookTrain", nullptr, false);
        mission->cameraLookTrain = cameraLookTrain;
        mission->posRevive = &Object("ReviveBox");
        const char* names[] = {"Box0", "Box1", "Duck0", "Duck1"};
        for (int id = 0; id < 4; ++id) {
            auto& o = Object(names[id], nullptr, false);
            // Ids 0 to 3 stand at x = -3, -1, 1 and 3, and the spots use the same formula four
            // units further on, so each object lies straight in front of its own spot.
            o.GetTransform().SetPosition(vec3(-3.0f + 2 * id, 0.5f, 62));
            // Half size differs from both the carried scale (2) and the placed scale (1), so a
            // pick-up or placement that left the scale alone would show.
            o.GetTransform().SetLocalScale(vec3(0.5f));
            o.AddComponent<eng::AudioSource>().clip = Clip("pick");
            // The index in this list equals the id. Press relies on it, and so does the duck list
            // below, which takes entries 2 and 3.
            carriables.push_back(&MakeItem(o, id, true));
            auto& spot = Object("Spot" + std::to_string(id), nullptr, false);
            spot.GetTransform().SetPosition(vec3(-3.0f + 2 * id, 1, 66));
            spot.GetTransform().SetLocalScale(vec3(0.8f));
            // The anchor is the spot's first child; the placement test looks it up as Child(0) and
            // expects the placed box under it.
            Object("Anchor", &spot).GetTransform().SetLocalPosition(vec3(0, 0.3f, 0));
            spots.push_back(&MakeItem(spot, id, false));
        }
        mission->listDucks = {&carriables[2]->Object(), &carriables[3]->Object()};
        // Id 9 matches no spot and no carriable, so the crate cannot be mistaken for part of the
        // pairing.
        tutorial = &MakeItem(Object("TutCrate", nullptr, false), 9, false);
        tutorial->isTut = true;
        // The mission goes first because the items point to it; they follow once it is active.
        m.SetActive(true);
        for (auto* it : carriables)
            it->Object().SetActive(true);
        for (auto* it : spots)
            it->Object().SetActive(true);
        tutorial->Object().SetActive(true);
        // One frame lets the newly activated objects start before a test presses anything.
        world->Tick();
    }
    // Makes an object usable as a carriable, a spot or the crate. The mission pointer is copied
    // here, so the mission must already exist when this is called. The caller activates the object
    // afterwards.
    ItemMissionBoxWood& MakeItem(eng::SceneObject& o, int id, bool carriable) {
        o.SetLayer(PlayerManager::kActionLayer);
        o.AddComponent<eng::BoxCollider>().size = vec3(1);
        auto& it = o.AddComponent<ItemMissionBoxWood>();
        it.missionBoxWood = mission;
        it.id = id;
        it.isItemPick = carriable;
        return it;
    }
    // Runs a script of presses: "box0", "box1", "duck0", "duck1", "spot<id>", "tut".
    void Press(const std::vector<std::string>& steps) {
        // The names are told apart by their beginning, and the number after it is the index:
        // "spot2" uses spots[2], "box1" uses carriables[1], and "duck1" uses carriables[3], since
        // the ducks come after the two boxes. An unknown name fails the test but the remaining
        // steps still run.
        for (auto& s : steps) {
            if (s == "tut")
                Use(*tutorial);
            else if (s.rfind("spot", 0) == 0)
                Use(*spots[std::stoi(s.substr(4))]);
            else if (s.rfind("box", 0) == 0)
                Use(*carriables[std::stoi(s.substr(3))]);
            else if (s.rfind("duck", 0) == 0)
                Use(*carriables[2 + std::stoi(s.substr(4))]);
            else
                ADD_FAILURE() << "unknown step " << s;
        }
    }
    // The duck offer, outside the popup list (the level decides its child).
    CollectAllDucks& DuckOffer() {
        // Made inactive; InitPopup is what shows it, so a test must call that before granting the
        // reward.
        auto& o = Object("DuckOffer", nullptr, false);
        auto& offer = o.AddComponent<CollectAllDucks>();
        offer.missionBoxWood = mission;
        return offer;
    }
    void GrantDucks(CollectAllDucks& offer) {
        // The video is marked ready before every request, so the helper can be used twice in one
        // test. The ducks are due on the reward, not on the request.
        ads.rewardedReady = true;
        offer.EventGetVideo();
        ads.RewardGranted();
    }
    bool CameraLive() const { return cameraLookTrain->ActiveSelf(); }

    MissionBoxWood* mission = nullptr;
    eng::Animator* ironDoor = nullptr;
    eng::Animator* doneLamp = nullptr;
    eng::SceneObject* cameraLookTrain = nullptr;
    std::vector<ItemMissionBoxWood*> carriables; // box0, box1, duck0, duck1 (id = index)
    std::vector<ItemMissionBoxWood*> spots;      // spot for id = index
    ItemMissionBoxWood* tutorial = nullptr;
};

// One row of the slot table: the presses, then the state expected after the last of them. Placing
// an object lowers `carried` but leaves `pickedUp` as it was.
struct SlotCase {
    const char* name;
    std::vector<std::string> steps;
    int pickedUp;
    int placed;
    int carried;
    bool handsFree;
    // One digit per popup, counted from 0 on the left: "000000010000" means popup 7 alone has been
    // shown. A popup opened by an earlier step stays marked.
    const char* popups; // shown so far, child 0 first
    // The text follows pick-ups, not placements: it still reads "1/4" after the first box is
    // placed, and keeps "Boxes" until something has been picked up.
    const char* counter;
};

class BoxSlotRulesTest : public BoxMissionTest, public ::testing::WithParamInterface<SlotCase> {};

// Runs one row on a fresh area. For the longest row, box0 and spot0 give one pick-up and one
// placement, duck1 and spot3 make it two and two, and box1 leaves three picked up, two placed and
// one carried.
TEST_P(BoxSlotRulesTest, FollowsTheAreasRules) {
    BuildArea();
    const auto& c = GetParam();
    Press(c.steps);
    EXPECT_EQ(mission->countBox, c.pickedUp);
    EXPECT_EQ(mission->countFinishMission, c.placed);
    EXPECT_EQ(static_cast<int>(mission->woodPickUp.size()), c.carried);
    EXPECT_EQ(player->canPick, c.handsFree);
    EXPECT_EQ(PopupsShown(), c.popups);
    EXPECT_EQ(txtBox->text, c.counter);
    // No row places four objects, so the finish camera has to stay off throughout.
    EXPECT_FALSE(CameraLive());
}

// The rows tell the refusals apart by popup: 10 for a second box with full hands, 6 for a spot
// used with empty hands, 11 for the tutorial crate. A spot of another id refuses silently and the
// box stays in the hands.
INSTANTIATE_TEST_SUITE_P(
    Steps, BoxSlotRulesTest,
    ::testing::Values(
        SlotCase{"a_box_is_picked_up", {"box0"}, 1, 0, 1, false, "000000000000", "1/4"},
        SlotCase{"second_box_while_one_is_carried", {"box0", "box1"}, 1, 0, 1, false, "000000000010", "1/4"},
        SlotCase{"spot_with_empty_hands", {"spot0"}, 0, 0, 0, true, "000000100000", "Boxes"},
        SlotCase{
            "spot_of_another_id_takes_nothing", {"box0", "spot1"}, 1, 0, 1, false, "000000000000", "1/4"},
        SlotCase{"spot_of_its_id_takes_it", {"box0", "spot0"}, 1, 1, 0, true, "000000000000", "1/4"},
        SlotCase{
            "second_pickup_opens_popup_7", {"box0", "spot0", "duck1"}, 2, 1, 1, false, "000000010000", "2/4"},
        SlotCase{"third_pickup_opens_nothing_more",
                 {"box0", "spot0", "duck1", "spot3", "box1"},
                 3,
                 2,
                 1,
                 false,
                 "000000010000",
                 "3/4"},
        SlotCase{"tutorial_crate_only_opens_its_popup", {"tut"}, 0, 0, 0, true, "000000000001", "Boxes"}),
    [](const ::testing::TestParamInfo<SlotCase>& info) { return std::string(info.param.name); });

TEST_F(BoxMissionTest, ACarriedBoxIsHeldAtTwiceTheSizeAndAPlacedOneSitsOnItsAnchor) {
    BuildArea();
    auto& box = carriables[1]->Object();
    // The box is turned first so that the pick-up has a rotation to undo.
    box.GetTransform().SetLocalEulerAngles(vec3(0, 40, 0));
    Use(*carriables[1]);
    EXPECT_EQ(box.Parent(), hold);
    EXPECT_EQ(box.GetTransform().LocalPosition(), vec3(0));
    EXPECT_EQ(box.GetTransform().LocalScale(), vec3(2));
    // A rotation and its negated quaternion are the same turn, hence the absolute value. No turn
    // gives 1, while the 40 degrees set above would give cos 20, about 0.94.
    EXPECT_NEAR(std::abs(box.GetTransform().LocalRotation().w), 1, 1e-6);
    EXPECT_TRUE(box.GetComponent<eng::BoxCollider>()->enabled) << "its collider stays on while carried";
    EXPECT_TRUE(box.GetComponent<eng::AudioSource>()->IsPlaying());

    Use(*spots[1]);
    // The box is expected under the anchor and not under the spot itself, whose own scale is 0.8.
    auto* anchor = spots[1]->Object().Child(0);
    EXPECT_EQ(box.Parent(), anchor);
    EXPECT_EQ(box.GetTransform().LocalPosition(), vec3(0));
    EXPECT_EQ(box.GetTransform().LocalScale(), vec3(1));
    EXPECT_FALSE(box.GetComponent<eng::BoxCollider>()->enabled);
    EXPECT_FALSE(spots[1]->Object().GetComponent<eng::BoxCollider>()->enabled) << "a spot takes one object";
    EXPECT_TRUE(box.ActiveSelf());
}

TEST_F(BoxMissionTest, AnAlreadyPickedObjectIsNotCountedTwice) {
    BuildArea();
    Use(*carriables[0]);
    // The hands are forced free so that the second press is not refused for being full. What must
    // stop the second count is that this object is already picked up; the press also leaves the
    // hands full again.
    player->canPick = true;
    Use(*carriables[0]);
    EXPECT_EQ(mission->countBox, 1);
    EXPECT_EQ(mission->woodPickUp.size(), 1u);
    EXPECT_FALSE(player->canPick);
}

TEST_F(BoxMissionTest, TheEntrancePopupOpensOnTheFirstEntryOnly) {
    BuildArea();
    // Lets the popup open more than once, so that its staying closed at the end is due to the
    // mission's own first-entry flag.
    popupList[6]->isLoop = true;
    auto* playerCollider = body->GetComponent<eng::CharacterController>();
    // Something other than the player enters first. It must not use up the first entry, or the
    // player would get no popup.
    auto& crate = Box("Crate", vec3(0, 1, 60), vec3(0.5f));
    mission->OnTriggerEnter(*crate.GetComponent<eng::BoxCollider>());
    EXPECT_FALSE(mission->isShowPopupFirst);
    mission->OnTriggerEnter(*playerCollider);
    EXPECT_TRUE(PopupOpen(6));
    ClosePopups();
    mission->OnTriggerEnter(*playerCollider);
    EXPECT_FALSE(PopupOpen(6));
}

// The duck offer picks up every duck not yet picked up; afterwards the hands are free exactly when
// nothing is carried, so ducks placed earlier cannot leave them stuck full.
struct DuckOfferCase {
    const char* name;
    std::vector<std::string> before;
    int pickedUp;
    int carried;
};

// Each row presses its steps and then takes the offer twice, so the second grant meets an area
// with no ducks left.
class DuckOfferTest : public BoxMissionTest, public ::testing::WithParamInterface<DuckOfferCase> {};

TEST_P(DuckOfferTest, PicksUpTheDucksLeft) {
    BuildArea();
    auto& offer = DuckOffer();
    const auto& c = GetParam();
    Press(c.before);
    // The steps may have opened popup 7, as the row placing both ducks does with its second
    // pick-up; it is closed so the offer starts with no popup open.
    ClosePopups();
    offer.InitPopup();
    GrantDucks(offer);
    EXPECT_FALSE(offer.Object().ActiveSelf());
    EXPECT_EQ(mission->countBox, c.pickedUp);
    EXPECT_EQ(static_cast<int>(mission->woodPickUp.size()), c.carried);
    // The offer ignores full hands: with a box already carried it still adds both ducks, giving
    // three carried. With both ducks placed beforehand nothing is carried, and the hands must end
    // free.
    EXPECT_EQ(player->canPick, c.carried == 0);

    // Given again, nothing more is counted and the popup only closes.
    ClosePopups();
    // Without this the offer might not open a second time, and the closing check below would prove
    // nothing.
    offer.isLoop = true;
    offer.InitPopup();
    GrantDucks(offer);
    EXPECT_FALSE(offer.Object().ActiveSelf());
    EXPECT_EQ(mission->countBox, c.pickedUp);
    EXPECT_EQ(player->canPick, c.carried == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Before, DuckOfferTest,
    ::testing::Values(DuckOfferCase{"every_duck_lying", {}, 2, 2},
                      DuckOfferCase{"one_duck_carried", {"duck0"}, 2, 2},
                      DuckOfferCase{"a_box_carried", {"box0"}, 3, 3},
                      DuckOfferCase{"one_duck_placed", {"duck0", "spot2"}, 2, 1},
                      DuckOfferCase{"every_duck_placed", {"duck0", "spot2", "duck1", "spot3"}, 2, 0}),
    [](const ::testing::TestParamInfo<DuckOfferCase>& info) { return std::string(info.param.name); });

TEST_F(BoxMissionTest, WithoutTheRewardTheDuckOfferStaysOpenAndTakesNothing) {
    BuildArea();
    auto& offer = DuckOffer();
    offer.InitPopup();
    ads.rewardedReady = true;
    offer.EventGetVideo();
    // The video ends before its reward, so the callback that hands over the ducks must not run.
    ads.RewardedClosesEarly();
    EXPECT_TRUE(offer.Object().ActiveSelf());
    EXPECT_EQ(mission->countBox, 0);
    EXPECT_TRUE(player->canPick);
}

// After the offer several objects are carried; placing any one of them frees the hands.
TEST_F(BoxMissionTest, PlacingOneOfSeveralCarriedFreesTheHands) {
    BuildArea();
    auto& offer = DuckOffer();
    offer.InitPopup();
    GrantDucks(offer);
    ClosePopups();
    ASSERT_FALSE(player->canPick);
    // Spot 3 takes the duck with id 3 out of the two carried; the duck with id 2 stays in the
    // hands.
    Press({"spot3"});
    EXPECT_TRUE(player->canPick);
    EXPECT_EQ(mission->woodPickUp.size(), 1u);
    Press({"box0"});
    EXPECT_EQ(mission->countBox, 3) << "with free hands a box is taken beside the duck still carried";
}

// The second pick-up of the offer opens popup 7: the game stays paused until it is closed too.
TEST_F(BoxMissionTest, PopupSevenOpenedByTheDuckOfferKeepsTheGamePaused) {
    BuildArea();
    auto& offer = DuckOffer();
    offer.InitPopup();
    GrantDucks(offer);
    // The time scale is read after a frame both times, once with popup 7 open and once after it is
    // closed. The offer has closed by then, and that alone must not resume the game.
    world->Tick();
    EXPECT_TRUE(PopupOpen(7));
    EXPECT_EQ(TimeScale(), 0);
    popupList[7]->EventContinue();
    world->Tick();
    EXPECT_EQ(TimeScale(), 1);
}

// The finish's timeline, and its hand-back (controls and popup 9) skipped when play ended during it.
struct CutSceneCase {
    const char* name;
    double deathAt; // seconds after the last placement; < 0 for none
    bool handBack;
};

class BoxCutSceneTest : public BoxMissionTest, public ::testing::WithParamInterface<CutSceneCase> {};

TEST_P(BoxCutSceneTest, RunsTheFinishOnItsTimeline) {
    const auto& c = GetParam();
    // A single placement finishes the mission, so box0 on spot0 starts the scene.
    BuildArea(1);
    // Forgets earlier sounds, so the empty cue expected at 0.4 seconds means that the scene has
    // not played one yet.
    ClearCue();
    Press({"box0", "spot0"});
    // Taken before the first frame of the scene; the marks below count from here.
    double t0 = Now();
    world->Tick();
    EXPECT_EQ(State(ironDoor), "Open");
    EXPECT_EQ(State(doneLamp), "Done");
    EXPECT_TRUE(CameraLive());
    EXPECT_FALSE(controlGame->ActiveSelf());
    EXPECT_FALSE(uiBox->ActiveSelf());

    // Ends play once, on the first frame at or after the chosen moment. A negative time never
    // matches.
    auto dieIfDue = [&](double at) {
        if (c.deathAt >= 0 && at >= c.deathAt && game1->isGamePlay) game1->isGamePlay = false;
    };
    // A moment of the scene and what must hold then. The list has to stay in ascending order,
    // because the loop below only moves time forward.
    struct Mark {
        double at;
        std::function<void()> check;
    };
    // Noted as the pig is let loose. The final check compares the view with this position, since
    // the pig may have moved on by then.
    vec3 pigAtTurn{0};
    std::vector<Mark> marks = {
        {0.4, [&] { EXPECT_EQ(Cue(), ""); }},
        {0.6, [&] { EXPECT_EQ(Cue(), "CuaSat1"); }},
        {2.9, [&] { EXPECT_EQ(Cue(), "CuaSat1"); }},
        {3.1, [&] { EXPECT_EQ(Cue(), "CuaSat2"); }},
        {3.9, [&] { EXPECT_FALSE(train->isMove); }},
        {4.1, [&] { EXPECT_TRUE(train->isMove || !game1->isGamePlay); }},
        {6.9,
         [&] {
             EXPECT_TRUE(CameraLive());
             EXPECT_FALSE(chaser->isTargetPlayer);
         }},
        {7.05,
         [&] {
             // These hold in the death rows too: the camera goes back and the pig is let loose,
             // and only the later hand-back is dropped.
             EXPECT_FALSE(CameraLive());
             EXPECT_TRUE(chaser->isTargetPlayer) << "the pig breaks out";
             pigAtTurn = chaser->GetTransform().Position();
         }},
        {7.9, [&] { EXPECT_FALSE(controlGame->ActiveSelf()); }},
        {8.1,
         [&] {
             EXPECT_EQ(controlGame->ActiveSelf(), c.handBack);
             EXPECT_EQ(PopupOpen(9), c.handBack);
             vec3 look = glm::normalize(pigAtTurn - camera->GetTransform().Position());
             // A dot product above 0.999 means the view is within about 2.6 degrees of the pig.
             EXPECT_GT(glm::dot(camera->GetTransform().Forward(), look), 0.999f)
                 << "the view turned to the pig";
         }},
    };
    for (auto& m : marks) {
        // Plays frames up to the mark; the small margin keeps rounding from adding one more. The
        // guard turns a game that stays paused for some other reason into a failure instead of an
        // endless loop.
        for (int guard = 0; Now() < t0 + m.at - 1e-6; ++guard) {
            // Popup 9 pauses the game: the hand-back is the scene's last step.
            if (TimeScale() == 0 && PopupOpen(9)) break;
            ASSERT_LT(guard, 10000) << "game time stands still (time scale " << TimeScale() << ", popups "
                                    << PopupsShown() << ")";
            // Checked before the frame is played, so that frame already runs with play ended.
            dieIfDue(Now() - t0);
            world->Tick();
        }
        SCOPED_TRACE(m.at);
        m.check();
    }
    // A death may cut the run short, so the distance is checked only in the row without one: 3 x
    // 0.7 = 2.1 times speedMove, give or take 0.05 of it.
    if (c.deathAt < 0) {
        EXPECT_NEAR(train->distanceTravelled, ControlTrain::kShortRunSeconds * 0.7f * train->speedMove,
                    train->speedMove * 0.05f)
            << "three seconds at 0.7 of the train's speed";
    }
}

// Second 5 falls between the train's start at 4 and the camera's return at 7; second 7.5 falls
// between that return and the hand-back at 8. Both must lose the hand-back.
INSTANTIATE_TEST_SUITE_P(Deaths, BoxCutSceneTest,
                         ::testing::Values(CutSceneCase{"in_play", -1, true},
                                           CutSceneCase{"death_while_watching_the_train", 5, false},
                                           CutSceneCase{"death_during_the_turn", 7.5, false}),
                         [](const ::testing::TestParamInfo<CutSceneCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(BoxMissionTest, TheFinishRunsOnceAtTheLastPlacement) {
    // With two placements needed, the first must leave the door in its start state and the camera
    // off.
    BuildArea(2);
    Press({"box0", "spot0"});
    world->Tick();
    EXPECT_FALSE(CameraLive());
    EXPECT_EQ(State(ironDoor), "Start");
    ClosePopups();
    Press({"box1", "spot1"});
    // The second pick-up opens popup 7, which pauses the game; it is closed before the frame that
    // has to show the scene.
    ClosePopups();
    world->Tick();
    EXPECT_TRUE(CameraLive());
    EXPECT_EQ(State(ironDoor), "Open");
}

} // namespace
} // namespace missiontest
