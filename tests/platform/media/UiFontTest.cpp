// The bundled font: it loads from content, covers the game's languages, measures and wraps text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/content/AssetCache.h"
#include "platform/media/Font.h"
#include "platform/media/Text.h"

using namespace eng;

namespace {
// Checks the font from loading to line breaking: the fixture gets the default font through the
// asset cache, and the tests ask it for missing characters, metrics and wrapped lines. The
// wrapping tests measure the lines again with LineWidth, so the two must agree on what fits.
// Broken files and malformed UTF-8 are tested without the fixture, through the static functions of
// Font.
struct UiFontTest : ::testing::Test {
    AssetCache assets{std::string(FACILITY_SOURCE_DIR) + "/content"};
    std::shared_ptr<Font> font;
    void SetUp() override {
        std::string error;
        font = assets.Get<Font>(kDefaultFont, error);
        // A fatal failure in SetUp skips the test body, so no test goes on to use a null font.
        ASSERT_TRUE(font) << error;
    }
};
} // namespace

TEST_F(UiFontTest, CoversEnglishAndVietnamese) {
    EXPECT_EQ(font->Missing("Look, there seems to be something ahead!"), U"");
    // Precomposed letters with stacked diacritics, and the d with stroke.
    EXPECT_EQ(font->Missing("Hình như có gì đó ở phía trước! Ắ ẵ Ệ ữ ợ Đ"), U"");
    EXPECT_EQ(font->Missing("a\u4E00b"), U"\u4E00") << "a character it lacks is reported";
}

TEST_F(UiFontTest, MetricsScaleWithSize) {
    EXPECT_GT(font->Ascent(36), 0);
    // Descent is a positive distance below the baseline, not a negative offset.
    EXPECT_GT(font->Descent(36), 0);
    EXPECT_GT(font->LineHeight(36), font->Ascent(36));
    EXPECT_NEAR(font->LineHeight(72), 2 * font->LineHeight(36), 1e-3);
    EXPECT_NEAR(font->LineWidth("Select", 72), 2 * font->LineWidth("Select", 36), 1e-3);
    EXPECT_GT(font->LineWidth("WWW", 36), font->LineWidth("iii", 36));
    EXPECT_EQ(font->LineWidth("", 36), 0);
}

TEST_F(UiFontTest, WrapKeepsEveryLineWithinTheWidth) {
    const float size = 36;
    std::string text = "Okay! Let's control the drone to go to the door opening button and see what happens.";
    float width = 400;
    auto lines = font->Wrap(text, size, width);
    // With a single line the checks on breaking below would pass without testing anything.
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (auto& l : lines) {
        EXPECT_LE(font->LineWidth(l, size), width) << l;
        EXPECT_FALSE(l.empty());
        joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, text) << "breaks only at spaces, losing no word";
    // Greedy: no line could have taken the next word.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        // When the next line is a single word, find gives npos and substr takes the whole line.
        std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
        EXPECT_GT(font->LineWidth(lines[i] + " " + next, size), width) << lines[i];
    }
}

TEST_F(UiFontTest, WrapEdgeCases) {
    const float size = 36;
    // A width of 0 sets no limit: only the newline breaks, and the words stay whole.
    EXPECT_EQ(font->Wrap("one\ntwo", size, 0), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(font->Wrap("a\n\nb", size, 1000), (std::vector<std::string>{"a", "", "b"}));
    // Empty text still gives one line, an empty one.
    EXPECT_EQ(font->Wrap("", size, 1000), std::vector<std::string>{""});
    EXPECT_EQ(font->Wrap("  spaced   out  ", size, 1000), std::vector<std::string>{"spaced out"});
    // A word wider than the line is cut, each piece within the width, whole characters only.
    std::string word = "Đđđđđđđđđđđđđđđđđđđđ";
    auto pieces = font->Wrap(word, size, 100);
    ASSERT_GT(pieces.size(), 1u);
    std::string joined;
    for (auto& p : pieces) {
        EXPECT_LE(font->LineWidth(p, size), 100);
        // Joined without a space, because the cuts fall inside a word. Each letter here takes two
        // bytes, so a cut between bytes would damage it.
        joined += p;
    }
    EXPECT_EQ(joined, word);
    EXPECT_EQ(font->Wrap("W", size, 1), std::vector<std::string>{"W"}) << "one character a line at worst";
}

TEST(UiFontFileTest, BadFilesAreReportedByName) {
    std::string error;
    EXPECT_FALSE(Font::FromFile("/nonexistent/Missing.ttf", error));
    EXPECT_NE(error.find("/nonexistent/Missing.ttf"), std::string::npos) << error;
    auto path = std::filesystem::temp_directory_path() / "facility_ui_not_a_font.ttf";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // FromFile opens the path.
    std::ofstream(path) << "this is not a font, only some text long enough";
    // Cleared so that the message of the previous failure cannot satisfy the checks that follow.
    error.clear();
    EXPECT_FALSE(Font::FromFile(path.string(), error));
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    std::filesystem::remove(path);
    error.clear();
    EXPECT_FALSE(Font::FromBytes({0, 1, 0}, "tiny", error));
    EXPECT_NE(error.find("tiny"), std::string::npos);
}

TEST(UiFontUtf8Test, MalformedBytesBecomeReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::u32string expected;
    };
    const Case cases[] = {
        {"Đi", U"Đi"},
        {"\xC4", U"\uFFFD"},                     // cut short
        {"\xC0\x80", U"\uFFFD\uFFFD"},           // overlong NUL
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"}, // a surrogate
        {"a\x80z", U"a\uFFFDz"},                 // a stray continuation byte
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
    };
    // Each rejected byte gives its own U+FFFD, so ED A0 80 gives three, and decoding resumes at
    // the next byte: the z after a stray 80 survives.
    for (const Case& c : cases)
        EXPECT_EQ(Font::DecodeUtf8(c.bytes), c.expected) << c.bytes;
    EXPECT_EQ(Font::EncodeUtf8(U"Hình như có gì đó"), "Hình như có gì đó");
}
