// Localization: asynchronous start, locale selection, string lookup, bindings that follow the
// locale, and the shipped tables.
#include "platform/media/Localization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/media/LocalizationSystem.h"
#include "platform/media/LocalizedText.h"
#include "platform/media/Text.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace eng {
namespace {
namespace fs = std::filesystem;

// Waits for the localisation the way the profile's locale sequence does, then selects a locale.
struct LocaleWaiter : Component {
    // An index into the available locales. In the fixture below, 1 is Vietnamese.
    int selectWhenReady = 1;
    bool resumed = false;
    // Suspends until the tables are in, then changes the locale from inside the sequence.
    Sequence Wait() {
        co_await Localization::Get().WhenReady();
        resumed = true;
        Localization::Get().SelectLocale(selectWhenReady);
    }
};

class LocalizationTest : public ::testing::Test {
  protected:
    // The process id and the test name keep runs in parallel from sharing a folder. The name can
    // be read here because the fixture is constructed while its test is already current.
    fs::path dir =
        fs::temp_directory_path() / ("facility_loc_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    World world;
    LocalizationSystem system{world};
    // One object shared by the whole process, so its state outlives the fixture unless TearDown
    // resets it.
    Localization& loc = Localization::Get();

    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearRecent();
        // The order in this list sets the indexes that the tests use: 0 is English and the
        // default, 1 is Vietnamese.
        Write("locales.json", R"([{"code": "en", "name": "English"}, {"code": "vi", "name": "Tiếng Việt"}])");
        Write("en/hint.json", R"({"Miss_2": "Sort the disks", "Miss_3": "Carry the boxes"})");
        Write("vi/hint.json", R"({"Miss_2": "Xếp đĩa", "Miss_3": "Mang thùng gỗ"})");
    }
    void TearDown() override {
        loc.Reset();
        fs::remove_all(dir);
    }
    // Replaces a file that already exists. The unnamed stream is closed at the end of its
    // statement, so the text is on disk before the next line of a test runs.
    void Write(const std::string& name, const std::string& text) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << text;
    }
    // Loading needs two ticks to finish. Calling this again makes the localisation read the folder
    // anew, which the tests with broken files use. A failed assertion here ends just this helper,
    // not the test that called it.
    void Start() {
        loc.Initialize(dir.string());
        world.Tick();
        world.Tick();
        ASSERT_TRUE(loc.IsReady());
    }
};

TEST_F(LocalizationTest, InitialisationFinishesLaterAndWakesWaitingSequences) {
    auto& waiter = world.CreateObject("Profile").AddComponent<LocaleWaiter>();
    loc.Initialize(dir.string());
    EXPECT_FALSE(loc.IsReady());
    EXPECT_EQ(loc.SelectedIndex(), -1);
    EXPECT_TRUE(loc.AvailableLocales().empty());
    EXPECT_EQ(loc.Get("hint", "Miss_2"), "Miss_2") << "before ready an entry reads as its key";
    waiter.StartSequence(waiter.Wait());
    // The steps take one tick each: after the first nothing is ready, after the second the tables
    // are in with the default locale, and after the third the waiter has run. Index 0 below also
    // shows that the waiter had not yet chosen its locale.
    world.Tick();
    EXPECT_FALSE(loc.IsReady()) << "not within the frame it was started";
    EXPECT_FALSE(waiter.resumed);
    world.Tick();
    EXPECT_TRUE(loc.IsReady());
    EXPECT_EQ(loc.SelectedIndex(), 0) << "the first locale is the default";
    ASSERT_EQ(loc.AvailableLocales().size(), 2u);
    EXPECT_EQ(loc.AvailableLocales()[1].name, "Tiếng Việt");
    world.Tick();
    EXPECT_TRUE(waiter.resumed);
    EXPECT_EQ(loc.SelectedLocale()->code, "vi");
    EXPECT_EQ(loc.Get("hint", "Miss_2"), "Xếp đĩa");
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0);
}

TEST_F(LocalizationTest, AnInvalidLocaleIndexSelectsNothing) {
    loc.Initialize(dir.string());
    EXPECT_FALSE(loc.SelectLocale(1)) << "nothing to select before ready";
    world.Tick();
    world.Tick();
    ASSERT_TRUE(loc.SelectLocale(1));
    // One below the range, one just past the end of the two locales, and one far out. The log is
    // cleared for each index so that its message is counted alone, and the earlier choice must
    // remain.
    for (int index : {-1, 2, 99}) {
        SCOPED_TRACE(index);
        Log::ClearRecent();
        EXPECT_FALSE(loc.SelectLocale(index));
        EXPECT_EQ(loc.SelectedIndex(), 1);
        EXPECT_EQ(Log::Count(LogLevel::Error, "no locale " + std::to_string(index)), 1);
    }
}

TEST_F(LocalizationTest, BindingsFollowTheLocaleAndTheirEntry) {
    auto& hint = world.CreateObject("Hint");
    auto& label = hint.AddComponent<Text>();
    label.text = "(hint)";
    auto& binding = hint.AddComponent<LocalizedText>();
    binding.SetEntry("hint", "Miss_2");
    // A second binding on a hidden panel, driving a label elsewhere, and one bound in code.
    auto& panel = world.CreateObject("Panel");
    auto& caption = world.CreateObject("Caption").AddComponent<Text>();
    auto& hidden = panel.AddComponent<LocalizedText>();
    // Filled in field by field, without SetEntry, and given a target, so the text goes to the
    // caption's object instead of its own.
    hidden.table = "hint";
    hidden.entry = "Miss_3";
    hidden.target = &caption.Object();
    std::string fromCode;
    auto& coded = world.CreateObject("Coded").AddComponent<LocalizedText>();
    coded.onText = [&](const std::string& s) { fromCode = s; };
    coded.SetEntry("hint", "Miss_3");
    world.Tick();
    // The panel has been active for one tick before it is hidden, so this covers a binding that
    // was running and then went inactive.
    panel.SetActive(false);

    EXPECT_EQ(label.text, "(hint)") << "a label keeps its text until the tables are in";
    Start();
    EXPECT_EQ(label.text, "Sort the disks");
    EXPECT_EQ(caption.text, "Carry the boxes");
    EXPECT_EQ(fromCode, "Carry the boxes");

    // SelectLocale updates the bound labels before it returns; no tick is needed between the
    // change and the checks.
    loc.SelectLocale(1);
    EXPECT_EQ(label.text, "Xếp đĩa");
    EXPECT_EQ(caption.text, "Mang thùng gỗ") << "hidden bindings follow too";
    EXPECT_EQ(fromCode, "Mang thùng gỗ");

    // With the tables in, SetEntry also refreshes the label at once, in the current language. The
    // next locale change must then follow the new entry and not the first one.
    binding.SetEntry("hint", "Miss_3");
    EXPECT_EQ(label.text, "Mang thùng gỗ");
    loc.SelectLocale(0);
    EXPECT_EQ(label.text, "Carry the boxes");

    // The label and the binding belong to this object, so neither is used after this point. The
    // caption's binding is the one still expected to follow.
    world.Destroy(hint);
    world.Tick();
    loc.SelectLocale(1); // a destroyed binding is gone from the listeners
    EXPECT_EQ(caption.text, "Mang thùng gỗ");
}

TEST_F(LocalizationTest, AMissingEntryShowsItsKeyAndIsLoggedOncePerLocale) {
    // Takes Miss_3 out of the Vietnamese table before anything is loaded, so the entry exists in
    // English alone.
    Write("vi/hint.json", R"({"Miss_2": "Xếp đĩa"})");
    Start();
    EXPECT_EQ(loc.Get("hint", "Miss_3"), "Carry the boxes");
    EXPECT_EQ(loc.Get("hint", "Miss_9"), "Miss_9");
    // Asked for a second time on purpose: both lookups return the key, but they share one warning.
    EXPECT_EQ(loc.Get("hint", "Miss_9"), "Miss_9");
    EXPECT_EQ(Log::Count(LogLevel::Warning, "no entry \"Miss_9\" in table \"hint\" for locale en"), 1);
    loc.SelectLocale(1);
    EXPECT_EQ(loc.Get("hint", "Miss_3"), "Miss_3") << "no fallback to another language";
    EXPECT_EQ(loc.Get("hint", "Miss_9"), "Miss_9");
    // One warning from English and one from Vietnamese. What has been reported is tracked per
    // locale, so a change of language lets the same key warn again.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "no entry \"Miss_9\""), 2);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "no entry \"Miss_3\" in table \"hint\" for locale vi"), 1);
    EXPECT_NE(Log::Count(LogLevel::Warning, (dir / "vi/hint.json").string()), 0)
        << "the message names the file";
}

TEST_F(LocalizationTest, BrokenFilesAreReportedWithTheirName) {
    Write("en/shop.json", R"({"Select": "Select", )");
    Write("en/ui.json", R"({"Play": "Play", "Count": 3})");
    Start();
    // These texts equal their keys, so a lookup reads the same with or without the table. The log
    // count is what shows that the file failed, and that two lookups report it just once.
    EXPECT_EQ(loc.Get("shop", "Select"), "Select");
    EXPECT_EQ(loc.Get("shop", "Selected"), "Selected");
    EXPECT_EQ(Log::Count(LogLevel::Error, "shop.json:1:22: malformed JSON"), 1) << "once per table";
    EXPECT_EQ(loc.Get("ui", "Play"), "Play");
    // The value that is no string is reported by its path inside the file, without counting the
    // whole file as malformed.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "ui.json at /Count: expected a string"), 1);
    EXPECT_EQ(loc.Get("menu", "Play"), "Play");
    EXPECT_EQ(Log::Count(LogLevel::Error, "menu.json: cannot open"), 1);

    // Of three entries one survives: the second repeats a code and the third has none. The numbers
    // in the messages are positions in the list, counted from 0.
    Write("locales.json",
          R"([{"code": "en", "name": "English"}, {"code": "en", "name": "Again"}, {"name": "x"}])");
    Start();
    EXPECT_EQ(loc.AvailableLocales().size(), 1u);
    EXPECT_EQ(Log::Count(LogLevel::Error, "locales.json at /1: locale \"en\" is listed twice"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "locales.json at /2: expected"), 1);

    // Without a locale list the start still completes, since Start asserts that it is ready, but
    // there is nothing to select and each lookup returns its key.
    fs::remove(dir / "locales.json");
    Start();
    EXPECT_TRUE(loc.AvailableLocales().empty());
    EXPECT_EQ(loc.SelectedIndex(), -1);
    EXPECT_EQ(loc.Get("hint", "Miss_2"), "Miss_2");
    EXPECT_EQ(Log::Count(LogLevel::Error, "locales.json: cannot open"), 1);
}

// The shipped content: every locale has every entry the game asks for.
TEST(LocalizationContentTest, ShippedTablesHaveEveryEntryInEveryLocale) {
    Log::SetEcho(false);
    Log::ClearRecent();
    World world;
    Localization& loc = Localization::Get();
    loc.Initialize(std::string(FACILITY_SOURCE_DIR) + "/content/locales");
    // No LocalizationSystem exists in this test, so the two steps that the ticks would otherwise
    // drive are made by hand.
    loc.Update();
    loc.Update();
    ASSERT_TRUE(loc.IsReady());
    ASSERT_EQ(loc.AvailableLocales().size(), 2u);
    EXPECT_EQ(loc.AvailableLocales()[0].code, "en");
    EXPECT_EQ(loc.AvailableLocales()[1].code, "vi");
    const std::pair<const char*, std::vector<const char*>> wanted[] = {
        {"hint", {"Miss_1-1", "Miss_1-2", "Miss_1-3", "Miss_2", "Miss_3", "Miss_4", "Miss_5", "Miss_6"}},
        {"shop", {"Select", "Selected"}},
    };
    for (int i = 0; i < 2; ++i) {
        loc.SelectLocale(i);
        for (auto& [table, keys] : wanted)
            for (const char* key : keys)
                EXPECT_FALSE(loc.Get(table, key).empty()) << table << "/" << key;
    }
    // English labels may equal their keys, so a missing entry shows in the log, not the text.
    EXPECT_EQ(Log::Count(LogLevel::Warning, ""), 0);
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0);
    // There is no fixture here to do it, and the shared object would otherwise carry the shipped
    // tables into the next test.
    loc.Reset();
}

} // namespace
} // namespace eng
