// Drag areas: the held pointer's movement once a frame, to the target's components, unless gated.
#include <gtest/gtest.h>

#include "platform/media/Button.h"
#include "platform/media/Canvas.h"
#include "platform/media/DragArea.h"
#include "platform/media/Image.h"
#include "platform/media/UiSystem.h"

using namespace eng;

namespace {
// Drives drag areas through the whole input path: a test feeds pointer calls to InputState, a
// world tick lets UiSystem work through them, and DragArea passes the movement on as OnDrag. The
// Look components stand at the receiving end and keep each delta, so a test compares the recorded
// list with the pointer path it fed in. Pointer calls show no effect until the next Frame(), so
// the grouping of calls between frames is part of what is tested.
struct Look : Component {
    std::vector<vec2> deltas;
    void OnDrag(const DragEvent& e) override { deltas.push_back(e.delta); }
};

struct UiDragAreaTest : ::testing::Test {
    // Declared first because members initialise in order: input and ui are built from the world,
    // and the objects below are created in it.
    World world;
    InputState input{world};
    UiSystem ui{world, input};
    SceneObject& canvas = world.CreateObject("HUD");
    SceneObject& lookArea = world.CreateObject("LookArea", &canvas);
    DragArea& area = lookArea.AddComponent<DragArea>();
    SceneObject& player = world.CreateObject("Player");
    Look& look = player.AddComponent<Look>();

    void SetUp() override {
        canvas.AddComponent<Canvas>();
        ui.SetScreenSize({1920, 1080});
        // The right half of the screen.
        auto& r = lookArea.AddComponent<UiRect>();
        // Anchors are fractions of the parent, so with no sizeDelta the area spans x 960 to 1920.
        // A press at x 1400 lands in it, and x 100 is outside.
        r.anchorMin = {0.5f, 0};
        r.anchorMax = {1, 1};
        r.sizeDelta = {0, 0};
        area.target = Ref<SceneObject>(&player);
    }
    void Frame() { world.Tick(); }
};
} // namespace

TEST_F(UiDragAreaTest, OneEventPerFrameWithThatFramesMovement) {
    input.PressPointer({1400, 500});
    Frame();
    EXPECT_TRUE(look.deltas.empty()) << "a press alone is no drag";
    input.MovePointer({1410, 500});
    Frame();
    // Two moves before one frame become one event with their sum: (1410, 500) to (1420, 470) gives
    // (10, -30).
    input.MovePointer({1415, 490});
    input.MovePointer({1420, 470});
    Frame();
    Frame();                       // no movement, no event
    input.MovePointer({100, 470}); // outside the area: still this drag's
    // Released before the frame runs, yet the last movement still arrives: 100 - 1420 = -1320.
    input.ReleasePointer({100, 470});
    Frame();
    input.MovePointer({1500, 500}); // released: moving is no drag
    Frame();
    std::vector<vec2> expected = {{10, 0}, {10, -30}, {-1320, 0}};
    EXPECT_EQ(look.deltas, expected);
    EXPECT_EQ(area.DragCount(), 3);
}

TEST_F(UiDragAreaTest, WithoutATargetItsOwnObjectGetsTheEvents) {
    area.target.Reset();
    auto& own = lookArea.AddComponent<Look>();
    input.PressPointer({1400, 500});
    input.MovePointer({1405, 500});
    Frame();
    EXPECT_EQ(own.deltas.size(), 1u);
    EXPECT_TRUE(look.deltas.empty());
}

TEST_F(UiDragAreaTest, InactiveTargetGetsNothing) {
    player.SetActive(false);
    input.PressPointer({1400, 500});
    input.MovePointer({1405, 500});
    Frame();
    EXPECT_EQ(area.DragCount(), 1) << "the area drags";
    EXPECT_TRUE(look.deltas.empty()) << "but an inactive handler is not called";
}

TEST_F(UiDragAreaTest, GatedAreasGetNothing) {
    struct Case {
        const char* name;
        std::function<void(UiDragAreaTest&)> gate;
        // Also decides the expected count: no events when gated before the press, one when gated
        // after the first movement.
        bool beforePress; // gated before the press, or in the middle of the drag
    };
    const Case cases[] = {
        {"inside a non-interactable group",
         [](auto& t) { t.canvas.template AddComponent<UiGroup>().interactable = false; }, true},
        {"group turns non-interactable mid-drag",
         [](auto& t) { t.canvas.template AddComponent<UiGroup>().interactable = false; }, false},
        {"under a popup",
         [](auto& t) {
             // Created after LookArea and without a UiRect, it fills the canvas and lies above the
             // area, so its Image catches the press.
             auto& popup = t.world.CreateObject("Popup", &t.canvas);
             popup.template AddComponent<Image>();
         },
         true},
        {"area hidden mid-drag", [](auto& t) { t.lookArea.SetActive(false); }, false},
    };
    for (const Case& c : cases) {
        // Undo what the previous case did, since all cases share one fixture.
        for (auto* g : canvas.GetComponents<UiGroup>())
            canvas.RemoveComponent(*g);
        if (auto* p = canvas.FindChild("Popup")) world.Destroy(*p);
        lookArea.SetActive(true);
        Frame();
        look.deltas.clear();

        if (c.beforePress) c.gate(*this);
        input.PressPointer({1400, 500});
        input.MovePointer({1410, 500});
        Frame();
        if (!c.beforePress) {
            EXPECT_EQ(look.deltas.size(), 1u) << c.name << ": dragging before the gate";
            c.gate(*this);
        }
        // Movement while the gate is down; it must add no event.
        input.MovePointer({1420, 500});
        Frame();
        // Lifting the gate does not give the lost drag back.
        for (auto* g : canvas.GetComponents<UiGroup>())
            g->interactable = true;
        lookArea.SetActive(true);
        input.MovePointer({1430, 500});
        Frame();
        // Mid-drag cases keep only the step from 1400 to 1410. Neither the gated move nor the one
        // after the gate is lifted counts.
        EXPECT_EQ(look.deltas.size(), c.beforePress ? 0u : 1u) << c.name;
        // End this press, so that the next case starts a new one.
        input.ReleasePointer({1430, 500});
        Frame();
    }
}

TEST_F(UiDragAreaTest, AButtonOnTheAreaTakesItsTapsAndTheAreaTheRest) {
    auto& pick = world.CreateObject("BtnPick", &lookArea);
    pick.AddComponent<UiRect>().Pin({0.5f, 0.5f}, {0, 0}, {100, 100}); // centred at (1440, 540)
    auto& button = pick.AddComponent<Button>();
    input.PressPointer({1440, 540});
    // Still within the button, which covers x 1390 to 1490, so the release counts as a click
    // despite 20 px of movement.
    input.MovePointer({1460, 540});
    input.ReleasePointer({1460, 540});
    Frame();
    EXPECT_EQ(button.ClickCount(), 1);
    EXPECT_TRUE(look.deltas.empty());
    input.PressPointer({1200, 300});
    input.MovePointer({1220, 300});
    Frame();
    EXPECT_EQ(look.deltas.size(), 1u);
}
