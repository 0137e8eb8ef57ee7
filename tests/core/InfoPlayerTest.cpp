// The profile: what it reads from the store at creation, the reward flags it derives, the saved
// locale, and the shared instance.
#include <cmath>
#include <limits>

#include "tests/core/CoreFixture.h"

namespace coretest {
namespace {

using eng::PrefsStore;

// Tests the player profile against the preference store. Each test but the one on key names
// creates a profile with MakeProfile, usually after writing stored values, because the profile
// reads the store when it is created; the results are then read from static fields, the store, the
// log or the selected locale. The static fields outlive a profile, so tests that raise flags or
// loop over cases reset what would leak from one to the next. Bad stored values are replaced or
// ignored in use, while the store keeps what it held.
class InfoPlayerTest : public CoreFixture {};

TEST_F(InfoPlayerTest, ReadsEveryKeyWithItsDefaultAndDerivesTheRewardFlags) {
    struct Case {
        const char* name;
        std::function<void(PrefsStore&)> store;
        int chapter, mission, flycam, pig;
        float sensitivity;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"fresh install", [](PrefsStore&) {}, 1, 0, 0, 0, 0.5f},
        {"ch1 m1",
         [](PrefsStore& s) { s.SetInt("indexChapterPlayer", 1), s.SetInt("indexMissionPlayer", 1); }, 1, 1, 1,
         0, 0.5f},
        {"ch2 m0", [](PrefsStore& s) { s.SetInt("indexChapterPlayer", 2); }, 2, 0, 1, 1, 0.5f},
        {"ch2 m2",
         [](PrefsStore& s) { s.SetInt("indexChapterPlayer", 2), s.SetInt("indexMissionPlayer", 2); }, 2, 2, 1,
         1, 0.5f},
        {"sensitivity 0 stays 0", [](PrefsStore& s) { s.SetFloat("SettingSensitivity", 0.0f); }, 1, 0, 0, 0,
         0.0f},
        {"sensitivity 0.8", [](PrefsStore& s) { s.SetFloat("SettingSensitivity", 0.8f); }, 1, 0, 0, 0, 0.8f},
        {"sensitivity NaN reads 0.5", [nan](PrefsStore& s) { s.SetFloat("SettingSensitivity", nan); }, 1, 0,
         0, 0, 0.5f},
        {"sensitivity inf reads 0.5",
         [](PrefsStore& s) { s.SetFloat("SettingSensitivity", std::numeric_limits<float>::infinity()); }, 1,
         0, 0, 0, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrefsStore::Main().DeleteAll();
        // Loading a profile can raise these static flags but does not lower them. Without the
        // reset, the flags left at 1 by the chapter 2 cases would still be 1 in the sensitivity
        // cases, which expect 0.
        InfoPlayer::RewardMissionFlycam = 0;
        InfoPlayer::RewardMissionPig = 0;
        c.store(PrefsStore::Main());
        auto& profile = MakeProfile();
        // A case may store just one of the two keys: "ch2 m0" writes chapter 2 and no mission, so
        // the mission read here is the default 0.
        EXPECT_EQ(InfoPlayer::indexChapterPlayer, c.chapter);
        EXPECT_EQ(InfoPlayer::indexMissionPlayer, c.mission);
        EXPECT_EQ(InfoPlayer::RewardMissionFlycam, c.flycam);
        EXPECT_EQ(InfoPlayer::RewardMissionPig, c.pig);
        EXPECT_FLOAT_EQ(InfoPlayer::SettingSensitivity, c.sensitivity);
        EXPECT_EQ(InfoPlayer::SettingSound, 0);
        EXPECT_EQ(InfoPlayer::SettingMusic, 0);
        EXPECT_EQ(InfoPlayer::DronePlayer, 0);
        EXPECT_EQ(InfoPlayer::RemotePlayer, 0);
        EXPECT_EQ(InfoPlayer::IdLanguage, 0);
        // The destruction is complete after a frame, which frees the shared instance. Skipping
        // this would make the next case build a second profile beside the first.
        world->Destroy(profile.Object());
        Frames(1);
    }
}

TEST_F(InfoPlayerTest, ABadStoredSensitivityIsReportedAndLeftInTheStore) {
    PrefsStore::Main().SetFloat("SettingSensitivity", std::numeric_limits<float>::quiet_NaN());
    MakeProfile();
    EXPECT_FLOAT_EQ(InfoPlayer::SettingSensitivity, 0.5f);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "SettingSensitivity"));
    // The default passed here is 0.5, so a NaN can come from nowhere but the store. It shows that
    // the key was neither removed nor overwritten with the fallback value.
    EXPECT_TRUE(std::isnan(PrefsStore::Main().GetFloat("SettingSensitivity", 0.5f)));
}

TEST_F(InfoPlayerTest, RaisedRewardFlagsAreNeverLowered) {
    InfoPlayer::RewardMissionFlycam = 1;
    InfoPlayer::RewardMissionPig = 1;
    MakeProfile(); // fresh store: chapter 1, mission 0
    EXPECT_EQ(InfoPlayer::RewardMissionFlycam, 1);
    EXPECT_EQ(InfoPlayer::RewardMissionPig, 1);
    // Lower the flags by hand, since no profile load does it and they outlive this test's objects.
    InfoPlayer::RewardMissionFlycam = 0;
    InfoPlayer::RewardMissionPig = 0;
}

TEST_F(InfoPlayerTest, TheFirstProfileIsSharedAndKeptALaterOneOnlyReloadsTheStore) {
    PrefsStore::Main().SetInt("SettingMusic", 1);
    auto& first = MakeProfile();
    EXPECT_EQ(InfoPlayer::ins, &first);
    EXPECT_EQ(first.Object().GetScene(), &world->KeptScene());

    // The store now says 0 and the static field 1, so reading 0 afterwards shows that the second
    // profile reloaded the store although the first stayed the shared instance.
    PrefsStore::Main().SetInt("SettingMusic", 0);
    InfoPlayer::SettingMusic = 1;
    auto& second = MakeProfile();
    EXPECT_EQ(InfoPlayer::ins, &first);
    EXPECT_NE(second.Object().GetScene(), &world->KeptScene());
    EXPECT_EQ(InfoPlayer::SettingMusic, 0);

    world->Destroy(first.Object());
    Frames(1);
    EXPECT_EQ(InfoPlayer::ins, nullptr);
}

TEST_F(InfoPlayerTest, TheSavedLanguageIsSelectedOnceLocalisationIsReady) {
    PrefsStore::Main().SetInt("IdLanguage", 1);
    MakeProfile();
    // The profile exists before localisation does, so its saved locale has to wait. After one
    // frame the tables are not ready yet; within four more, locale 1 must be selected.
    eng::Localization::Get().Initialize(std::string(FACILITY_SOURCE_DIR) + "/content/locales");
    Frames(1);
    EXPECT_FALSE(eng::Localization::Get().IsReady());
    Frames(4);
    EXPECT_EQ(eng::Localization::Get().SelectedIndex(), 1);
}

TEST_F(InfoPlayerTest, ASavedLanguageOutsideTheListSelectsNothingAndSavesNothing) {
    // The valid locales are 0 and 1, so 2 is the first index past the end and -1 the first one
    // below the start.
    for (int stored : {2, -1, 99}) {
        SCOPED_TRACE(stored);
        // Forget the messages of the previous pass, or its error would satisfy the log check of
        // this one.
        eng::Log::ClearRecent();
        PrefsStore::Main().SetInt("IdLanguage", stored);
        auto& profile = MakeProfile();
        StartLocalisation();
        Frames(2);
        EXPECT_EQ(eng::Localization::Get().SelectedIndex(), 0);
        // The stored number stays as it was even though locale 0 is in use, so the fallback is not
        // saved over it.
        EXPECT_EQ(PrefsStore::Main().GetInt("IdLanguage", 0), stored);
        EXPECT_TRUE(Logged(eng::LogLevel::Error, "IdLanguage"));
        world->Destroy(profile.Object());
        Frames(1);
        eng::Localization::Get().Reset();
    }
}

TEST_F(InfoPlayerTest, KeysOfTutorialsAndShopEntries) {
    // The parts are joined in argument order with no separator: 2 and 3 give "TutAction23",
    // "Drone" and 1 give "Drone1".
    EXPECT_EQ(InfoPlayer::TutActionKey(2, 3), "TutAction23");
    EXPECT_EQ(InfoPlayer::TutActionKey(1, 3), "TutAction13");
    EXPECT_EQ(InfoPlayer::ShopVideoKey("Drone", 1), "Drone1");
    EXPECT_EQ(InfoPlayer::ShopVideoKey("Remote", 3), "Remote3");
}

TEST_F(InfoPlayerTest, AStoredChapterOutsideTheGameIsClampedWhereUsedNotRewritten) {
    struct Case {
        int stored, used;
    };
    // Both ends of the range 1..2 are covered: 0 and -4 are raised to 1, 7 is lowered to 2, and 1
    // and 2 pass through.
    for (Case c : {Case{0, 1}, Case{-4, 1}, Case{1, 1}, Case{2, 2}, Case{7, 2}}) {
        SCOPED_TRACE(c.stored);
        eng::Log::ClearRecent();
        PrefsStore::Main().SetInt("indexChapterPlayer", c.stored);
        auto& profile = MakeProfile();
        EXPECT_EQ(profile.CheckedChapter(InfoPlayer::indexChapterPlayer, "test"), c.used);
        // The error must appear exactly when the number was changed: stored 7 is used as 2 and
        // logs, stored 2 is used as 2 and stays silent.
        EXPECT_EQ(Logged(eng::LogLevel::Error, "outside 1..2"), c.stored != c.used);
        EXPECT_EQ(PrefsStore::Main().GetInt("indexChapterPlayer", 1), c.stored);
        world->Destroy(profile.Object());
        Frames(1);
    }
}

} // namespace
} // namespace coretest
