// Laying text out for drawing agrees with the UI model's measures: the same line breaks, alignment
// inside the box, and glyphs for Vietnamese text.
#include <gtest/gtest.h>

#include "platform/content/AssetCache.h"
#include "platform/device/GlyphAtlas.h"
#include "platform/device/TextLayout.h"
#include "platform/media/Font.h"

using namespace eng;

namespace {
// Lays text out into glyph quads and compares their bounds, count and atlas coordinates with what
// the font itself measures. The fixture loads the default font and builds a fresh atlas on it for
// each test; Lay runs LayoutText on that atlas, and Min and Max reduce the quads to their outer
// corners, with y growing downwards. The last test sets TextLayouts, which keeps layouts per
// owner, against a fresh Lay after each change. Atlas coordinates hold only until the atlas grows,
// so its version matters there.
struct Layout : ::testing::Test {
    AssetCache assets{std::string(FACILITY_SOURCE_DIR) + "/content"};
    std::shared_ptr<Font> font;
    std::unique_ptr<GlyphAtlas> atlas;
    void SetUp() override {
        std::string error;
        font = assets.Get<Font>(kDefaultFont, error);
        ASSERT_TRUE(font) << error;
        // Needs the loaded font, so it comes after the assertion, which leaves SetUp if loading
        // failed.
        atlas = std::make_unique<GlyphAtlas>(font);
    }
    std::vector<GlyphQuad> Lay(const std::string& text, TextBox box) {
        std::vector<GlyphQuad> q;
        LayoutText(*atlas, text, box, q);
        return q;
    }
    static vec2 Min(const std::vector<GlyphQuad>& q) {
        // With no quads this huge value comes back unchanged, so callers need text that draws
        // something.
        vec2 m(1e9f);
        for (auto& g : q)
            m = glm::min(m, g.min);
        return m;
    }
    static vec2 Max(const std::vector<GlyphQuad>& q) {
        vec2 m(-1e9f);
        for (auto& g : q)
            m = glm::max(m, g.max);
        return m;
    }
};

TEST_F(Layout, AlignmentPlacesTheBlockInTheBox) {
    TextBox box{{100, 100}, {700, 400}, 40, TextAlign::UpperLeft, true};
    struct Case {
        TextAlign align;
        int column, row; // 0 start, 1 centre, 2 end
    } cases[] = {{TextAlign::UpperLeft, 0, 0},  {TextAlign::MiddleCenter, 1, 1},
                 {TextAlign::LowerRight, 2, 2}, {TextAlign::UpperRight, 2, 0},
                 {TextAlign::LowerLeft, 0, 2},  {TextAlign::MiddleLeft, 0, 1}};
    for (const Case& c : cases) {
        box.alignment = c.align;
        auto q = Lay("Mission", box);
        ASSERT_FALSE(q.empty());
        vec2 lo = Min(q), hi = Max(q);
        float slack = 12; // side bearings and the distance-field margin
        if (c.column == 0) EXPECT_NEAR(lo.x, box.min.x, slack);
        if (c.column == 1) EXPECT_NEAR((lo.x + hi.x) / 2, (box.min.x + box.max.x) / 2, slack);
        if (c.column == 2) EXPECT_NEAR(hi.x, box.max.x, slack);
        // The distance field's spread is given at the atlas's base size; scaled to the drawn size,
        // it is how far a quad may reach past the ink and so past the box.
        float fieldMargin = GlyphAtlas::kSpread * box.size / GlyphAtlas::kBaseSize;
        if (c.row == 0) EXPECT_GE(lo.y, box.min.y - fieldMargin);
        // The two checks for the top row hold the block from both sides: not above the box by more
        // than the field, and not over 20 units below its top. The bottom row mirrors them.
        if (c.row == 0) EXPECT_LT(lo.y, box.min.y + 20);
        if (c.row == 1) EXPECT_NEAR((lo.y + hi.y) / 2, (box.min.y + box.max.y) / 2, slack);
        if (c.row == 2) EXPECT_LE(hi.y, box.max.y + fieldMargin);
        if (c.row == 2) EXPECT_GT(hi.y, box.max.y - 20);
    }
}

TEST_F(Layout, WrapsWhereTheFontWraps) {
    std::string text = "Find the three batteries and bring them to the door";
    TextBox box{{0, 0}, {300, 600}, 32, TextAlign::UpperLeft, true};
    auto q = Lay(text, box);
    // Same size and width as the box, so the font's own line count is the yardstick for the
    // layout.
    size_t lines = font->Wrap(text, 32, 300).size();
    ASSERT_GT(lines, 1u);
    float height = Max(q).y - Min(q).y;
    // From the top of the first line to the bottom of the last, n lines span more than n - 1 line
    // heights and less than n + 1: with three lines, between 2 and 4.
    EXPECT_GT(height, font->LineHeight(32) * float(lines - 1));
    EXPECT_LT(height, font->LineHeight(32) * float(lines + 1));
    // The 8 allows for the field around the last glyph, which reaches past its ink.
    EXPECT_LE(Max(q).x, 300 + 8) << "a wrapped line runs past the box";

    box.wrap = false;
    auto one = Lay(text, box);
    // Without wrapping the same text must stay on one line, however far it runs past the box's
    // 300.
    EXPECT_LT(Max(one).y - Min(one).y, font->LineHeight(32) * 1.5f);
}

TEST_F(Layout, VietnameseHasEveryGlyph) {
    std::string text = "Tiếp tục — Cài đặt ngôn ngữ — Thoát";
    EXPECT_TRUE(font->Missing(text).empty());
    auto q = Lay(text, {{0, 0}, {2000, 100}, 40, TextAlign::UpperLeft, false});
    size_t visible = 0;
    // Counts code points, not bytes, since the accented letters take several bytes each in UTF-8;
    // spaces are expected to give no quad.
    for (char32_t c : Font::DecodeUtf8(text))
        if (c != U' ') ++visible;
    EXPECT_EQ(q.size(), visible);
    // The stacked marks of "ế" and "ụ" reach above and below the plain letters.
    auto plain = Lay("Tiep tuc", {{0, 0}, {2000, 100}, 40, TextAlign::UpperLeft, false});
    // Both texts start from the same top in the same box, so a smaller y can only come from marks
    // standing above the letters.
    EXPECT_LT(Min(q).y, Min(plain).y);
}

TEST_F(Layout, AMarginKeepsOnlyThatMuchOfTheFieldAroundEachGlyph) {
    // The quads shrink to the outline plus the margin and sample the atlas where the full quads
    // did; a size too small to spare any of the spread keeps it all.
    struct Case {
        // The inset is the spread at the drawn size less the margin, and not below 0. The row at
        // size 40 with no margin expects a whole kSpread, which holds only while kBaseSize is 40;
        // a negative margin leaves the quad at its full size.
        float size, margin, inset;
    } cases[] = {{27, 1.5f, GlyphAtlas::kSpread * 27 / GlyphAtlas::kBaseSize - 1.5f},
                 {40, 0, float(GlyphAtlas::kSpread)},
                 {8, 1.5f, 0},
                 {27, -1, 0}};
    for (const Case& c : cases) {
        TextBox full{vec2(0), vec2(600, 100), c.size, TextAlign::UpperLeft, false};
        TextBox tight = full;
        tight.margin = c.margin;
        std::vector<GlyphQuad> a = Lay("Ward 7: syringes", full), b = Lay("Ward 7: syringes", tight);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            // The near corner moves in by the inset and the far one moves back by it, so the
            // glyph's centre stays where it was.
            EXPECT_NEAR(b[i].min.x - a[i].min.x, c.inset, 1e-3f) << c.size << " glyph " << i;
            EXPECT_NEAR(a[i].max.y - b[i].max.y, c.inset, 1e-3f) << c.size << " glyph " << i;
            // The same place on screen shows the same atlas texel.
            vec2 per = (a[i].uvMax - a[i].uvMin) / (a[i].max - a[i].min);
            // Moves the corner by the inset turned into atlas units: if a quad 10 wide spans 0.1
            // of the atlas, an inset of 2 shifts uvMin by 0.02. Without this shift the glyph would
            // look squeezed into the smaller quad.
            vec2 want = a[i].uvMin + (b[i].min - a[i].min) * per;
            EXPECT_NEAR(b[i].uvMin.x, want.x, 1e-6f);
            EXPECT_NEAR(b[i].uvMin.y, want.y, 1e-6f);
        }
    }
}

TEST_F(Layout, EmptyTextAndZeroSizeDrawNothing) {
    EXPECT_TRUE(Lay("", {{0, 0}, {100, 100}, 40, TextAlign::UpperLeft, true}).empty());
    // A size of 0 has to give no quads at all, not quads without area.
    EXPECT_TRUE(Lay("x", {{0, 0}, {100, 100}, 0, TextAlign::UpperLeft, true}).empty());
}

} // namespace

// A renderer's kept layouts are what laying out again would give, whatever changed since.
TEST_F(Layout, KeptLayoutsFollowTheTextTheBoxAndTheAtlas) {
    // Compares exactly, without a tolerance: the same text, box and atlas must give the very same
    // floats.
    auto same = [](const std::vector<GlyphQuad>& a, const std::vector<GlyphQuad>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].min != b[i].min || a[i].max != b[i].max || a[i].uvMin != b[i].uvMin ||
                a[i].uvMax != b[i].uvMax)
                return false;
        return true;
    };
    TextLayouts kept;
    // Only the addresses matter, as keys that tell one owner's layout from another's; the values
    // are not used.
    int label = 0, other = 0; // owners
    TextBox box{{100, 100}, {700, 400}, 40, TextAlign::MiddleCenter, true};
    EXPECT_TRUE(same(kept.Get(&label, *atlas, "Mission", box), Lay("Mission", box)));
    EXPECT_TRUE(same(kept.Get(&label, *atlas, "Mission", box), Lay("Mission", box)));
    EXPECT_EQ(kept.LaidOut(), 1) << "unchanged: kept";
    EXPECT_TRUE(same(kept.Get(&label, *atlas, "Nhiệm vụ", box), Lay("Nhiệm vụ", box))) << "new text";
    // Moves the left edge alone, which shifts the centre of the box by 15 and also narrows the
    // width for wrapping.
    box.min.x += 30;
    EXPECT_TRUE(same(kept.Get(&label, *atlas, "Nhiệm vụ", box), Lay("Nhiệm vụ", box))) << "moved box";
    box.wrap = false;
    box.max.x = 200;
    EXPECT_TRUE(same(kept.Get(&label, *atlas, "Nhiệm vụ", box), Lay("Nhiệm vụ", box))) << "no wrap";
    EXPECT_TRUE(same(kept.Get(&other, *atlas, "Exit", box), Lay("Exit", box))) << "another owner";
    // One layout each for the first text, the new text, the moved box, the box without wrapping
    // and the second owner; the repeated request added none.
    EXPECT_EQ(kept.LaidOut(), 5);

    // Glyphs enough to grow the atlas move every glyph already in it.
    int before = atlas->Version();
    // Asks for new characters until the atlas reports a new version; the upper bound ends the loop
    // if it never grows, and the assertion below then fails.
    for (char32_t c = 0x100; atlas->Version() == before && c < 0x2000; ++c)
        atlas->Glyph(c);
    ASSERT_NE(atlas->Version(), before);
    // Text and box are unchanged here, so the atlas version alone has to make the kept layout out
    // of date.
    EXPECT_TRUE(same(kept.Get(&label, *atlas, "Nhiệm vụ", box), Lay("Nhiệm vụ", box))) << "atlas grown";

    // One not asked for in a frame is forgotten.
    kept.Sweep();
    // Only `label` is asked for between the first two sweeps, so the second forgets `other`;
    // nothing is asked for before the third, which forgets `label` as well.
    kept.Get(&label, *atlas, "Nhiệm vụ", box);
    kept.Sweep();
    kept.Sweep();
    // Read afresh as a baseline, because the grown atlas has added to the count since it stood at
    // 5.
    int laid = kept.LaidOut();
    kept.Get(&other, *atlas, "Exit", box);
    EXPECT_EQ(kept.LaidOut(), laid + 1) << "forgotten after a frame unasked";
    kept.Get(&label, *atlas, "Nhiệm vụ", box);
    // Two more than the baseline: `label` had been dropped too and is laid out again.
    EXPECT_EQ(kept.LaidOut(), laid + 2);
}
