// Rectangles from anchors, pivots and offsets, scaled from the reference resolution to the screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/media/Button.h"
#include "platform/media/Canvas.h"
#include "platform/media/Image.h"
#include "platform/media/Slider.h"
#include "platform/media/UiSystem.h"
#include "platform/runtime/Log.h"

using namespace eng;

namespace {
// Checks where UiSystem places objects on screen and in what order it keeps them. Tests set
// anchors, pivots, offsets or transforms on objects under a canvas, then ask RectOf for the result
// and compare it in screen pixels. Layout values are in reference units with y up, while the
// rectangles that come back are in pixels with y down, so most expected numbers involve a flip and
// a scale. The later tests turn to node order and to the warnings logged for mistakes in content.
struct UiLayoutTest : ::testing::Test {
    World world;
    InputState input{world};
    UiSystem ui{world, input};
    SceneObject& canvasObject = world.CreateObject("Canvas");
    Canvas& canvas = canvasObject.AddComponent<Canvas>();

    // Without a parent the object goes directly under the canvas.
    SceneObject& Make(const char* name, SceneObject* parent = nullptr) {
        return world.CreateObject(name, parent ? parent : &canvasObject);
    }
    ScreenRect RectOf(SceneObject& o) {
        auto r = ui.RectOf(o);
        EXPECT_TRUE(r.has_value()) << o.Path();
        // An empty rectangle stands in for a missing one, so the caller's comparison fails
        // normally instead of reading an empty optional.
        return r.value_or(ScreenRect{});
    }
};

// The tolerance of 0.01 px leaves room for expected values written to three decimals, such as
// 1206.667.
void ExpectRect(const ScreenRect& r, vec2 min, vec2 max, const std::string& what) {
    EXPECT_NEAR(r.min.x, min.x, 1e-2) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-2) << what;
    EXPECT_NEAR(r.max.x, max.x, 1e-2) << what;
    EXPECT_NEAR(r.max.y, max.y, 1e-2) << what;
}
} // namespace

TEST_F(UiLayoutTest, AnchorsPivotsAndScreens) {
    struct Case {
        const char* name;
        vec2 screen;
        // 1 takes the scale from the height ratio, 0 from the width ratio.
        float match;
        // sizeDelta is added to the span between the anchors. With both anchors at one point it is
        // the size itself; stretched over 1920 with -40 it leaves 1880, from x 20 to 1900.
        vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        vec2 min, max; // screen pixels, y down
    };
    const Case cases[] = {
        {"pinned at the centre",
         {1920, 1080},
         1,
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {200, 100},
         {860, 490},
         {1060, 590}},
        {"stretched with a 20 px margin",
         {1920, 1080},
         1,
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-40, -40},
         {20, 20},
         {1900, 1060}},
        {"top-right corner, 10 in",
         {1920, 1080},
         1,
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 50},
         {1810, 10},
         {1910, 60}},
        {"offset up is screen up",
         {1920, 1080},
         1,
         {.5f, 0},
         {.5f, 0},
         {.5f, 0},
         {0, 100},
         {100, 50},
         {910, 930},
         {1010, 980}},
        {"headless screen scales by 2/3",
         {1280, 720},
         1,
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 50},
         {1206.667f, 6.667f},
         {1273.333f, 40}},
        {"wider phone, match height: the corner follows the edge",
         {2560, 1080},
         1,
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 50},
         {2450, 10},
         {2550, 60}},
        {"wider phone, match width: scaled by 4/3",
         {2560, 1080},
         0,
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 50},
         {2413.333f, 13.333f},
         {2546.667f, 80}},
        {"bottom strip stretched across",
         {1280, 720},
         1,
         {0, 0},
         {1, 0},
         {.5f, 0},
         {0, 0},
         {0, 150},
         {0, 620},
         {1280, 720}},
    };
    // One object serves all cases. Each case sets every value it depends on, so nothing carries
    // over from the one before.
    auto& o = Make("Box");
    auto& r = o.AddComponent<UiRect>();
    for (const Case& c : cases) {
        // At 1280 x 720 the scale is 720 / 1080 = 2/3, so an offset of -10 puts the right edge at
        // 1280 - 6.667 = 1273.333, and a width of 100 puts the left edge at 1206.667.
        ui.SetScreenSize(c.screen);
        canvas.matchWidthOrHeight = c.match;
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.anchoredPosition = c.position;
        r.sizeDelta = c.sizeDelta;
        ExpectRect(RectOf(o), c.min, c.max, c.name);
    }
}

TEST_F(UiLayoutTest, CanvasScaleBlendsWidthAndHeightRatios) {
    // Both ratios are 2/3 here, so the match setting makes no difference.
    EXPECT_NEAR(canvas.ScaleFactor({1280, 720}), 2.0f / 3.0f, 1e-5);
    canvas.matchWidthOrHeight = 0.5f;
    // 2160 x 1080: width ratio 1.125, height ratio 1, blended geometrically.
    EXPECT_NEAR(canvas.ScaleFactor({2160, 1080}), std::sqrt(1.125f), 1e-5);
    // A zero reference width has no usable ratio, so the scale falls back to 1.
    canvas.referenceResolution = {0, 1080};
    EXPECT_EQ(canvas.ScaleFactor({1280, 720}), 1.0f) << "a broken reference resolution draws unscaled";
}

TEST_F(UiLayoutTest, ChildrenLayOutInsideTheirParent) {
    ui.SetScreenSize({1920, 1080});
    auto& panel = Make("Panel");
    // Pinned at {0, 0}, the panel has its pivot at its lower-left corner. Its bottom is at 1080 -
    // 100 = 980 on screen and its top 300 higher, at 680.
    panel.AddComponent<UiRect>().Pin({0, 0}, {100, 100}, {400, 300}); // lower-left corner at (100, 100)
    auto& title = Make("Title", &panel);
    auto& t = title.AddComponent<UiRect>();
    t.anchorMin = {0, 1};
    t.anchorMax = {1, 1};
    // With the pivot on the top edge the band hangs down from y 680 to 740. Its width is 400 - 20
    // = 380, from x 110 to 490.
    t.pivot = {0.5f, 1};
    t.sizeDelta = {-20, 60};           // a band along the panel's top, 10 in from the sides
    auto& fill = Make("Fill", &panel); // no rectangle: fills the panel
    ExpectRect(RectOf(panel), {100, 680}, {500, 980}, "panel");
    ExpectRect(RectOf(title), {110, 680}, {490, 740}, "title band");
    ExpectRect(RectOf(fill), {100, 680}, {500, 980}, "object without a rect");
}

TEST_F(UiLayoutTest, TransformMovesAndScalesAboutThePivot) {
    ui.SetScreenSize({1920, 1080});
    // A bubble hanging from the top edge: pivot at its bottom, slid by its transform's local y.
    auto& bubble = Make("Bubble");
    auto& r = bubble.AddComponent<UiRect>();
    r.Pin({0.5f, 1}, {0, 0}, {600, 100});
    r.pivot = {0.5f, 0};
    // Local y points up, so 20 lifts the bottom edge from 0 to -20 on screen, and the height of
    // 100 puts the top at -120.
    bubble.GetTransform().SetLocalPosition({0, 20, 0});
    ExpectRect(RectOf(bubble), {660, -120}, {1260, -20}, "resting above the screen");
    bubble.GetTransform().SetLocalPosition({0, -114, 0});
    ExpectRect(RectOf(bubble), {660, 14}, {1260, 114}, "slid down");

    auto& child = Make("Child", &bubble);
    child.AddComponent<UiRect>().Pin({0, 0}, {0, 0}, {100, 100});
    child.GetComponent<UiRect>()->pivot = {0, 0};
    // Back to no offset, so that only the scale acts on the rectangles below.
    bubble.GetTransform().SetLocalPosition({0, 0, 0});
    // The width becomes 1200, 600 to each side of x 960, and the height 50, all above the pivot.
    // The child's 100 x 100 becomes 200 x 50 from the same corner.
    bubble.GetTransform().SetLocalScale({2, 0.5f, 1});
    // Scaled about the bubble's bottom-centre pivot (960, 0 from the top).
    ExpectRect(RectOf(bubble), {360, -50}, {1560, 0}, "scaled bubble");
    ExpectRect(RectOf(child), {360, -50}, {560, 0}, "children scale with it");
}

TEST_F(UiLayoutTest, InactiveOrCanvaslessObjectsHaveNoRectangle) {
    auto& hidden = Make("Hidden");
    auto& inside = Make("Inside", &hidden);
    // Switching off the parent is enough: the child, itself still active, loses its rectangle too.
    hidden.SetActive(false);
    EXPECT_FALSE(ui.RectOf(inside).has_value());
    auto& loose = world.CreateObject("Loose");
    loose.AddComponent<UiRect>();
    EXPECT_FALSE(ui.RectOf(loose).has_value());
    canvasObject.SetActive(false);
    EXPECT_TRUE(ui.Nodes().empty());
}

// Canvases of one sort order draw (and take the pointer) in scene order, whenever they were activated.
TEST_F(UiLayoutTest, CanvasesOfOneOrderStayInSceneOrderThroughPlay) {
    auto& a = Make("A");
    a.AddComponent<Image>();
    auto& laterObject = world.CreateObject("Later");
    laterObject.AddComponent<Canvas>();
    auto& b = world.CreateObject("B", &laterObject);
    b.AddComponent<Image>();
    // Comparing the pointers gives the draw order only because both nodes lie in one array. They
    // are fetched anew on each call, as the list changes when canvases come and go.
    auto order = [&] {
        const UiNode* na = ui.NodeOf(a);
        const UiNode* nb = ui.NodeOf(b);
        if (!na || !nb) return std::string(na ? "A only" : nb ? "B only" : "none");
        return std::string(na < nb ? "A B" : "B A");
    };
    EXPECT_EQ(order(), "A B");
    canvasObject.SetActive(false);
    EXPECT_EQ(order(), "B only");
    canvasObject.SetActive(true);
    EXPECT_EQ(order(), "A B") << "activated again after the later canvas";
    world.Destroy(laterObject);
    // The order is asked for only after a frame has followed the Destroy.
    world.Tick(1.0f / 60);
    EXPECT_EQ(order(), "A only") << "destroyed";

    // A UI system made after the canvases lays them out as well.
    World other;
    other.CreateObject("Canvas").AddComponent<Canvas>();
    InputState otherInput(other);
    UiSystem otherUi(other, otherInput);
    // The one node is the canvas's own, as nothing lies under it.
    EXPECT_EQ(otherUi.Nodes().size(), 1u);
}

TEST(UiContentWarningTest, MistakesInUiContentAreLoggedByPath) {
    Log::SetEcho(false);
    // The log is shared by the whole process, so earlier messages must go before exact counts mean
    // anything.
    Log::ClearRecent();
    World world;
    auto& canvas = world.CreateObject("HUD");
    canvas.AddComponent<Canvas>();
    auto& panel = world.CreateObject("Panel", &canvas);
    // Components added to an object that is inactive are created, with their checks, once it shows.
    panel.SetActive(false);
    auto& bar = world.CreateObject("Bar", &panel).AddComponent<Image>();
    // Set while the panel is still inactive, so the value is in place when the check runs.
    bar.fillAmount = 1.5f;
    auto& slider = world.CreateObject("Sensitivity", &panel).AddComponent<Slider>();
    slider.value = 4;
    world.CreateObject("Stray").AddComponent<Button>(); // under no canvas
    panel.SetActive(true);
    world.Tick();
    EXPECT_EQ(Log::Count(LogLevel::Warning, "HUD/Panel/Bar: fillAmount 1.5"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "HUD/Panel/Sensitivity: value 4"), 1);
    // The slider's value is also brought back into its range, from 4 to the maximum of 1.
    EXPECT_EQ(slider.value, 1.0f);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Button Stray is under no Canvas"), 1);
    // Put the shared echo setting back for the tests that follow.
    Log::SetEcho(true);
}
