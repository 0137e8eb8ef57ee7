// The ads, the consent form and the shop end to end: the built game plays runner scripts from a fresh
// data folder, and the dumps, the stand-ins' records and the store say what a player met.
#include "tests/app/GameRunFixture.h"

namespace gamerun {
namespace {

// The readers below open the record files in the run's data folder again on each call, so they
// cover whatever has been written there since the folder or the file was last cleared.
class AdsRunTest : public GameRunFixture {
  protected:
    AdsRunTest() : GameRunFixture("monetisation/scripts") {}

    // A file that does not exist gives an empty list, because the first getline fails. A line that
    // is not valid JSON throws and fails the test.
    std::vector<Json> Records(const std::string& file) const {
        std::vector<Json> out;
        std::ifstream in(data / file);
        for (std::string line; std::getline(in, line);)
            out.push_back(Json::parse(line));
        return out;
    }
    std::vector<bool> ConsentFlags() const {
        std::vector<bool> out;
        for (auto& r : Records("ads.jsonl"))
            if (r["event"] == "consent") out.push_back(r["consent"]);
        return out;
    }
    // The format is read with an empty default, so records that carry no format are passed over
    // instead of throwing. Each match adds 1, as the condition is summed as a number.
    int AdCount(const std::string& format, const std::string& event) const {
        int n = 0;
        for (auto& r : Records("ads.jsonl"))
            n += r.value("format", "") == format && r["event"] == event;
        return n;
    }
    static bool AdShown(const Json& dump) { return Panel(dump, "AdScreen/Panel"); }
    static double TimeScale(const Json& dump) { return dump["timeScale"].get<double>(); }
};

TEST_F(AdsRunTest, FirstBootWithAnAppOpenAdAndWithout) {
    Outcome run = Play("first_boot.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    // The exact count is asserted before any dump is indexed: before the ad, during it and after
    // it.
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_FALSE(AdShown(run.dumps[0]));
    EXPECT_TRUE(AdShown(run.dumps[1]));
    EXPECT_NE(run.dumps[1]["scene"], "MenuGame") << "the bar is not full yet";
    EXPECT_FALSE(AdShown(run.dumps[2]));
    EXPECT_EQ(run.dumps[2]["scene"], "MenuGame");
    EXPECT_TRUE(Panel(run.dumps[2], "AdScreen/Banner")) << "the banner is back after the ad";
    EXPECT_EQ(AdCount("appopen", "show"), 1);

    // Without a fresh folder the first run's data would carry over; the count of 0 below has to
    // describe the second run alone.
    FreshData();
    // The same script with one setting changed, so the missing ad is the only difference, and the
    // menu must still be reached.
    Outcome none = Play("first_boot.txt", "--ads appopen.fill=0");
    ASSERT_EQ(none.status, 0) << none.errors;
    EXPECT_FALSE(AdShown(none.dumps[1]));
    EXPECT_EQ(none.dumps[2]["scene"], "MenuGame");
    EXPECT_EQ(AdCount("appopen", "show"), 0);
}

TEST_F(AdsRunTest, EveryReturnToTheForegroundShowsAnAppOpenAdAndKeepsAnOpenPanelsPause) {
    Outcome run = Play("foreground.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    // Three pairs, one for each return: 0 and 1 in play, 2 and 3 with a popup, 4 and 5 with the
    // pause panel. The even dump has the ad showing and the odd one follows its close.
    ASSERT_EQ(run.dumps.size(), 6u);
    // During play: the ad over the game, play goes on, then gone.
    EXPECT_TRUE(AdShown(run.dumps[0]));
    EXPECT_EQ(TimeScale(run.dumps[0]), 1);
    EXPECT_FALSE(AdShown(run.dumps[1]));
    // During a popup and during the pause panel: the game stays paused under the ad and after it.
    for (int i : {2, 4}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(AdShown(run.dumps[i]));
        EXPECT_EQ(TimeScale(run.dumps[i]), 0);
        EXPECT_FALSE(AdShown(run.dumps[i + 1]));
        // The ad's close must not set the time scale back to 1 while a panel still holds the game
        // paused.
        EXPECT_EQ(TimeScale(run.dumps[i + 1]), 0);
    }
    EXPECT_TRUE(Panel(run.dumps[5], "HUD/Settings/PanelPause") || Panel(run.dumps[5], "HUD/Settings"));
    EXPECT_EQ(AdCount("appopen", "show"), 4); // the boot's and three returns
}

TEST_F(AdsRunTest, TheConsentFormIsAnsweredBothWaysAndRememberedAtTheNextLaunch) {
    const std::string form = "--ads device.platform=android,consent.form=required,consent.delay=5";
    struct Case {
        const char* script;
        bool consent;
    };
    for (auto c : {Case{"consent_agree.txt", true}, Case{"consent_decline.txt", false}}) {
        SCOPED_TRACE(c.script);
        // The answer is remembered in the data folder, so without this the second case would never
        // be shown the form.
        FreshData();
        Outcome run = Play(c.script, form);
        ASSERT_EQ(run.status, 0) << run.errors;
        ASSERT_EQ(run.dumps.size(), 2u);
        EXPECT_TRUE(Panel(run.dumps[0], "ConsentForm/Panel"));
        EXPECT_EQ(TimeScale(run.dumps[0]), 0);
        EXPECT_FALSE(Panel(run.dumps[1], "ConsentForm/Panel"));
        EXPECT_EQ(TimeScale(run.dumps[1]), 1);
        // The first record is false, from before the answer, and the second is the answer.
        // Declining therefore gives {false, false}, and a missing second record fails too.
        EXPECT_EQ(ConsentFlags(), (std::vector<bool>{false, c.consent}));
        EXPECT_EQ(AdCount("interstitial", "load"), 1) << "asked for once consent was known";

        // Just the ad records go; the stored answer stays. The relaunch runs with the form still
        // set as required, so its absence shows that the answer was remembered, and the flags read
        // below belong to this launch.
        fs::remove(data / "ads.jsonl");
        Outcome again = Play("relaunch.txt", form);
        ASSERT_EQ(again.status, 0) << again.errors;
        ASSERT_EQ(again.dumps.size(), 2u);
        EXPECT_FALSE(Panel(again.dumps[0], "ConsentForm/Panel"));
        EXPECT_FALSE(Panel(again.dumps[1], "ConsentForm/Panel"));
        EXPECT_EQ(TimeScale(again.dumps[1]), 1);
        // The last value is compared, which leaves open how many consent records a relaunch
        // writes.
        EXPECT_EQ(ConsentFlags().back(), c.consent);
    }
}

TEST_F(AdsRunTest, ARemoteCooldownOfThirtyAppliesToTheNextCooldownAndBadValuesAreRefused) {
    struct Case {
        const char* value;
        double cooldown;
    };
    // 30 is accepted as it stands. Zero, a negative number and a huge one are refused, and the
    // cooldown stays at 10.
    for (auto c : {Case{"30", 30}, Case{"0", 10}, Case{"-30", 10}, Case{"1000000000000", 10}}) {
        SCOPED_TRACE(c.value);
        FreshData();
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before the game starts and reads it.
        std::ofstream(data / "remote_config.json") << "{\"Time_Show_Ads\": " << c.value << "}";
        Outcome run = Play("remote_cooldown.txt");
        ASSERT_EQ(run.status, 0) << run.errors;
        ASSERT_EQ(run.dumps.size(), 2u);
        // The first dump shows the value the ads manager took, the second the chapter's countdown
        // that uses it. The countdown is allowed 0.1 either way, so 30 passes from 29.9 to 30.1.
        EXPECT_EQ(First(run.dumps[0], "ManagerAds")["timeShowAds"].get<double>(), c.cooldown);
        auto& chapter = First(run.dumps[1], "GameManager");
        EXPECT_FALSE(chapter["isShowInter"].get<bool>());
        EXPECT_NEAR(chapter["timeCountDown"].get<double>(), c.cooldown, 0.1);
    }
}

TEST_F(AdsRunTest, AShopEntryUnlockedByAVideoAndOneByTheMissionRewardWithTheChosenDroneInPlay) {
    // The topmost video entry of the drone tab needs three videos; two were watched before.
    Store({{"indexChapterPlayer", 1}, {"indexMissionPlayer", 0}, {"Drone3", 2}});
    Outcome run = Play("shop.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 4u);
    // An unknown path gives a null value, and reading isOpen from that as a bool throws. A renamed
    // entry therefore fails the test instead of passing for a closed one.
    auto entry = [](const Json& dump, const std::string& path) {
        for (auto& e : dump["components"]["ItemShop"])
            if (e["object"] == path) return e;
        return Json();
    };
    EXPECT_FALSE(entry(run.dumps[0], "HUD/Shop/Drones/Drone3")["isOpen"].get<bool>());
    EXPECT_TRUE(entry(run.dumps[1], "HUD/Shop/Drones/Drone3")["isOpen"].get<bool>());
    // The two videos stored above plus the one watched in this run make the three the entry needs.
    EXPECT_EQ(entry(run.dumps[1], "HUD/Shop/Drones/Drone3")["allVideoNow"], 3);
    EXPECT_EQ(TimeScale(run.dumps[2]), 0);
    EXPECT_TRUE(Panel(run.dumps[2], "HUD/Shop"));
    EXPECT_EQ(run.dumps[3]["profile"]["DronePlayer"], 3);
    // The choice has to arrive in three places: the profile, the model flown in play and the
    // store.
    EXPECT_EQ(First(run.dumps[3], "ControlFlycam")["aniFlyCam"], "Drone/Models/Drone3");
    EXPECT_EQ(TimeScale(run.dumps[3]), 1);
    EXPECT_EQ(Stored("DronePlayer"), 3);
    EXPECT_EQ(Count("BUY_DRONE"), 1);

    // The drone mission done: its reward entry is open, and it is the topmost drone button now.
    FreshData();
    // The mission index is 1 here against 0 in the first part, and that alone opens Drone4; Drone5
    // has to stay closed.
    Store({{"indexChapterPlayer", 1}, {"indexMissionPlayer", 1}});
    Outcome mission = Play("shop_reward.txt");
    ASSERT_EQ(mission.status, 0) << mission.errors;
    EXPECT_TRUE(entry(mission.dumps[0], "HUD/Shop/Drones/Drone4")["isOpen"].get<bool>());
    EXPECT_FALSE(entry(mission.dumps[0], "HUD/Shop/Drones/Drone5")["isOpen"].get<bool>());
    EXPECT_EQ(mission.dumps[3]["profile"]["DronePlayer"], 4);
    EXPECT_EQ(First(mission.dumps[3], "ControlFlycam")["aniFlyCam"], "Drone/Models/Drone4");
    EXPECT_EQ(Count("BUY_DRONE"), 0) << "no video for an unlocked entry";
}

TEST_F(AdsRunTest, SetServicesChangesAnySectionAndRefusesABareKey) {
    Outcome run = Play("set_services.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_FALSE(AdShown(run.dumps[0]));
    EXPECT_FALSE(AdShown(run.dumps[1]));
    // "fill=0" names no section, unlike "appopen.fill=0". The run has to end with status 2 and a
    // message giving the script, its line and the rejected text.
    Outcome bad = Play("bad_set_services.txt");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.errors.find("bad_set_services.txt:2: set-services: fill=0: expected SECTION.KEY=VALUE"),
              std::string::npos)
        << bad.errors;
}

} // namespace
} // namespace gamerun
