// The disk room: carrying disks to the machine's slot, the start button, the key card and the exit
// door's reader, the canteen pig's freeze offer, the replay of the finished room, and bad content.
#include "menus/PopupStayAwayFromPig.h"
#include "missions/ItemMissionSort.h"
#include "missions/MissionSort.h"
#include "tests/missions/MissionFixture.h"

namespace missiontest {
namespace {

// Builds the disk room by hand on top of MissionFixture and drives it the way a player would, by
// using items. Everything in the room hangs on the one MissionSort: the items point to it through
// missionSort, and it points back to the disks, the machine, the pigs, the card and the door. A
// test first calls BuildRoom, then Press or Use, and reads the result from the mission, the
// animators and the popups.
class DiskMissionTest : public MissionFixture {
  protected:
    // The room with `disks` disks (foodIn one shorter with `shortFoodIn`), the machine, its slot and
    // button, the key card handed out by the machine, the reader, and optionally the canteen pig.
    void BuildRoom(int disks, bool withCanteenPig = true, bool shortFoodIn = false) {
        // Objects start inactive so that their components can be added and wired before they come
        // to life. Those that are not switched on at the end of BuildRoom, such as the key card,
        // the two pig models and the disk models in the machine, stay hidden until the mission
        // shows them.
        auto inactive = [&](const std::string& name) { return &Object(name, nullptr, false); };
        auto& m = *inactive("MissionSort");
        m.GetTransform().SetPosition(vec3(0, 1, 40));
        auto& volume = m.AddComponent<eng::BoxCollider>();
        volume.size = vec3(3, 3, 1);
        volume.isTrigger = true;
        mission = &m.AddComponent<MissionSort>();
        door = &Door("ExitDoor", vec3(0, 1.5f, 48));
        auto& machine = Object("Machine");
        machineAnimator = &Animated(machine);
        mission->aniMayDia = eng::AnimatorRef(machineAnimator);
        pigIdle = inactive("PigIdle");
        pigRun = inactive("PigRun");
        mission->pigIdle = pigIdle;
        mission->pigRun = pigRun;
        mission->door = door;
        // The goal equals the number of disks built, so with three disks the counter reads "1/3"
        // after the first pickup and the button works only after three insertions.
        mission->finishMisiion = disks;
        mission->posRevive = &Object("ReviveSort");
        for (int i = 0; i < disks; ++i) {
            auto& d = *inactive("Disk" + std::to_string(i));
            // The disks stand in a row one unit apart: with three of them, x is -2, -1 and 0.
            d.GetTransform().SetPosition(vec3(-2.0f + i, 1, 42));
            d.GetTransform().SetLocalScale(vec3(0.3f, 0.05f, 0.3f));
            diskItems.push_back(&MakeItem(d, [](ItemMissionSort& it) {
                it.isDisk = true;
                it.isItemPick = true;
            }));
            // foodOut and foodIn are parallel lists: taking disk i and using the slot must show
            // foodIn[i]. The disks are therefore added in index order, which also keeps
            // diskItems[i] in step with both.
            mission->foodOut.emplace_back(&d);
            mission->allDisk.emplace_back(&d);
            // The last disk is already in foodOut and allDisk here, so skipping its model leaves
            // foodIn one entry shorter. With two disks the lists hold 2 and 1, the mismatch the
            // mission has to log.
            if (shortFoodIn && i == disks - 1) continue;
            auto& in = *inactive("DiskIn" + std::to_string(i));
            mission->foodIn.emplace_back(&in);
        }
        slot = &MakeItem(*inactive("Slot"), [](ItemMissionSort&) {});
        auto& buttonObject = *inactive("Button");
        buttonAnimator = &Animated(buttonObject);
        mission->aniButton = eng::AnimatorRef(buttonAnimator);
        button = &MakeItem(buttonObject, [](ItemMissionSort& it) { it.isButton = true; });
        card = &MakeItem(*inactive("KeyCard"), [](ItemMissionSort& it) { it.isKeyCard = true; });
        // The card is a normal item but is left inactive; the mission gets a handle to it because
        // running the machine is what brings it out.
        mission->objKeyCard = &card->Object();
        reader = &MakeItem(*inactive("Reader"), [](ItemMissionSort& it) { it.isKeyOpenDoor = true; });
        if (withCanteenPig) {
            auto& o = *inactive("CanteenPig");
            o.GetTransform().SetPosition(vec3(-20, 0, 60));
            auto& path = Object("CanteenPath");
            Object("W0", &path).GetTransform().SetPosition(vec3(-20, 0, 60));
            Object("W1", &path).GetTransform().SetPosition(vec3(-20, 0, 70));
            // The pig gets its path, speeds and freeze effect while inactive, and is activated
            // last. Its path has two points ten units apart along z, far to the side of the room,
            // so it walks without meeting the player.
            canteenPig = &o.AddComponent<PigsterCantin>();
            canteenPig->path = &path;
            canteenPig->speedMove = 1;
            canteenPig->SpeedRotate = 3;
            canteenPig->freeze = inactive("FreezeFx");
        }
        // Activation comes only after all lists and references are filled. The mission goes first,
        // then the items that call into it.
        m.SetActive(true);
        for (auto* it : diskItems)
            it->Object().SetActive(true);
        slot->Object().SetActive(true);
        button->Object().SetActive(true);
        reader->Object().SetActive(true);
        if (canteenPig) canteenPig->Object().SetActive(true);
        // Taken after the activation and before the first frame, so that tests can measure the
        // mission's start delays from here with RunUntil.
        roomStart = Now();
        world->Tick();
    }
    // Turns an object into a usable item on the action layer. `kind` sets the flags that decide
    // what using it does; with none set, as for the slot, it is the place where a carried disk
    // goes. Pass an inactive object, so that missionSort and the flags are in place before it is
    // activated.
    ItemMissionSort& MakeItem(eng::SceneObject& o, std::function<void(ItemMissionSort&)> kind) {
        o.SetLayer(PlayerManager::kActionLayer);
        o.AddComponent<eng::BoxCollider>().size = vec3(1);
        auto& it = o.AddComponent<ItemMissionSort>();
        it.missionSort = mission;
        kind(it);
        return it;
    }
    // Runs a script of presses: "disk<i>", "slot", "button", "card", "reader".
    void Press(const std::vector<std::string>& steps) {
        for (auto& s : steps) {
            // A step counts as a disk when it begins with "disk", and the rest is its index:
            // "disk2" uses diskItems[2]. The index must be below the count given to BuildRoom. A
            // misspelt step fails the test instead of being skipped.
            if (s.rfind("disk", 0) == 0)
                Use(*diskItems[std::stoi(s.substr(4))]);
            else if (s == "slot")
                Use(*slot);
            else if (s == "button")
                Use(*button);
            else if (s == "card")
                Use(*card);
            else if (s == "reader")
                Use(*reader);
            else
                ADD_FAILURE() << "unknown step " << s;
        }
    }
    // A disk is carried exactly while it is parented to the player's hold point; put down, refused
    // or untouched disks have another parent.
    bool Carried(int i) const { return diskItems[i]->Object().Parent() == hold; }

    MissionSort* mission = nullptr;
    DoorManager* door = nullptr;
    eng::Animator* machineAnimator = nullptr;
    eng::Animator* buttonAnimator = nullptr;
    eng::SceneObject* pigIdle = nullptr;
    eng::SceneObject* pigRun = nullptr;
    // Same order as mission->foodOut, so an index here is also the index the mission uses.
    std::vector<ItemMissionSort*> diskItems;
    ItemMissionSort* slot = nullptr;
    ItemMissionSort* button = nullptr;
    ItemMissionSort* card = nullptr;
    ItemMissionSort* reader = nullptr;
    // Stays null when the room is built without the pig, so tests that touch it need the default
    // room.
    PigsterCantin* canteenPig = nullptr;
    double roomStart = 0;
};

// One script of presses and the state expected once it has been played in full. The two counts
// differ on purpose: a disk in the hand counts as picked up but not yet as inserted.
struct SortCase {
    const char* name;
    std::vector<std::string> steps;
    int inserted;
    int pickedUp;
    bool handsFree;
    const char* popups; // shown so far, child 0 first
    const char* counter;
    const char* machine;
    bool doorOpen;
};

class DiskSortRulesTest : public DiskMissionTest, public ::testing::WithParamInterface<SortCase> {};

// Plays the script and gives the animators one frame to take up their new state before anything is
// compared. What follows from the machine running is derived from the expected machine state and
// not listed in each case.
TEST_P(DiskSortRulesTest, FollowsTheRoomsRules) {
    BuildRoom(3);
    const SortCase& c = GetParam();
    Press(c.steps);
    world->Tick();
    EXPECT_EQ(mission->countMission, c.inserted);
    EXPECT_EQ(mission->diskPickUp, c.pickedUp);
    EXPECT_EQ(player->canPick, c.handsFree);
    EXPECT_EQ(PopupsShown(), c.popups);
    EXPECT_EQ(txtSort->text, c.counter);
    EXPECT_EQ(State(machineAnimator), c.machine);
    EXPECT_EQ(door->isOpen, c.doorOpen);
    // The running machine is the turning point of the room: the running pig, the hidden disk panel
    // and the walking chaser must all agree with this one value.
    bool run = std::string(c.machine) == "Run";
    EXPECT_EQ(pigRun->ActiveSelf(), run);
    EXPECT_EQ(uiSort->ActiveSelf(), !run) << "the disk panel goes when the machine runs";
    EXPECT_EQ(State(pigAnimator) == "Walk", run) << "the machine sets the pig chaser walking";
    // The card is hidden both before the machine runs and after it has been taken, so being hidden
    // is not enough. Before the run this gives false; after the button the card is visible, again
    // false; after picking it up it is hidden with the machine running, so true.
    EXPECT_EQ(game1->isKeyCard, !card->Object().ActiveSelf() && run);
}

// Disks and slot alternate because only one disk can be carried at a time. The script names three
// disks and so fits only a room built with three.
const std::vector<std::string> kAllIn = {"disk0", "slot", "disk1", "slot", "disk2", "slot"};
// Joins two scripts. Both are taken by value, so kAllIn stays as it is for the next case.
std::vector<std::string> Then(std::vector<std::string> a, std::vector<std::string> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The popup string has one digit per popup and keeps those already shown. In the full run popup 4
// comes with the first insertion and popup 3, the freeze offer, with the third pickup, giving
// "000110000000"; using the reader adds popup 5. Popup 10 answers a second disk while one is
// carried. Until the first pickup the counter keeps its initial text, "Disks".
INSTANTIATE_TEST_SUITE_P(
    Steps, DiskSortRulesTest,
    ::testing::Values(
        SortCase{"a_disk_is_taken", {"disk0"}, 0, 1, false, "000000000000", "1/3", "Start", false},
        SortCase{"second_disk_while_one_is_carried",
                 {"disk0", "disk1"},
                 0,
                 1,
                 false,
                 "000000000010",
                 "1/3",
                 "Start",
                 false},
        SortCase{"slot_with_empty_hands_changes_nothing",
                 {"slot"},
                 0,
                 0,
                 true,
                 "000000000000",
                 "Disks",
                 "Start",
                 false},
        SortCase{"slot_takes_the_carried_disk",
                 {"disk0", "slot"},
                 1,
                 1,
                 true,
                 "000010000000",
                 "1/3",
                 "Start",
                 false},
        SortCase{"button_before_all_are_in", {"button"}, 0, 0, true, "000010000000", "Disks", "Start", false},
        SortCase{"counter_counts_pickups_not_insertions",
                 {"disk0", "slot", "disk1"},
                 1,
                 2,
                 false,
                 "000010000000",
                 "2/3",
                 "Start",
                 false},
        SortCase{"button_runs_the_machine_once_all_are_in", Then(kAllIn, {"button"}), 3, 3, true,
                 "000110000000", "3/3", "Run", false},
        SortCase{"reader_without_the_card", {"reader"}, 0, 0, true, "000001000000", "Disks", "Start", false},
        SortCase{"card_then_reader_opens_the_door", Then(kAllIn, {"button", "card", "reader"}), 3, 3, true,
                 "000111000000", "3/3", "Run", true}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// Uses the second disk rather than the first, so that a mission which ignored the index and worked
// on entry 0 would fail.
TEST_F(DiskMissionTest, ACarriedDiskSitsInTheHandAtTwiceItsSizeAndTheRayPassesThrough) {
    BuildRoom(2);
    Use(*diskItems[1]);
    EXPECT_TRUE(Carried(1));
    EXPECT_EQ(mission->indexFoodPickNow, 1);
    EXPECT_EQ(diskItems[1]->GetTransform().LocalPosition(), vec3(0));
    // The disk was built at 0.3 by 0.05 by 0.3, and each axis is doubled in the hand: 0.6, 0.1,
    // 0.6.
    EXPECT_EQ(diskItems[1]->GetTransform().LocalScale(), vec3(0.6f, 0.1f, 0.6f));
    // The collider must go off, or the disk in front of the camera would catch the look ray and
    // the slot could not be aimed at.
    EXPECT_FALSE(diskItems[1]->Object().GetComponent<eng::BoxCollider>()->enabled);

    // The disk itself is hidden and the model at the same index appears in its place; the list of
    // carried disks has to be emptied so that the hands are free for the next one.
    Use(*slot);
    EXPECT_FALSE(diskItems[1]->Object().ActiveSelf());
    EXPECT_TRUE(mission->foodIn[1]->ActiveSelf()) << "the machine shows the model of the disk put in";
    EXPECT_FALSE(mission->foodIn[0]->ActiveSelf());
    EXPECT_TRUE(mission->listDisk.empty());
}

// Checks the button's animator after each insertion, with a frame in between for the state change.
// One of two disks leaves it at "Start"; the second opens it, while the card still waits for the
// button to be pressed.
TEST_F(DiskMissionTest, TheButtonOpensWhenTheLastDiskGoesIn) {
    BuildRoom(2);
    Press({"disk0", "slot"});
    world->Tick();
    EXPECT_EQ(State(buttonAnimator), "Start");
    Press({"disk1", "slot"});
    world->Tick();
    EXPECT_EQ(State(buttonAnimator), "Open");
    EXPECT_FALSE(card->Object().ActiveSelf()) << "the card comes out only when the machine runs";
}

// The third and fifth disk taken offer the freeze while the canteen pig walks; a frozen pig, or none
// at all, gets no offer (and no pig is an error of the level, not a crash).
struct FreezeOfferCase {
    const char* name;
    bool pig;
    bool frozen;
    std::vector<bool> offeredAt; // after each of five picks
    // Whether the missing pig has been reported in the log by the end of the five picks.
    bool logged;
};

class DiskFreezeOfferTest : public DiskMissionTest, public ::testing::WithParamInterface<FreezeOfferCase> {};

// Takes and inserts five disks one after the other, looking at the offer right after each pickup.
TEST_P(DiskFreezeOfferTest, OffersOnTheThirdAndFifthDisk) {
    const auto& c = GetParam();
    BuildRoom(5, c.pig);
    // The offer has to appear twice in one run, at picks three and five, so popup 3 is allowed to
    // show again.
    popupList[3]->isLoop = true;
    if (c.frozen) canteenPig->EventFreeze();
    for (int i = 0; i < 5; ++i) {
        Use(*diskItems[i]);
        EXPECT_EQ(popupList[3]->Object().ActiveSelf(), c.offeredAt[i]) << "pick " << i + 1;
        // Closing after the pickup and again after the insertion means that each check sees only
        // what its own pick opened. An offer left open at pick three would still be seen at pick
        // four.
        ClosePopups();
        Use(*slot);
        ClosePopups();
    }
    EXPECT_EQ(mission->countMission, 5);
    EXPECT_EQ(Logged(eng::LogLevel::Error, "no canteen pig"), c.logged);
}

// Only the walking pig gives offers, at entries three and five of its list. In every case all five
// disks still go in, so neither a frozen nor an absent pig may hold up the mission.
INSTANTIATE_TEST_SUITE_P(
    Pigs, DiskFreezeOfferTest,
    ::testing::Values(FreezeOfferCase{"walking", true, false, {false, false, true, false, true}, false},
                      FreezeOfferCase{"frozen", true, true, {false, false, false, false, false}, false},
                      FreezeOfferCase{
                          "none_in_the_scene", false, false, {false, false, false, false, false}, true}),
    [](const ::testing::TestParamInfo<FreezeOfferCase>& info) { return std::string(info.param.name); });

// The pig the mission names is the one asked, not the first found in the scene.
TEST_F(DiskMissionTest, TheNamedCanteenPigIsTheOneAsked) {
    // Two pigs in opposite states tell the outcomes apart: the room's own pig is walking and the
    // named one is frozen. Asking the wrong pig would open the offer at the third pick.
    BuildRoom(5);
    auto& o = Object("OtherCanteenPig");
    auto& named = o.AddComponent<PigsterCantin>();
    named.path = canteenPig->path;
    named.freeze = &Object("OtherFreezeFx", nullptr, false);
    world->Tick();
    named.EventFreeze();
    mission->pigsterCantin = &named;
    for (int i = 0; i < 3; ++i) {
        Use(*diskItems[i]);
        Use(*slot);
        ClosePopups();
    }
    EXPECT_FALSE(popupList[3]->isShow) << "the named pig is frozen";
    EXPECT_FALSE(canteenPig->isFreeze);
}

// Drives the popup directly, without the mission. A video closed early must change nothing and
// leave the popup open for another try; only the granted reward freezes the pig and closes it.
TEST_F(DiskMissionTest, TheFreezeOfferFreezesThePigOnlyWithTheReward) {
    BuildRoom(3);
    auto& o = world->CreateObject("FreezeOffer");
    o.SetActive(false);
    auto& offer = o.AddComponent<PopupStayAwayFromPig>();
    offer.pigsterCantin = canteenPig;
    offer.InitPopup();
    // The game stands still while the offer is open. After the reward it takes a frame before the
    // time scale is back at 1.
    EXPECT_EQ(TimeScale(), 0);
    ads.rewardedReady = true;
    offer.EventGetVideo();
    ads.RewardedClosesEarly();
    EXPECT_FALSE(canteenPig->isFreeze);
    EXPECT_TRUE(o.ActiveSelf());
    ads.rewardedReady = true;
    offer.EventGetVideo();
    ads.RewardGranted();
    EXPECT_TRUE(canteenPig->isFreeze);
    EXPECT_FALSE(o.ActiveSelf());
    world->Tick();
    EXPECT_EQ(TimeScale(), 1);
}

// Calls the trigger handler by hand, first with a crate's box collider and then with the player's
// character controller. The crate comes first, since its check needs a state in which no popup has
// been shown.
TEST_F(DiskMissionTest, EnteringTheRoomOpensItsPopupAndTutorialForThePlayerOnly) {
    BuildRoom(3);
    auto& other = Box("Crate", vec3(0, 1, 40), vec3(0.5f));
    mission->OnTriggerEnter(*other.GetComponent<eng::BoxCollider>());
    EXPECT_EQ(PopupsShown(), "000000000000");
    mission->OnTriggerEnter(*body->GetComponent<eng::CharacterController>());
    EXPECT_TRUE(PopupOpen(2));
    EXPECT_TRUE(BubbleSeen(6));
}

// Looks 0.1 seconds before and after the delay, which pins the moment closely without depending on
// an exact frame. Running the machine afterwards swaps the idle pig for the running one at once.
TEST_F(DiskMissionTest, TheIdlePigShowsFourSecondsAfterTheStart) {
    BuildRoom(3);
    RunUntil(roomStart, MissionSort::kShowPigIdleDelay - 0.1);
    EXPECT_FALSE(pigIdle->ActiveSelf());
    RunUntil(roomStart, MissionSort::kShowPigIdleDelay + 0.1);
    EXPECT_TRUE(pigIdle->ActiveSelf());
    Press(Then(kAllIn, {"button"}));
    EXPECT_FALSE(pigIdle->ActiveSelf());
    EXPECT_TRUE(pigRun->ActiveSelf());
}

// Progress and the start event only the first time the door opens; the stored mission rises only at
// the furthest point reached.
struct DoorProgressCase {
    const char* name;
    int storedChapter;
    int storedMission;
    int storedAfter;
};

class DiskDoorProgressTest : public DiskMissionTest,
                             public ::testing::WithParamInterface<DoorProgressCase> {};

// Sets the saved furthest point apart from the mission being played, which is always mission 1 of
// chapter 1, and opens the door in a room with a single disk. The current mission always moves on
// to 2; the saved one depends on the case.
TEST_P(DiskDoorProgressTest, TheFirstOpeningRecordsTheMission) {
    const auto& c = GetParam();
    InfoPlayer::indexChapterPlayer = c.storedChapter;
    InfoPlayer::indexMissionPlayer = c.storedMission;
    // The store is filled as well as the static value. Where opening the door must save nothing,
    // reading the key back still has to give the old number.
    eng::PrefsStore::Main().SetInt("indexMissionPlayer", c.storedMission);
    InfoPlayer::ins->indexChapterNow = 1;
    InfoPlayer::ins->indexMissionNow = 1;
    BuildRoom(1);
    // Drops whatever was reported during the build, so that the list compared below holds only
    // what the door caused.
    analytics.events.clear();
    Press({"disk0", "slot", "button", "card", "reader"});
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 2);
    EXPECT_EQ(InfoPlayer::indexMissionPlayer, c.storedAfter);
    EXPECT_EQ(Stored("indexMissionPlayer"), c.storedAfter);
    EXPECT_EQ(analytics.events, std::vector<std::string>{"MAP_01_03_START"});
    EXPECT_EQ(Hint(), "Miss_3");
    EXPECT_TRUE(uiBox->ActiveSelf());
    EXPECT_TRUE(linkMesh->ActiveSelf());

    Use(*reader);
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 2) << "a second use records nothing";
    EXPECT_EQ(analytics.Count("MAP_01_03_START"), 1);
    // An open popup can hold the time scale at zero, as the freeze offer does, so popups are
    // closed before waiting out the door's delay.
    ClosePopups();
    RunFor(DoorManager::kOpenDelay + 0.2f);
    EXPECT_EQ(door->aniDoor.CurrentState(), "Open");
}

// Playing at 1/1 with 1/1 saved raises the save to 2. With mission 2 already saved it stays 2.
// With chapter 2, mission 0 saved it stays 0: comparing missions alone would see 2 above 0 and
// overwrite the progress of the later chapter.
INSTANTIATE_TEST_SUITE_P(Saves, DiskDoorProgressTest,
                         ::testing::Values(DoorProgressCase{"at_the_furthest_point", 1, 1, 2},
                                           DoorProgressCase{"replaying_an_earlier_mission", 1, 2, 2},
                                           DoorProgressCase{"replaying_an_earlier_chapter", 2, 0, 0}),
                         [](const ::testing::TestParamInfo<DoorProgressCase>& info) {
                             return std::string(info.param.name);
                         });

// Invokes the mission's finish action with no presses before it, and expects the same end state as
// a played room. The difference is in the side effects: no sound, no event, and an unchanged
// mission index.
TEST_F(DiskMissionTest, TheReplayRestoresTheFinishedRoomWithoutProgressOrSounds) {
    BuildRoom(3);
    InfoPlayer::ins->indexMissionNow = 2;
    analytics.events.clear();
    ClearCue();
    mission->ActionFinishMission.Invoke();
    // Runs past the moment when the idle pig would normally appear, because the start delay must
    // not bring it back beside the running one.
    RunUntil(roomStart, MissionSort::kShowPigIdleDelay + 0.5);
    EXPECT_EQ(State(machineAnimator), "Run");
    EXPECT_EQ(State(buttonAnimator), "Open");
    EXPECT_EQ(State(pigAnimator), "Walk");
    EXPECT_TRUE(door->isOpen);
    EXPECT_EQ(door->aniDoor.CurrentState(), "Open");
    EXPECT_EQ(Cue(), "") << "a replayed door opens silently";
    for (auto* d : diskItems)
        EXPECT_FALSE(d->Object().ActiveSelf());
    EXPECT_FALSE(card->Object().ActiveSelf());
    EXPECT_FALSE(uiSort->ActiveSelf());
    EXPECT_TRUE(uiBox->ActiveSelf());
    EXPECT_TRUE(linkMesh->ActiveSelf());
    EXPECT_TRUE(pigRun->ActiveSelf());
    EXPECT_FALSE(pigIdle->ActiveSelf()) << "the running pig has taken the idle one's place";
    EXPECT_EQ(Hint(), "Miss_3");
    EXPECT_TRUE(analytics.events.empty());
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 2);

    // A replayed door already counts as open, so the reader must not treat this as a first
    // opening.
    Use(*reader);
    EXPECT_TRUE(analytics.events.empty()) << "the open door records nothing";
}

// Covers two kinds of bad content: a disk with no matching model in the machine, and a disk the
// mission does not list. Both are refused before anything changes, so the hands stay free and the
// pickup count stays 0.
TEST_F(DiskMissionTest, ADiskOutsideTheMachinesListsIsLoggedAndLeftWhereItIs) {
    BuildRoom(2, true, /*shortFoodIn=*/true);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "foodOut has 2 disks but foodIn 1"));
    Use(*diskItems[1]);
    EXPECT_FALSE(Carried(1));
    EXPECT_TRUE(player->canPick);
    EXPECT_EQ(mission->diskPickUp, 0);

    // The stray carries the flags of a real disk and points to the mission, so only its absence
    // from foodOut sets it apart.
    auto& stray = Object("StrayDisk", nullptr, false);
    auto& item = MakeItem(stray, [](ItemMissionSort& it) {
        it.isDisk = true;
        it.isItemPick = true;
    });
    stray.SetActive(true);
    Use(item);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "is not in foodOut"));
    EXPECT_NE(stray.Parent(), hold);
    EXPECT_TRUE(player->canPick);

    Use(*diskItems[0]);
    EXPECT_TRUE(Carried(0)) << "the good disks still work";
}

} // namespace
} // namespace missiontest
