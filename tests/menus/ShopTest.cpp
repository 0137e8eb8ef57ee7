// The shop's rules: entries unlock at or above their video count or by their mission flag, each
// rewarded video counts, selects and saves the entry, and the labels say which entry is selected.
#include "menus/ItemShop.h"
#include "menus/ShopManager.h"
#include "tests/core/CoreFixture.h"

namespace coretest {
namespace {

// Builds a small shop in code, opens it as the HUD would, and follows entries from locked to
// selected through the buttons' own handler. Build must come before Open, because entries and
// manager do their first work when the panel becomes active. After that, showing a tab makes its
// entries look again at their stored counts and mission flags, while EventSelect either selects an
// open entry or asks for a rewarded video. Results are read from the labels and sprites, the
// preference store, the InfoPlayer statics and the analytics counts.
class ShopTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // These are statics and outlive a test, so they are cleared before Boot and again in
        // TearDown; a selection left by one test would otherwise mark the wrong entry in the next.
        InfoPlayer::DronePlayer = 0;
        InfoPlayer::RemotePlayer = 0;
        InfoPlayer::RewardMissionFlycam = 0;
        InfoPlayer::RewardMissionPig = 0;
        Boot();
        // Set after Boot, so no video is available unless a test asks for one through Watch or
        // sets the flag itself.
        ads.rewardedReady = false;
    }
    void TearDown() override {
        InfoPlayer::DronePlayer = 0;
        InfoPlayer::RemotePlayer = 0;
        InfoPlayer::RewardMissionFlycam = 0;
        InfoPlayer::RewardMissionPig = 0;
        CoreFixture::TearDown();
    }

    // The defaults describe a locked entry that needs one video, so {TypeShop::Drone, 1, 2} is
    // drone 1, locked, with a target of two videos.
    struct Entry {
        TypeShop type;
        int id;
        int videos = 1;
        bool open = false;
        int mission = 0; // 1 or 2: a mission-reward entry
    };
    // The panel, inactive as in the HUD, with one tab per type and the entries given.
    void Build(std::vector<Entry> entries) {
        panel = &Object("Shop", nullptr, false);
        auto& drones = Object("Drones", panel);
        // Only the drone tab starts active, so opening the panel wakes the drone entries and
        // leaves the remote ones untouched until ShopRemote.
        auto& remotes = Object("Remotes", panel, false);
        for (auto& e : entries) {
            // Each entry is created inactive and switched on at the end of the loop, once its
            // fields are set; its parent panel is still inactive then, so it wakes only with its
            // tab.
            auto& o = Object("Item", e.type == TypeShop::Drone ? &drones : &remotes, false);
            auto& video = Object("TitleVideo", &o);
            auto& count = video.AddComponent<eng::Text>();
            auto& select = Object("TitleSelect", &o, false);
            auto& mission = Object("TitleMission", &o, false);
            auto& button = Object("Button", &o);
            auto& image = button.AddComponent<eng::Image>();
            auto& label = Object("Label", &button).AddComponent<eng::LocalizedText>();
            label.table = "shop";
            label.entry = "Select";
            auto& item = o.AddComponent<ItemShop>();
            item.typeShop = e.type;
            item.id = e.id;
            item.isOpen = e.open;
            Field<int>(item, "allVideoOpen") = e.videos;
            Field<bool>(item, "isRewardMission1") = e.mission == 1;
            Field<bool>(item, "isRewardMission2") = e.mission == 2;
            Field<eng::Ref<eng::SceneObject>>(item, "titleVideo") = &video;
            Field<eng::Ref<eng::SceneObject>>(item, "titleSelect") = &select;
            Field<eng::Ref<eng::SceneObject>>(item, "titleMission") = &mission;
            Field<eng::Ref<eng::Text>>(item, "txtVideo") = &count;
            Field<eng::Ref<eng::Image>>(item, "imgBgButton") = &image;
            Field<eng::Ref<eng::LocalizedText>>(item, "localizeStringEvent") = &label;
            Field<std::string>(item, "sprSelect") = "select.png";
            Field<std::string>(item, "sprSelected") = "selected.png";
            items.push_back(&item);
            o.SetActive(true);
        }
        manager = &panel->AddComponent<ShopManager>();
        Field<eng::Ref<eng::SceneObject>>(*manager, "shopDrone") = &drones;
        Field<eng::Ref<eng::SceneObject>>(*manager, "shopRemote") = &remotes;
    }
    // A declared field by name, as the content sets it.
    template <class T> static T& Field(eng::Component& c, const char* name) {
        // Looks the field up in the component registry, which lets the test set fields it cannot
        // name directly. T must be the exact declared type, because the address comes back untyped
        // and is simply cast.
        auto* info = eng::ComponentRegistry::Get().Of(c)->FindField(name);
        EXPECT_NE(info, nullptr) << name;
        return *static_cast<T*>(info->address(c));
    }
    void Open() {
        // The opener takes the pause hold, with the panel as its holder. CloseShop gives it back,
        // which is why time runs again after closing.
        PauseCounter::Hold(*panel);
        panel->SetActive(true);
    }
    static std::string Label(ItemShop& item) {
        return item.Object()
            .GetTransform()
            .Find("Button/Label")
            ->Object()
            .GetComponent<eng::LocalizedText>()
            ->entry;
    }
    static std::string Sprite(ItemShop& item) {
        return item.Object().GetTransform().Find("Button")->Object().GetComponent<eng::Image>()->sprite;
    }
    static bool Shown(ItemShop& item, const char* child) {
        return item.Object().GetTransform().Find(child)->Object().ActiveSelf();
    }
    // Shows a video and grants it (or not).
    void Watch(ItemShop& item, bool grant = true) {
        // Availability is set before each attempt. EventSelect only starts the video; the count,
        // selection and saving depend on which of the two outcomes is then reported.
        ads.rewardedReady = true;
        item.EventSelect();
        if (grant)
            ads.RewardGranted();
        else
            ads.RewardedClosesEarly();
    }

    eng::SceneObject* panel = nullptr;
    ShopManager* manager = nullptr;
    // In the order given to Build, so items[1] is the second entry whatever its id or type. The
    // pointers do not own the entries and are stale once the panel is destroyed.
    std::vector<ItemShop*> items;
};

TEST_F(ShopTest, TheFirstOpenShowsTheDroneTabWithTheDefaultSelectedAndLockedEntriesAskingForVideos) {
    Build({{TypeShop::Drone, 0, 1, true}, {TypeShop::Drone, 1, 2}, {TypeShop::Remote, 0, 1, true}});
    Open();
    EXPECT_EQ(ShopManager::ins, manager);
    EXPECT_EQ(TimeScale(), 0);
    EXPECT_EQ(Label(*items[0]), "Selected");
    EXPECT_EQ(Sprite(*items[0]), "selected.png");
    EXPECT_TRUE(Shown(*items[0], "TitleSelect"));
    EXPECT_FALSE(Shown(*items[0], "TitleVideo"));
    EXPECT_TRUE(Shown(*items[1], "TitleVideo"));
    EXPECT_EQ(manager->itemShopDrone.Get(), items[0]);
    EXPECT_EQ(manager->itemShopRemote.Get(), nullptr) << "the remote tab has not been shown";
    // The remote selection is filled in only now, as showing the tab wakes its entries and the
    // default one reports itself.
    manager->ShopRemote();
    EXPECT_EQ(manager->itemShopRemote.Get(), items[2]);
    manager->CloseShop();
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(ShopTest, EachVideoCountsSavesAndSelectsAndTheEntryUnlocksAtItsCount) {
    Build({{TypeShop::Drone, 0, 1, true}, {TypeShop::Drone, 3, 3}});
    Open();
    auto& three = *items[1];
    // One video out of three: the entry is already selected and saved as the player's drone,
    // although it stays locked. The key joins type and id, hence "Drone3".
    Watch(three);
    EXPECT_EQ(three.VideosWatched(), 1);
    EXPECT_EQ(eng::PrefsStore::Main().GetInt("Drone3", 0), 1);
    EXPECT_EQ(InfoPlayer::DronePlayer, 3);
    EXPECT_EQ(eng::PrefsStore::Main().GetInt("DronePlayer", -1), 3);
    EXPECT_FALSE(three.isOpen);
    EXPECT_TRUE(Shown(three, "TitleVideo")) << "still locked: the video caption stays";
    EXPECT_EQ(Label(*items[0]), "Select") << "the default no longer holds the selection";
    EXPECT_EQ(analytics.Count("BUY_DRONE"), 1);
    Watch(three, false); // closed early: nothing changes
    EXPECT_EQ(three.VideosWatched(), 1);
    EXPECT_EQ(analytics.Count("BUY_DRONE"), 1);
    // The count went 1, stayed at 1 after the early close, and now goes to 2 and 3. The third
    // reaches the target and opens the entry, with three purchases logged, one for each granted
    // video.
    Watch(three);
    Watch(three);
    EXPECT_TRUE(three.isOpen);
    EXPECT_TRUE(Shown(three, "TitleSelect"));
    EXPECT_EQ(Label(three), "Selected");
    EXPECT_EQ(analytics.Count("BUY_DRONE"), 3);
    // Selecting the default again marks it and returns the other to "Select".
    items[0]->EventSelect();
    EXPECT_EQ(InfoPlayer::DronePlayer, 0);
    EXPECT_EQ(Label(*items[0]), "Selected");
    EXPECT_EQ(Label(three), "Select");
    EXPECT_EQ(Sprite(three), "select.png");
}

TEST_F(ShopTest, ACountAtOrAboveTheTargetUnlocksTheNextTimeTheTabShows) {
    eng::PrefsStore::Main().SetInt("Remote1", 1); // the remote offer's free video
    // The comparison is at or above: 5 against a target of 2 opens the entry, just as 1 against 1
    // does for Remote1. Remote3 has no stored count, so 0 against 3 stays locked.
    eng::PrefsStore::Main().SetInt("Remote2", 5); // above the target after a content change
    Build({{TypeShop::Remote, 0, 1, true},
           {TypeShop::Remote, 1, 1},
           {TypeShop::Remote, 2, 2},
           {TypeShop::Remote, 3, 3}});
    Open();
    manager->ShopRemote();
    EXPECT_TRUE(items[1]->isOpen);
    EXPECT_TRUE(items[2]->isOpen);
    EXPECT_FALSE(items[3]->isOpen);
    // An open entry is selected straight away, without a video, and the choice is still saved.
    items[1]->EventSelect();
    EXPECT_EQ(InfoPlayer::RemotePlayer, 1);
    EXPECT_EQ(eng::PrefsStore::Main().GetInt("RemotePlayer", -1), 1);
    EXPECT_EQ(analytics.Count("BUY_Remote"), 0) << "selecting an unlocked entry is no purchase";
}

TEST_F(ShopTest, MissionEntriesShowTheirMissionUntilTheFlagIsSetAndCannotBeBought) {
    // The last number picks the mission flag: drone 4 waits for RewardMissionFlycam, drone 5 for
    // the other one.
    Build({{TypeShop::Drone, 0, 1, true},
           {TypeShop::Drone, 4, 1, false, 1},
           {TypeShop::Drone, 5, 1, false, 2}});
    Open();
    for (auto* mission : {items[1], items[2]}) {
        EXPECT_FALSE(mission->isOpen);
        EXPECT_TRUE(Shown(*mission, "TitleMission"));
        EXPECT_FALSE(Shown(*mission, "Button"));
    }
    ads.rewardedReady = true;
    // The button is hidden, so the handler is called directly; even with a video ready, a mission
    // entry must not offer one.
    items[1]->EventSelect();
    EXPECT_EQ(ads.rewardedShows, 0);
    InfoPlayer::RewardMissionFlycam = 1;
    // Setting the flag changes nothing on screen by itself. Leaving the drone tab and coming back
    // makes its entries check again.
    manager->ShopRemote();
    manager->ShopDrone();
    EXPECT_TRUE(items[1]->isOpen);
    EXPECT_FALSE(Shown(*items[1], "TitleMission"));
    EXPECT_TRUE(Shown(*items[1], "Button"));
    EXPECT_FALSE(items[2]->isOpen) << "chapter 1 not finished";
    items[1]->EventSelect();
    EXPECT_EQ(InfoPlayer::DronePlayer, 4);
}

TEST_F(ShopTest, NoVideoAvailableChangesNothingAndTheShopStaysOpen) {
    Build({{TypeShop::Drone, 0, 1, true}, {TypeShop::Drone, 1, 1}});
    Open();
    items[1]->EventSelect();
    EXPECT_EQ(ads.rewardedLoads, 2); // a load asked for instead
    // No video was shown, so there is no entry waiting for a reward and this grant must count for
    // nothing.
    ads.RewardGranted();
    EXPECT_EQ(items[1]->VideosWatched(), 0);
    EXPECT_EQ(InfoPlayer::DronePlayer, 0);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(TimeScale(), 0);
}

TEST_F(ShopTest, AShopOfAReloadedChapterStartsClean) {
    Build({{TypeShop::Drone, 0, 1, true}});
    Open();
    world->Destroy(*panel);
    // The frame lets the destruction finish, after which the static instance must be empty. The
    // old entry pointers are then dropped, so that items[0] means the new shop's default.
    Frames(1);
    EXPECT_EQ(ShopManager::ins, nullptr);
    items.clear();
    Build({{TypeShop::Drone, 0, 1, true}, {TypeShop::Drone, 1, 1}});
    Open();
    EXPECT_EQ(manager->itemShopDrone.Get(), items[0]);
}

} // namespace
} // namespace coretest
