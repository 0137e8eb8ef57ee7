// The drone battery mission: the remote shows the batteries, each pick opens its popup and counts,
// the drone is ready exactly at the target and the count stops there; the help video hands over one
// battery; the replay restores the finished state without tutorials.
#include "menus/PopupActiveTheDrone.h"
#include "tests/player/PlayerChapter1Fixture.h"

namespace playertest {
namespace {

class MissionFlycamTest : public PlayerChapter1Fixture {
  protected:
    void PickBattery(int i) { batteries[i]->ActionPick.Invoke(); }
    bool DroneReady() const {
        return btnFlycam->ActiveSelf() && !remote->ActiveSelf() && player->controlFlyCam->ActiveSelf() &&
               game1->isFlycam;
    }
};

TEST_F(MissionFlycamTest, BatteriesStayHiddenAndDeafUntilTheRemoteIsTaken) {
    for (auto* b : batteries)
        EXPECT_FALSE(b->Object().ActiveSelf());
    EXPECT_TRUE(batteries[0]->ActionPick.Empty());
    mission->PickControl();
    world->Tick();
    for (auto* b : batteries) {
        EXPECT_TRUE(b->Object().ActiveSelf());
        EXPECT_FALSE(b->ActionPick.Empty());
    }
}

struct BatteryCase {
    int target;
    // After each pick: the popup that opens, the counter text, whether the drone is ready.
    std::vector<int> popups;
    std::vector<std::string> counters;
    int readyAfter; // picks after which the drone is ready
};

class BatteryFlowTest : public MissionFlycamTest, public ::testing::WithParamInterface<BatteryCase> {};

TEST_P(BatteryFlowTest, EachPickOpensItsPopupCountsAndTheDroneIsReadyExactlyAtTheTarget) {
    const auto& c = GetParam();
    // As in the chapter's content: the battery popups repeat.
    popupList[0]->isLoop = popupList[1]->isLoop = true;
    mission->finishMission = c.target;
    while (int(batteries.size()) < int(c.popups.size())) {
        auto& b = Object("BatteryExtra" + std::to_string(batteries.size()), nullptr, false);
        auto& item = b.AddComponent<ItemMissionFlycam>();
        item.isItemPick = true;
        item.missionFlycam = mission;
        batteries.push_back(&item);
        mission->pin.emplace_back(&b);
    }
    mission->PickControl();
    world->Tick();
    for (size_t i = 0; i < c.popups.size(); ++i) {
        SCOPED_TRACE("pick " + std::to_string(i + 1));
        PickBattery(int(i));
        EXPECT_FALSE(batteries[i]->Object().ActiveSelf());
        EXPECT_TRUE(PopupOpen(c.popups[i]));
        EXPECT_EQ(counter->text, c.counters[i]);
        const bool ready = int(i) + 1 >= c.readyAfter;
        EXPECT_EQ(DroneReady(), ready);
        // Bubble 4 while collecting, bubble 5 and the last hint once the drone is ready.
        EXPECT_EQ(BubbleSeen(4), c.target > 1);
        EXPECT_EQ(BubbleSeen(5), ready);
        if (ready) EXPECT_EQ(Hint(), "Miss_1-3");
        ClosePopups();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, BatteryFlowTest,
                         ::testing::Values(BatteryCase{2, {0, 1}, {"1/2", "2/2"}, 2},
                                           BatteryCase{1, {0}, {"1/1"}, 1},
                                           BatteryCase{3, {0, 1, 1}, {"1/3", "2/3", "3/3"}, 3}));

TEST_F(MissionFlycamTest, TheDroneStaysGroundedBeforeTheTarget) {
    mission->PickControl();
    world->Tick();
    PickBattery(0);
    ClosePopups();
    RunFor(0.2f);
    EXPECT_FALSE(DroneReady());
    EXPECT_FALSE(game1->isFlycam);
    EXPECT_TRUE(remote->ActiveSelf());
}

TEST_F(MissionFlycamTest, TheCountStopsAtItsTarget) {
    mission->PickControl();
    world->Tick();
    PickBattery(0);
    PickBattery(1);
    ClosePopups();
    // A battery handed over by the help video after the drone is ready.
    mission->CheckMission();
    EXPECT_EQ(mission->countMission, 2);
    EXPECT_EQ(counter->text, "2/2");
}

TEST_F(MissionFlycamTest, ABatteryNotMarkedForPickingDoesNothing) {
    batteries[0]->isItemPick = false;
    mission->PickControl();
    world->Tick();
    PickBattery(0);
    EXPECT_TRUE(batteries[0]->Object().ActiveSelf());
    EXPECT_EQ(mission->countMission, 0);
    EXPECT_FALSE(PopupOpen(0));
    EXPECT_EQ(counter->text, "Batteries");
}

TEST_F(MissionFlycamTest, ABatteryWithoutItsMissionSaysSoAndStays) {
    batteries[0]->missionFlycam = nullptr;
    mission->PickControl();
    world->Tick();
    const char* message = "no mission (missionFlycam)";
    const int errors = eng::Log::Count(eng::LogLevel::Error, message);
    PickBattery(0);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, message), errors + 1);
    EXPECT_TRUE(batteries[0]->Object().ActiveSelf());
}

TEST_F(MissionFlycamTest, TheRemoteRevealsTheBatteriesThroughTheMission) {
    auto& item = remote->AddComponent<ItemControlFycam>();
    item.missionFlycam = mission;
    world->Tick();
    item.ActionPick.Invoke();
    for (auto* b : batteries)
        EXPECT_TRUE(b->Object().ActiveSelf());
    EXPECT_FALSE(game1->isFlycam);
}

TEST_F(MissionFlycamTest, AResumedGameRestoresTheFinishedStateWithoutTutorials) {
    auto& next =
        Make<MissionManager>("MissionSort", [&](MissionManager& m) { m.posRevive = &Object("ReviveSort"); });
    game1->missionManagers.emplace_back(&next);
    InfoPlayer::ins->indexMissionNow = 1;
    game1->LoadGame();
    EXPECT_TRUE(DroneReady());
    EXPECT_FALSE(finishVolume->ActiveSelf());
    EXPECT_FALSE(uiFlycam->ActiveSelf());
    EXPECT_TRUE(uiSort->ActiveSelf());
    EXPECT_TRUE(KangarooChasing());
    EXPECT_EQ(Hint(), "Miss_2");
    EXPECT_FALSE(BubbleSeen(4));
    EXPECT_FALSE(BubbleSeen(5));
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(PopupOpen(i));
    EXPECT_EQ(analytics.Count("MAP_01_02_START"), 1);
}

// The help video, on a mission with both batteries still in the level unless `taken` are picked.
struct HelpCase {
    const char* name;
    int taken; // batteries picked before the video
    bool granted;
    int count;       // countMission afterwards
    int leftInLevel; // batteries still active afterwards
    bool closed;
};

class HelpVideoTest : public MissionFlycamTest, public ::testing::WithParamInterface<HelpCase> {
  protected:
    PopupActiveTheDrone& Offer() {
        auto& o = world->CreateObject("PopupActiveTheDrone", popups);
        auto& p = o.AddComponent<PopupActiveTheDrone>();
        p.missionPopup = mission;
        return p;
    }
    int Left() const {
        int n = 0;
        for (auto* b : batteries)
            n += b->Object().ActiveInHierarchy();
        return n;
    }
};

TEST_P(HelpVideoTest, AGrantedVideoCountsOneBatteryAndTakesOneOutOfTheLevel) {
    const HelpCase& c = GetParam();
    auto& offer = Offer();
    mission->PickControl();
    world->Tick();
    for (int i = 0; i < c.taken; ++i)
        PickBattery(i);
    ClosePopups();
    offer.Object().SetActive(true);
    world->Tick();
    ads.rewardedReady = true;
    offer.EventGetVideo();
    if (c.granted)
        ads.RewardGranted();
    else
        ads.RewardedClosesEarly();
    world->Tick();
    EXPECT_EQ(mission->countMission, c.count);
    EXPECT_EQ(Left(), c.leftInLevel);
    EXPECT_EQ(!offer.Object().ActiveSelf(), c.closed);
    EXPECT_EQ(DroneReady(), c.count == mission->finishMission);
}

INSTANTIATE_TEST_SUITE_P(
    Videos, HelpVideoTest,
    ::testing::Values(HelpCase{"first_battery", 0, true, 1, 1, true},
                      HelpCase{"last_battery_readies_the_drone", 1, true, 2, 0, true},
                      // Every battery picked already: the count is at its target; the video only closes.
                      HelpCase{"drone_ready_only_closes", 2, true, 2, 0, true},
                      HelpCase{"refused_changes_nothing", 0, false, 0, 2, false}),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return info.param.name; });

TEST_F(MissionFlycamTest, AGrantedVideoWithNoBatteryLeftOnlyCounts) {
    // The remote not taken yet: the batteries are hidden, so none can be taken out of the level.
    mission->finishMission = 3;
    auto& o = world->CreateObject("PopupActiveTheDrone", popups);
    auto& offer = o.AddComponent<PopupActiveTheDrone>();
    offer.missionPopup = mission;
    world->Tick();
    ads.rewardedReady = true;
    offer.EventGetVideo();
    ads.RewardGranted();
    world->Tick();
    EXPECT_EQ(mission->countMission, 1);
    for (auto* b : batteries)
        EXPECT_FALSE(b->Object().ActiveSelf());
    EXPECT_FALSE(o.ActiveSelf());
}

} // namespace
} // namespace playertest
