// The player's handle: the look ray and the pick button, the pick, the remote models, the body's
// trigger volumes and what the chapter start asks of the player.
#include "tests/player/PlayerFixture.h"

namespace playertest {
namespace {

class PlayerManagerTest : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        BuildLevel();
    }
    bool ButtonShown() const { return btnPick->ActiveSelf(); }
};

struct RayCase {
    const char* name;
    float distance; // ahead of the camera
    int layer;
    bool wallInFront;
    bool shown;
};

class LookRayTableTest : public PlayerManagerTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(LookRayTableTest, ThePickButtonShowsOnlyOnAnActionLayerObjectWithinReach) {
    const RayCase& c = GetParam();
    auto& item = Item("Item", Ahead(c.distance), c.layer);
    if (c.wallInFront) Box("Wall", Ahead(c.distance - 0.6f), vec3(2, 2, 0.1f));
    world->Tick();
    EXPECT_EQ(ButtonShown(), c.shown);
    EXPECT_EQ(player->isRay, c.shown);
    EXPECT_EQ(player->itemMissionManager.Get(), c.shown ? &item : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Rays, LookRayTableTest,
                         ::testing::Values(RayCase{"in reach on layer 7", 2, 7, false, true},
                                           RayCase{"just inside the ray's length", 2.9f, 7, false, true},
                                           RayCase{"beyond the ray's length", 3.6f, 7, false, false},
                                           RayCase{"another layer", 2, 0, false, false},
                                           RayCase{"a wall in front blocks the ray", 2, 7, true, false}),
                         [](const ::testing::TestParamInfo<RayCase>& info) {
                             std::string n = info.param.name;
                             for (auto& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(PlayerManagerTest, LookingAwayHidesTheButtonInTheFirstFrame) {
    auto& item = Item("Item", Ahead(2));
    world->Tick();
    ASSERT_TRUE(ButtonShown());
    camera->GetTransform().SetLocalEulerAngles(vec3(0, 90, 0));
    world->Tick();
    EXPECT_FALSE(ButtonShown());
    EXPECT_FALSE(player->isRay);
    EXPECT_EQ(player->itemMissionManager.Get(), &item); // remembered, but no longer usable
}

TEST_F(PlayerManagerTest, SlidingStraightOntoAnotherItemKeepsTheFirst) {
    auto& first = Item("First", Ahead(2) + vec3(-0.2f, 0, 0));
    auto& second = Item("Second", Ahead(2) + vec3(0.2f, 0, 0));
    camera->GetTransform().SetLocalEulerAngles(vec3(0, -4, 0));
    world->Tick();
    ASSERT_EQ(player->itemMissionManager.Get(), &first);
    camera->GetTransform().SetLocalEulerAngles(vec3(0, 4, 0));
    world->Tick();
    EXPECT_EQ(player->itemMissionManager.Get(), &first);
    player->PickItem();
    EXPECT_EQ(first.picks, 1);
    EXPECT_EQ(second.picks, 0);

    // One frame off the items, and the next one is taken.
    camera->GetTransform().SetLocalEulerAngles(vec3(0, 90, 0));
    world->Tick();
    camera->GetTransform().SetLocalEulerAngles(vec3(0, 4, 0));
    world->Tick();
    EXPECT_EQ(player->itemMissionManager.Get(), &second);
}

TEST_F(PlayerManagerTest, OutOfPlayTheButtonKeepsItsLastState) {
    Item("Item", Ahead(2));
    world->Tick();
    game->isGamePlay = false;
    camera->GetTransform().SetLocalEulerAngles(vec3(0, 90, 0));
    Frames(3);
    EXPECT_TRUE(ButtonShown());
    EXPECT_TRUE(player->isRay);
}

TEST_F(PlayerManagerTest, PickRunsTheItemsActionsThenThePickCue) {
    auto& item = Item("Item", Ahead(2));
    world->Tick();
    ClearCue();
    player->PickItem();
    EXPECT_EQ(item.picks, 1);
    EXPECT_EQ(Cue(), "PickItem");
    EXPECT_TRUE(audio->audioSoundFx->IsPlaying());
}

// What the pick meets, each time with the cue cleared first: nothing of it may run.
TEST_F(PlayerManagerTest, AStaleOrMissingItemDoesNothing) {
    // Nothing remembered yet.
    player->PickItem();
    EXPECT_EQ(Cue(), "");

    // The ray has left the item remembered before.
    auto& item = Item("Item", Ahead(2));
    world->Tick();
    camera->GetTransform().SetLocalEulerAngles(vec3(0, 90, 0));
    world->Tick();
    ClearCue();
    player->PickItem();
    EXPECT_EQ(item.picks, 0);
    EXPECT_EQ(Cue(), "");

    // The item's object was destroyed under the crosshair.
    camera->GetTransform().SetLocalEulerAngles(vec3(0, 0, 0));
    world->Tick();
    ASSERT_TRUE(player->isRay);
    world->Destroy(item.Object());
    world->Tick();
    ClearCue();
    player->PickItem();
    EXPECT_EQ(Cue(), "");

    // An action-layer object that carries no item.
    Box("Bare", Ahead(2), vec3(0.4f), PlayerManager::kActionLayer);
    world->Tick();
    ASSERT_TRUE(ButtonShown());
    EXPECT_EQ(player->itemMissionManager.Get(), nullptr);
    ClearCue();
    player->PickItem();
    EXPECT_EQ(Cue(), "");
}

TEST_F(PlayerManagerTest, ADeactivatedItemHasNoAction) {
    auto& item = Item("Item", Ahead(2));
    world->Tick();
    item.Object().SetActive(false);
    ClearCue();
    player->PickItem(); // same frame: the ray has not moved on yet
    EXPECT_EQ(item.picks, 0);
    EXPECT_EQ(Cue(), "");
}

TEST_F(PlayerManagerTest, TheLastRecallVolumeEnteredIsTheRecallPoint) {
    auto& a = RecallVolume("RecallA", vec3(0, 1, 10));
    auto& b = RecallVolume("RecallB", vec3(0, 1, 20));
    player->PlaceBody(vec3(0, kStandY, 10));
    Frames(2);
    EXPECT_EQ(player->posCallBackFlycam.Get(), &a);
    player->PlaceBody(vec3(0, kStandY, 20));
    Frames(2);
    EXPECT_EQ(player->posCallBackFlycam.Get(), &b);
}

TEST_F(PlayerManagerTest, ADeathZoneEndsPlayAtOnceAndShowsTheLosePanel) {
    auto& pit = Box("Pit", vec3(0, 1, 6), vec3(2, 2, 2), 0, true);
    pit.SetTag("BoxDie");
    Stick(0, 1);
    Frames(10);
    ASSERT_TRUE(footsteps->IsPlaying());
    for (int i = 0; i < 60 && game->isGamePlay; ++i)
        world->Tick();
    EXPECT_FALSE(game->isGamePlay);
    EXPECT_TRUE(panelLose->ActiveSelf());
    EXPECT_FALSE(footsteps->IsPlaying());
    // The player no longer walks.
    vec3 at = BodyPosition();
    Frames(30);
    EXPECT_NEAR(glm::length(BodyPosition() - at), 0, 1e-3f);
}

// Once the chapter's end has begun (its wait and fade leave play on), a fall is no longer a death.
TEST_F(PlayerManagerTest, ADeathZoneAfterTheChapterEndBeganLosesNothing) {
    auto& pit = Box("Pit", vec3(0, 1, 6), vec3(2, 2, 2), 0, true);
    pit.SetTag("BoxDie");
    game->isEndGame = true;
    Stick(0, 1);
    Frames(60);
    EXPECT_TRUE(game->isGamePlay);
    EXPECT_FALSE(panelLose->ActiveSelf());
}

struct RemoteCase {
    int id;
    int shown; // child index shown, -1 for none
};

class RemoteModelsTest : public PlayerManagerTest, public ::testing::WithParamInterface<RemoteCase> {};

TEST_P(RemoteModelsTest, ShowsTheChosenRemoteInBothSets) {
    // The extra set has one model fewer: it must simply show what it has.
    world->Destroy(*remotesExtra->Child(2));
    world->Tick();
    InfoPlayer::RemotePlayer = GetParam().id;
    player->LoadRemote();
    for (int i = 0; i < remotes->ChildCount(); ++i)
        EXPECT_EQ(remotes->Child(i)->ActiveSelf(), i == GetParam().shown);
    for (int i = 0; i < remotesExtra->ChildCount(); ++i)
        EXPECT_EQ(remotesExtra->Child(i)->ActiveSelf(), i == GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Ids, RemoteModelsTest,
                         ::testing::Values(RemoteCase{0, 0}, RemoteCase{1, 1}, RemoteCase{2, 2},
                                           RemoteCase{3, -1}, RemoteCase{-1, -1}),
                         [](const auto& info) {
                             int id = info.param.id;
                             return id < 0 ? std::string("minus_one") : "id_" + std::to_string(id);
                         });

TEST_F(PlayerManagerTest, TheChapterStartReachesThePlayerThroughItsHandle) {
    EXPECT_EQ(PlayerHandle::Current(), player);
    EXPECT_FLOAT_EQ(player->BodyHeight(), 2);
    EXPECT_EQ(player->DroneControls(), player->controlFlyCam.Get());
    player->PlaceBody(vec3(5, 3, 5));
    EXPECT_EQ(BodyPosition(), vec3(5, 3, 5));
    Frames(30);
    EXPECT_NEAR(BodyPosition().x, 5, 1e-3f);
    EXPECT_NEAR(BodyPosition().y, kStandY, cc->skinWidth + 0.01f); // fell onto the floor
    EXPECT_TRUE(player->canPick);
}

} // namespace
} // namespace playertest
