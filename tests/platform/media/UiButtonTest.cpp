// Which button a tap reaches: groups, covers, draw order and canvases; and what makes a click.
#include <gtest/gtest.h>

#include <functional>

#include "platform/media/Button.h"
#include "platform/media/Canvas.h"
#include "platform/media/Image.h"
#include "platform/media/Text.h"
#include "platform/media/UiSystem.h"

using namespace eng;

namespace {
// The operations the test buttons are bound to.
class UiButtonProbe : public Component {
    FACILITY_DECLARE(UiButtonProbe)
  public:
    int clicks = 0;
    int lastLanguage = -1;
    // Runs inside the bound operation, while the click is still being handled, so a test can
    // change the scene in the middle of it.
    std::function<void()> onClick;
    void EventClick() {
        ++clicks;
        if (onClick) onClick();
    }
    void SettingLanguage(int id) { lastLanguage = id; }
};
} // namespace

// Makes the two methods known by name. Bind looks them up with the same strings, so a rename has
// to be made in both places.
FACILITY_REGISTER(UiButtonProbe, Component) {
    d.Op("EventClick", &UiButtonProbe::EventClick);
    d.Op("SettingLanguage", &UiButtonProbe::SettingLanguage);
}

namespace {
// Builds by hand the link from a button to an operation. The class name is fixed and the lookup
// result is used unchecked, so the target must be a UiButtonProbe and the class must be
// registered.
OpBinding Bind(Component& target, const char* op, OpArg arg = {}) {
    OpBinding b;
    b.target = Ref<Component>(&target);
    b.className = "UiButtonProbe";
    b.op = ComponentRegistry::Get().Find("UiButtonProbe")->FindOp(op);
    b.arg = std::move(arg);
    return b;
}

// A 1920 x 1080 screen (one pixel per canvas unit) with a HUD canvas holding, in draw order, an
// empty "Under" layer and a "Panel" layer; buttons go into the panel.
struct UiRig {
    World world;
    InputState input{world};
    UiSystem ui{world, input};
    SceneObject& services = world.CreateObject("Services");
    UiButtonProbe& probe = services.AddComponent<UiButtonProbe>();
    SceneObject& hud = MakeCanvas("HUD", 0);
    // Under is created before Panel and so is drawn beneath it. The tests rely on this order of
    // declaration.
    SceneObject& under = Box("Under", hud, {0, 0}, {1920, 1080});
    SceneObject& panel = Box("Panel", hud, {0, 0}, {1920, 1080});

    // Matches the canvas size, so one canvas unit is one pixel and positions convert by flipping y
    // alone.
    UiRig() { ui.SetScreenSize({1920, 1080}); }

    SceneObject& MakeCanvas(const char* name, int order) {
        auto& o = world.CreateObject(name);
        o.AddComponent<Canvas>().sortOrder = order;
        return o;
    }
    // A child of `parent` carrying a canvas of sort order `order`, overriding its sorting or not.
    SceneObject& Lifted(SceneObject& parent, int order, bool overrideSorting = true) {
        auto& o = world.CreateObject("Lifted", &parent);
        auto& c = o.AddComponent<Canvas>();
        c.sortOrder = order;
        c.overrideSorting = overrideSorting;
        return o;
    }
    // A box in canvas units from the lower-left corner (screen y = 1080 - canvas y).
    SceneObject& Box(const char* name, SceneObject& parent, vec2 corner, vec2 size) {
        auto& o = world.CreateObject(name, &parent);
        auto& r = o.AddComponent<UiRect>();
        r.Pin({0, 0}, corner, size);
        r.pivot = {0, 0};
        return o;
    }
    // Fills the screen. Within one canvas its place in the hierarchy decides what it covers: added
    // to the HUD after the panel, it lies above every button in that panel.
    SceneObject& Cover(const char* name, SceneObject& parent) {
        auto& o = Box(name, parent, {0, 0}, {1920, 1080});
        o.AddComponent<Image>().color = {0, 0, 0, 0.6f};
        return o;
    }
    // 200 x 100 centred on the screen unless placed elsewhere.
    Button& MakeButton(const char* name, SceneObject* parent = nullptr, vec2 corner = {860, 490}) {
        auto& o = Box(name, parent ? *parent : panel, corner, {200, 100});
        o.AddComponent<Image>();
        auto& b = o.AddComponent<Button>();
        b.onClick = Bind(probe, "EventClick");
        return b;
    }
    // Press and release are both handled in the single tick.
    void Tap(vec2 at = {960, 540}) {
        input.TapPointer(at);
        world.Tick();
    }
};

// Joins the rig to the fixture so that tests can use its members directly. The table tests build a
// UiRig per case instead.
struct UiButtonTest : ::testing::Test, UiRig {};
} // namespace

TEST(UiButtonHitTest, WhatATapReaches) {
    struct Case {
        const char* name;
        std::function<void(UiRig&, Button& target)> setup;
        int clicks; // clicks the target gets from one tap at its centre
    };
    // The setup runs after the target exists, so what it adds to the same parent is drawn above
    // the target. A case expects 0 either because the target cannot take the tap or because
    // something above it does.
    const Case cases[] = {
        {"a plain button", [](UiRig&, Button&) {}, 1},
        {"inactive", [](UiRig&, Button& b) { b.Object().SetActive(false); }, 0},
        {"inactive parent", [](UiRig& r, Button&) { r.panel.SetActive(false); }, 0},
        {"not interactable", [](UiRig&, Button& b) { b.interactable = false; }, 0},
        {"a group above it not interactable",
         [](UiRig& r, Button&) { r.panel.AddComponent<UiGroup>().interactable = false; }, 0},
        {"a group two levels up not interactable",
         [](UiRig& r, Button&) { r.hud.AddComponent<UiGroup>().interactable = false; }, 0},
        {"a group at alpha 0 still clicks",
         [](UiRig& r, Button&) { r.panel.AddComponent<UiGroup>().alpha = 0; }, 1},
        {"its own image at alpha 0 still clicks",
         [](UiRig&, Button& b) { b.Object().GetComponent<Image>()->SetAlpha(0); }, 1},
        {"a group that does not block input lets the tap fall through",
         [](UiRig&, Button& b) { b.Object().AddComponent<UiGroup>().blocksInput = false; }, 0},
        {"a cover drawn later", [](UiRig& r, Button&) { r.Cover("Popup", r.hud); }, 0},
        {"a cover that does not block input",
         [](UiRig& r, Button&) { r.Cover("Fade", r.hud).AddComponent<UiGroup>().blocksInput = false; }, 1},
        {"a cover that is not interactable still covers",
         [](UiRig& r, Button&) { r.Cover("Popup", r.hud).AddComponent<UiGroup>().interactable = false; }, 0},
        {"a cover image that is no raycast target",
         [](UiRig& r, Button&) { r.Cover("Vignette", r.hud).GetComponent<Image>()->raycastTarget = false; },
         1},
        {"a cover drawn earlier lies beneath", [](UiRig& r, Button&) { r.Cover("Back", r.under); }, 1},
        {"a canvas of higher sort order covers",
         [](UiRig& r, Button&) { r.Cover("Loading", r.MakeCanvas("LoadingCanvas", 100)); }, 0},
        {"a canvas of lower sort order lies beneath",
         [](UiRig& r, Button&) { r.Cover("Backdrop", r.MakeCanvas("BackCanvas", -1)); }, 1},
        {"a cover lifted above its canvas by a nested canvas that overrides sorting",
         [](UiRig& r, Button&) { r.Cover("Pause", r.Lifted(r.MakeCanvas("BackCanvas", -1), 5)); }, 0},
        {"a nested canvas that does not override sorting stays with its canvas",
         [](UiRig& r, Button&) { r.Cover("Pause", r.Lifted(r.MakeCanvas("BackCanvas", -1), 5, false)); }, 1},
        {"a button lifted above a cover of a higher canvas takes the tap",
         [](UiRig& r, Button& b) {
             // The outer canvas has order -1, below the HUD at 0. Just the nested canvas with its
             // order of 5 brings the button above the curtain added next.
             b.Object().GetTransform().SetParent(&r.Lifted(r.MakeCanvas("BackCanvas", -1), 5).GetTransform(),
                                                 false);
             r.Cover("Curtain", r.hud);
         },
         1},
        {"a label on the button hands the tap to it",
         [](UiRig& r, Button& b) {
             auto& label = r.world.CreateObject("Label", &b.Object());
             auto& text = label.AddComponent<Text>();
             text.text = "Play";
             // The label now takes the hit itself, so the click has to travel up to the button
             // that is its parent. Left out, the tap could reach the button without testing that.
             text.raycastTarget = true;
         },
         1},
        {"a later sibling button on top takes it", [](UiRig& r, Button&) { r.MakeButton("Other"); }, 0},
        {"a button drawn beneath does not", [](UiRig& r, Button&) { r.MakeButton("Other", &r.under); }, 1},
    };
    for (const Case& c : cases) {
        // A new world for each case, because the setups hide, move and cover things that the next
        // case needs untouched.
        UiRig r;
        Button& target = r.MakeButton("Target");
        c.setup(r, target);
        r.Tap();
        // Counts on the target itself. The probe would not do, because the other buttons in these
        // cases are bound to the same operation.
        EXPECT_EQ(target.ClickCount(), c.clicks) << c.name;
    }
}

TEST_F(UiButtonTest, OverlappingButtonsTopmostWinsAndOnlyIt) {
    Button& beneath = MakeButton("Beneath");
    // Covers 960 to 1160 by 540 to 640 in canvas units, while the lower button covers 860 to 1060
    // by 490 to 590. The first tap is at canvas (1000, 560), inside both; the second is at (900,
    // 520), left of the upper one.
    Button& above = MakeButton("Above", &panel, {960, 540}); // overlaps the upper-right quarter
    Tap({1000, 520});                                        // inside both
    Tap({900, 560});                                         // inside the lower one only
    EXPECT_EQ(above.ClickCount(), 1);
    EXPECT_EQ(beneath.ClickCount(), 1);
    // Two taps, two operations: the button beneath did not also fire on the first tap.
    EXPECT_EQ(probe.clicks, 2);
}

TEST_F(UiButtonTest, ClickNeedsPressAndReleaseOnTheSameButton) {
    Button& a = MakeButton("A", &panel, {100, 100});
    Button& b = MakeButton("B", &panel, {400, 100});
    // Button A spans 100 to 300 by 100 to 200, so its centre is at canvas (200, 150), which is
    // screen y 1080 - 150 = 930. The third point is near the top of the screen, far from both.
    vec2 atA{200, 930}, atB{500, 930}, nowhere{960, 100};
    struct Step {
        vec2 press, release;
        int aClicks, bClicks;
    };
    // Just the first step clicks. The others press and release on different buttons, or have one
    // end on no button at all.
    const Step steps[] = {
        {atA, atA, 1, 0}, {atA, atB, 0, 0}, {atB, atA, 0, 0}, {nowhere, atA, 0, 0}, {atA, nowhere, 0, 0}};
    for (const Step& s : steps) {
        // The counts go on growing from step to step, so each step compares against where it
        // began.
        int a0 = a.ClickCount(), b0 = b.ClickCount();
        input.PressPointer(s.press);
        world.Tick();
        EXPECT_EQ(a.ClickCount(), a0) << "nothing clicks on the press alone";
        input.MovePointer(s.release);
        world.Tick();
        input.ReleasePointer(s.release);
        world.Tick();
        EXPECT_EQ(a.ClickCount() - a0, s.aClicks);
        EXPECT_EQ(b.ClickCount() - b0, s.bClicks);
    }
}

TEST_F(UiButtonTest, DraggingOffAndBackStillClicks) {
    Button& b = MakeButton("B");
    input.PressPointer({960, 540});
    world.Tick();
    // Leaving the button ends the hover but not the press, which stays with the button it began
    // on.
    input.MovePointer({100, 100});
    world.Tick();
    EXPECT_TRUE(b.IsPressed()) << "held until released";
    EXPECT_FALSE(b.IsHovered());
    // The move back and the release arrive in one tick. What counts is where the pointer is
    // released, and (950, 530) is inside the button again.
    input.MovePointer({950, 530});
    input.ReleasePointer({950, 530});
    world.Tick();
    EXPECT_EQ(b.ClickCount(), 1);
    EXPECT_FALSE(b.IsPressed());
}

TEST(UiButtonHeldTest, CoveredOrDisabledWhileHeldDoesNotClick) {
    struct Case {
        const char* name;
        std::function<void(UiRig&, Button&)> meanwhile;
    };
    const Case cases[] = {
        {"a popup opens over it", [](UiRig& r, Button&) { r.Cover("Popup", r.hud); }},
        {"it is hidden", [](UiRig&, Button& b) { b.Object().SetActive(false); }},
        {"the HUD turns non-interactable",
         [](UiRig& r, Button&) { r.panel.AddComponent<UiGroup>().interactable = false; }},
        {"it turns non-interactable", [](UiRig&, Button& b) { b.interactable = false; }},
    };
    for (const Case& c : cases) {
        UiRig r;
        Button& b = r.MakeButton("B");
        r.input.PressPointer({960, 540});
        r.world.Tick();
        EXPECT_TRUE(b.IsPressed()) << c.name;
        c.meanwhile(r, b);
        // Lets the system run once with the pointer held and the button already covered or
        // disabled. The release in the next tick must then find no press left to complete.
        r.world.Tick();
        r.input.ReleasePointer({960, 540});
        r.world.Tick();
        EXPECT_FALSE(b.IsPressed()) << c.name;
        EXPECT_EQ(b.ClickCount(), 0) << c.name;
    }
}

TEST_F(UiButtonTest, ClickCallsTheBoundOperationWithItsArgumentThenTheHandlers) {
    Button& b = MakeButton("Vietnamese");
    b.onClick = Bind(probe, "SettingLanguage", 1);
    std::vector<int> seen;
    // Records what the operation has stored by the time the handler runs. If handlers ran first,
    // this would note -1 instead of 1.
    b.clicked.Add(&probe, [&] { seen.push_back(probe.lastLanguage); });
    Tap();
    EXPECT_EQ(probe.lastLanguage, 1);
    EXPECT_EQ(seen, std::vector<int>{1}) << "handlers run after the operation";
}

TEST_F(UiButtonTest, ClickThatHidesItsOwnPanelRunsOnceAndLeavesNothingHeld) {
    Button& close = MakeButton("Close");
    // The panel goes inactive in the middle of its own button's click. The click must still count
    // once, and the button must not be left pressed.
    probe.onClick = [&] { panel.SetActive(false); };
    // Made after Close and at the same spot, but in the lower layer, so Close takes the first tap.
    Button& beneath = MakeButton("Beneath", &under);
    Tap();
    EXPECT_EQ(close.ClickCount(), 1);
    EXPECT_FALSE(close.IsPressed());
    Tap();
    EXPECT_EQ(close.ClickCount(), 1);
    EXPECT_EQ(beneath.ClickCount(), 1) << "with the panel gone the next tap reaches what was beneath";
}

TEST_F(UiButtonTest, BindingWhoseTargetIsGoneStillCountsTheClick) {
    Button& b = MakeButton("B");
    int handled = 0;
    // Added under the button and not under the probe, since the probe is about to be removed.
    b.clicked.Add(&b, [&] { ++handled; });
    // The binding still refers to the removed component. The click must skip the operation, yet
    // count and call its handlers.
    services.RemoveComponent(probe);
    Tap();
    EXPECT_EQ(b.ClickCount(), 1);
    EXPECT_EQ(handled, 1);
}
