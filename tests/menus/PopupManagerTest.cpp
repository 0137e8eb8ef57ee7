// Offer popups: when they show, that they pause the game while shown (nesting with other panels),
// the continue button's break for the interstitial pacing, the speed-boost offer and the remote offer.
#include "menus/GetRemote.h"
#include "tests/player/PlayerFixture.h"

namespace playertest {
namespace {

// The tests drive the popups through members inherited from PlayerFixture: they set the ready
// flags on ads, fire its outcomes by hand, then read its show counts and the flags on game and
// control.
class PopupManagerTest : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        BuildLevel();
    }
    // Reads the popup's own active flag, so an inactive parent does not count as hidden.
    bool Shown(PopupManager& p) const { return p.Object().ActiveSelf(); }
    // The time scale as the next frame runs it.
    float ScaleNextFrame() {
        // One tick must pass first, so a pause taken or released just before counts in the scale
        // that is read.
        world->Tick();
        return TimeScale();
    }
    GetRemote& RemoteOffer() {
        auto& o = world->CreateObject("GetRemote", popups);
        // Hidden before the component goes on, so the offer starts closed and a test opens it with
        // InitPopup.
        o.SetActive(false);
        return o.AddComponent<GetRemote>();
    }
};

struct ShowCase {
    const char* name;
    bool isLoop;
    int asks; // InitPopup calls, each followed by continue
    // How many of those asks put the popup up: three asks give 1 without isLoop and 3 with it.
    int shows;
};

class PopupShowRuleTest : public PopupManagerTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(PopupShowRuleTest, ShowsAsItsLoopFlagSaysAndPausesEveryTime) {
    const ShowCase& c = GetParam();
    auto& p = Popup("Popup", c.isLoop);
    int shows = 0;
    for (int i = 0; i < c.asks; ++i) {
        p.InitPopup();
        if (Shown(p)) {
            ++shows;
            EXPECT_EQ(ScaleNextFrame(), 0);
            p.EventContinue();
            EXPECT_FALSE(Shown(p));
        }
        // Checked after a refused ask too: a popup that stays closed must not take a pause, as no
        // continue would follow to release it.
        EXPECT_EQ(ScaleNextFrame(), 1);
    }
    EXPECT_EQ(shows, c.shows);
    // isShow stays true after the popup closes: it records that the popup has been shown, not that
    // it is up now.
    EXPECT_EQ(p.isShow, c.shows > 0);
}

INSTANTIATE_TEST_SUITE_P(Rules, PopupShowRuleTest,
                         ::testing::Values(ShowCase{"once", false, 1, 1},
                                           ShowCase{"once_asked_thrice", false, 3, 1},
                                           ShowCase{"repeating_asked_thrice", true, 3, 3}),
                         [](const ::testing::TestParamInfo<ShowCase>& info) { return info.param.name; });

TEST_F(PopupManagerTest, PopupsAreOpenedByChildIndex) {
    auto& first = Popup("First");
    auto& second = Popup("Second");
    // The index follows the order of creation under popups: First is 0, Second is 1.
    PopupManager::InitPopupAt(1);
    EXPECT_FALSE(Shown(first));
    EXPECT_TRUE(Shown(second));
    // Past the last child: an error is logged and nothing opens.
    PopupManager::InitPopupAt(7);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "popup 7"));
    Object("NotAPopup", popups);
    PopupManager::InitPopupAt(2);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "carries no PopupManager"));
}

TEST_F(PopupManagerTest, PausesNestWithOtherPanels) {
    auto& a = Popup("A");
    auto& b = Popup("B");
    a.InitPopup();
    b.InitPopup();
    a.EventContinue();
    // B still holds its pause, so closing A alone leaves time stopped; the scale returns to 1 only
    // with the last release.
    EXPECT_EQ(ScaleNextFrame(), 0);
    b.EventContinue();
    EXPECT_EQ(ScaleNextFrame(), 1);

    // The shop holds its own pause: a popup closing under it does not resume the game.
    auto& shop = Object("Shop", nullptr, false);
    menu->panelShop = &shop;
    // A has already been shown once, so without the loop flag the next InitPopup would be refused.
    a.isLoop = true;
    a.InitPopup();
    menu->OpenShop();
    a.EventContinue();
    EXPECT_EQ(ScaleNextFrame(), 0);
    // The pause is released under the shop object itself, the holder that OpenShop took it for.
    PauseCounter::Release(shop);
    EXPECT_EQ(ScaleNextFrame(), 1);
}

TEST_F(PopupManagerTest, ANonRepeatingPopupShowsOncePerSceneLoad) {
    auto& p = Popup("Popup");
    p.InitPopup();
    p.EventContinue();
    p.InitPopup();
    EXPECT_FALSE(Shown(p));
    // The chapter reloads: its popups come fresh with it.
    world->ActivateScene(world->NewScene("Reloaded"));
    // Both the fixture's popups pointer and a new GameManager must point at the new root, so that
    // the popup made next is child 0 for InitPopupAt.
    popups = &Object("Popups");
    Make<GameManager>("GameManager", [&](GameManager& g) { g.popupManager = popups; });
    auto& again = Popup("Popup");
    PopupManager::InitPopupAt(0);
    EXPECT_TRUE(Shown(again));
}

TEST_F(PopupManagerTest, ContinueGivesTheInterstitialPacingItsBreakOnce) {
    auto& a = Popup("A");
    auto& b = Popup("B");
    ads.interReady = true;
    a.InitPopup();
    a.EventContinue();
    EXPECT_EQ(ads.interShows, 1);
    EXPECT_FALSE(game->isShowInter);
    // Right after: the pacing countdown runs, so no second ad.
    ads.interReady = true;
    // An ad is ready again, so only the running countdown can hold the second one back.
    b.InitPopup();
    b.EventContinue();
    EXPECT_EQ(ads.interShows, 1);
}

TEST_F(PopupManagerTest, ContinueWithNoInterstitialReadyStartsNoCountdown) {
    auto& a = Popup("A");
    a.InitPopup();
    a.EventContinue();
    EXPECT_EQ(ads.interShows, 0);
    // The flag is still set, so the break is not used up by a continue that had no ad to show.
    EXPECT_TRUE(game->isShowInter);
}

TEST_F(PopupManagerTest, TheSpeedBoostClosesThePopupOnlyWhenGranted) {
    auto& p = Popup("X2Speed", true);
    p.InitPopup();
    ads.rewardedReady = false;
    p.EventX2SPeed(); // no video: stays open
    EXPECT_TRUE(Shown(p));
    ads.rewardedReady = true;
    p.EventX2SPeed();
    ads.RewardedClosesEarly(); // no reward: stays open
    EXPECT_TRUE(Shown(p));
    // Still true after the early close: the boost remains on offer and can be asked for again.
    EXPECT_TRUE(control->isCanSpeedUp);
    ads.rewardedReady = true;
    p.EventX2SPeed();
    ads.RewardGranted();
    EXPECT_FALSE(Shown(p));
    EXPECT_FALSE(control->isCanSpeedUp);
    // The granted reward must release the popup's pause as well as hide it.
    EXPECT_EQ(ScaleNextFrame(), 1);

    // Already sped up: no video, and the popup stays.
    p.InitPopup();
    ads.rewardedReady = true;
    p.EventX2SPeed();
    // Two shows in all, the one closed early and the one granted; the presses with no video ready
    // and with the boost already taken add none.
    EXPECT_EQ(ads.rewardedShows, 2);
    EXPECT_TRUE(Shown(p));
}

TEST_F(PopupManagerTest, TheRemoteOfferCountsOneVideoForTheFirstDroneAndRemoteWithNone) {
    auto& offer = RemoteOffer();
    offer.isLoop = true;
    // Ten counts in a row, Drone 1 to 5 and then Remote 1 to 5, with 0 for a key not yet saved.
    auto keys = [] {
        std::vector<int> v;
        for (const char* kind : {"Drone", "Remote"})
            for (int i = 1; i <= 5; ++i)
                v.push_back(eng::PrefsStore::Main().GetInt(InfoPlayer::ShopVideoKey(kind, i), 0));
        return v;
    };
    offer.InitPopup();
    ads.rewardedReady = true;
    offer.EventGetVideo();
    ads.RewardGranted();
    EXPECT_EQ(keys(), (std::vector<int>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_FALSE(Shown(offer));
    EXPECT_FALSE(eng::PrefsStore::Main().HasKey("Drone2"));

    offer.InitPopup();
    ads.rewardedReady = true;
    offer.EventGetVideo();
    ads.RewardGranted();
    EXPECT_EQ(keys(), (std::vector<int>{1, 1, 0, 0, 0, 1, 1, 0, 0, 0}));

    // Drones already all counted: only the remote moves on.
    for (int i = 1; i <= 5; ++i)
        eng::PrefsStore::Main().SetInt(InfoPlayer::ShopVideoKey("Drone", i), 2);
    offer.InitPopup();
    ads.rewardedReady = true;
    offer.EventGetVideo();
    ads.RewardGranted();
    // With every drone at 2 there is no zero left to fill, so the drones stay as they are, while
    // the third remote, the first still at 0, goes to 1.
    EXPECT_EQ(keys(), (std::vector<int>{2, 2, 2, 2, 2, 1, 1, 1, 0, 0}));
}

TEST_F(PopupManagerTest, TheRemoteOfferWithoutARewardChangesNothing) {
    auto& offer = RemoteOffer();
    offer.InitPopup();
    ads.rewardedReady = false;
    // With no video ready the offer stays open, so the second press needs no new InitPopup.
    offer.EventGetVideo();
    ads.rewardedReady = true;
    offer.EventGetVideo();
    ads.RewardedClosesEarly();
    EXPECT_TRUE(Shown(offer));
    EXPECT_FALSE(eng::PrefsStore::Main().HasKey("Drone1"));
    EXPECT_FALSE(eng::PrefsStore::Main().HasKey("Remote1"));
}

} // namespace
} // namespace playertest
