// The disk room and the box room as the level places them: every usable object wired to its
// mission, and each mission played through inside its room (the exit door and the iron door opening
// through their animators).
#include <functional>

#include "missions/ItemMissionBoxWood.h"
#include "missions/ItemMissionSort.h"
#include "missions/MissionBoxWood.h"
#include "missions/MissionSort.h"
#include "platform/content/Template.h"
#include "platform/physics/Camera.h"
#include "tests/missions/MissionFixture.h"

namespace missiontest {
namespace {

// A test calls Place first: it sets `room`, which At, Item and the wiring walk all read.
class RoomTemplateTest : public MissionFixture {
  protected:
    // Moves the level to its spot, then instantiates the template under it. The log is cleared
    // just before loading, so this check and a later ExpectNoErrors look at errors from this
    // room's load onwards.
    eng::SceneObject& Place(const std::string& path, const vec3& at) {
        auto& level = Object("Level");
        level.GetTransform().SetPosition(at);
        eng::Log::ClearRecent();
        room = eng::Instantiate(path, level, assets);
        EXPECT_NE(room, nullptr);
        ExpectNoErrors();
        world->Tick();
        return *room;
    }
    // A wrong path records a failure and falls back to the room itself, so the test goes on
    // without a null reference.
    eng::SceneObject& At(const std::string& path) {
        eng::SceneObject* o = room->FindChild(path);
        if (!o) ADD_FAILURE() << "no " << path << " in the room";
        return o ? *o : *room;
    }
    template <class T> T& Item(const std::string& path) {
        T* it = At(path).GetComponent<T>();
        if (!it) ADD_FAILURE() << path << " carries no item";
        return *it;
    }
    // Does not clear the log, so an error already reported by Place is reported again by the check
    // at the end of the test.
    static void ExpectNoErrors() {
        for (auto& line : eng::Log::Recent())
            if (line.level == eng::LogLevel::Error) ADD_FAILURE() << "logged: " << line.text;
    }
    // Every usable object is found by the look ray on its own collider and reacts through one item.
    void ExpectUsableObjectsWired() {
        // Held in a std::function because the lambda calls itself for the children.
        std::function<void(eng::SceneObject&)> walk = [&](eng::SceneObject& o) {
            auto items = o.GetComponents<ItemMissionManager>();
            // Either sign of a usable object is enough to have it checked: an item on another
            // layer fails the layer check, and an action-layer object without an item fails the
            // count of one.
            if (o.Layer() == PlayerManager::kActionLayer || !items.empty()) {
                SCOPED_TRACE(o.Path());
                EXPECT_EQ(o.Layer(), PlayerManager::kActionLayer);
                EXPECT_EQ(items.size(), 1u);
                EXPECT_FALSE(o.GetComponents<eng::Collider>().empty());
            }
            for (int i = 0; i < o.ChildCount(); ++i)
                walk(*o.Child(i));
        };
        walk(*room);
    }
    // Runs until `done` holds, closing popups as they come; false after `seconds` of game time.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        // The condition is tested before popups are closed, so a wait for an open popup sees it on
        // the pass after the tick that opened it.
        for (int i = 0; i < FramesFor(seconds); ++i) {
            if (done()) return true;
            ClosePopups();
            world->Tick();
        }
        // Covers the last tick, which the loop itself no longer tests.
        return done();
    }

    eng::AssetCache assets{FACILITY_SOURCE_DIR "/content"};
    eng::SceneObject* room = nullptr;
};

TEST_F(RoomTemplateTest, TheDiskRoomIsSortedAndItsDoorOpensWithTheCard) {
    // Both indices start at 1 before the room is placed and ticked; the card reader at the end has
    // to move both to 2.
    InfoPlayer::ins->indexMissionNow = 1;
    InfoPlayer::indexMissionPlayer = 1;
    Place("templates/game1/disk_room.json", vec3(0, 0, 63));
    ExpectUsableObjectsWired();
    auto& mission = *At("MissionSort").GetComponent<MissionSort>();
    ASSERT_EQ(mission.foodOut.size(), static_cast<size_t>(mission.finishMisiion));
    ASSERT_EQ(mission.foodIn.size(), mission.foodOut.size());
    EXPECT_FALSE(mission.pigsterCantin) << "the scene names the canteen pig";
    // The canteen pig as the scene names it, walking a one-point circuit out of the way.
    auto& pigObject = Object("CanteenPig", nullptr, false);
    // The pig is created inactive and switched on only once its path and freeze effect are set, so
    // it does not start up without them.
    pigObject.GetTransform().SetPosition(vec3(0, 0, 40));
    auto& path = Object("CanteenPath");
    Object("W0", &path).GetTransform().SetPosition(vec3(0, 0, 40));
    auto& canteenPig = pigObject.AddComponent<PigsterCantin>();
    canteenPig.path = &path;
    canteenPig.freeze = &Object("FreezeFx", nullptr, false);
    pigObject.SetActive(true);
    mission.pigsterCantin = &canteenPig;
    ASSERT_TRUE(mission.door);
    ASSERT_TRUE(mission.posRevive);
    EXPECT_FALSE(mission.objKeyCard->ActiveSelf()) << "the machine hands the card out";

    auto& slot = Item<ItemMissionManager>("DiskMachine/Slot");
    // One disk at a time: picking one up turns canPick off until the slot takes it. Five disks
    // make five rounds, which the counter then shows as 5/5.
    for (auto& disk : mission.foodOut) {
        Use(*disk->GetComponent<ItemMissionSort>());
        EXPECT_FALSE(player->canPick);
        Use(slot);
        ClosePopups();
    }
    EXPECT_EQ(mission.countMission, mission.finishMisiion);
    EXPECT_EQ(txtSort->text, "5/5");
    // isShow still holds here although ClosePopups ran after the last disk.
    EXPECT_TRUE(popupList[3]->isShow) << "the freeze offered";
    for (auto& model : mission.foodIn)
        EXPECT_TRUE(model->ActiveSelf());
    // The start button is pressed only after its animator has reached Open, so a timeout ends the
    // test here.
    ASSERT_TRUE(RunUntil([&] { return State(mission.aniButton.Get()) == "Open"; }, 1));

    Use(Item<ItemMissionManager>("DiskMachine/StartButton"));
    world->Tick();
    EXPECT_EQ(State(mission.aniMayDia.Get()), "Run");
    EXPECT_TRUE(mission.objKeyCard->ActiveSelf());
    // The card carries the same item type as the disks and is picked the same way.
    Use(*mission.objKeyCard->GetComponent<ItemMissionSort>());
    ClosePopups();
    EXPECT_TRUE(game1->isKeyCard);

    eng::SceneObject& door = mission.door->Object();
    // Read before the card is used, so the door is judged by how far it rises and not by its
    // absolute height.
    float closedY = door.GetTransform().Position().y;
    Use(Item<ItemMissionManager>("CardReader"));
    EXPECT_EQ(InfoPlayer::ins->indexMissionNow, 2);
    EXPECT_EQ(InfoPlayer::indexMissionPlayer, 2);
    EXPECT_TRUE(RunUntil([&] { return door.GetTransform().Position().y - closedY > 2.4f; }, 4))
        << "the door slides up out of the way";
    ExpectNoErrors();
}

TEST_F(RoomTemplateTest, TheBoxRoomIsFilledAndItsFinishRuns) {
    Place("templates/game1/box_room.json", vec3(0, 0, 88));
    ExpectUsableObjectsWired();
    auto& mission = *At("MissionBoxWood").GetComponent<MissionBoxWood>();
    mission.pig = chaser; // the scene's chase pig
    // A world position: with the level at z 88, the revive point at 81.5 lies 6.5 short of the
    // level's origin.
    EXPECT_EQ(mission.posRevive->GetTransform().Position(), vec3(-6.5f, 0, 81.5f));
    auto* cut = mission.cameraLookTrain->GetComponent<eng::Camera>();
    ASSERT_NE(cut, nullptr);
    EXPECT_GT(cut->priority, camera->priority);

    // Every box and duck has exactly one rack spot of its id.
    std::vector<ItemMissionBoxWood*> carriables, spots;
    std::vector<ItemMissionBoxWood*> all;
    room->GetComponentsInChildren<ItemMissionBoxWood>(all, true);
    // Tutorial items are left out; of the rest, isItemPick separates what is carried from the
    // spots that receive it.
    for (auto* it : all)
        if (!it->isTut) (it->isItemPick ? carriables : spots).push_back(it);
    ASSERT_EQ(static_cast<int>(carriables.size()), mission.finishMission);
    for (auto* c : carriables) {
        int matching = 0;
        for (auto* s : spots)
            matching += s->id == c->id;
        // With no match a box could never be placed; with two, the filling loop below would use a
        // second spot with nothing left in hand.
        EXPECT_EQ(matching, 1) << c->Object().Path();
    }
    for (auto& duck : mission.listDucks)
        EXPECT_TRUE(duck->GetComponent<ItemMissionBoxWood>()->isItemPick);

    eng::SceneObject& leaf = At("IronDoorWay/Leaf");
    float closedY = leaf.GetTransform().Position().y;
    // Carries each object to the spot sharing its id. The spot's first child becomes the object's
    // parent, which shows it was really attached there, and canPick must come back before the next
    // pick.
    for (auto* c : carriables) {
        Use(*c);
        ClosePopups();
        for (auto* s : spots) {
            if (s->id != c->id) continue;
            Use(*s);
            EXPECT_EQ(c->Object().Parent(), s->Object().Child(0))
                << c->Object().Path() << " sits on its spot";
        }
        EXPECT_TRUE(player->canPick);
    }
    EXPECT_EQ(mission.countFinishMission, mission.finishMission);
    EXPECT_TRUE(mission.cameraLookTrain->ActiveSelf());

    // Half a second in, the door has not moved; past the second latch it stands open.
    RunFor(0.4f);
    EXPECT_NEAR(leaf.GetTransform().Position().y, closedY, 1e-3f);
    // The checks below describe the moment popup 9 opens: the leaf has risen, the cut camera is
    // off again, the pig is after the player and the controls are back.
    ASSERT_TRUE(RunUntil([&] { return PopupOpen(9); }, 9)) << "the view turns to the pig and popup 9 opens";
    EXPECT_GT(leaf.GetTransform().Position().y - closedY, 2.5f);
    EXPECT_FALSE(mission.cameraLookTrain->ActiveSelf());
    EXPECT_TRUE(chaser->isTargetPlayer);
    EXPECT_TRUE(controlGame->ActiveSelf());
    ExpectNoErrors();
}

} // namespace
} // namespace missiontest
