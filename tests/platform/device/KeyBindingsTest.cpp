// Which button a desktop action presses: patterns, preference order, covers and groups.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/device/DeviceInput.h"
#include "platform/device/KeyBindings.h"
#include "platform/media/Button.h"
#include "platform/media/Canvas.h"
#include "platform/media/DragArea.h"
#include "platform/media/Image.h"
#include "platform/media/UiGroup.h"
#include "platform/media/UiSystem.h"

using namespace eng;

namespace {
// Checks how a named action finds the on-screen button it should click, how the table of actions
// loads from JSON, and how a free point of the look area is picked. The target tests build a small
// HUD through Rig, whose buttons all aim at this empty probe but carry whatever class name a test
// gives them, so patterns are matched against made-up calls. Later siblings lie on top, so the
// order in which a test creates its rectangles decides what covers what. The loading tests need no
// UI: they read the shipped table, or broken ones written to a temporary directory.
class BindingProbe : public Component {
    FACILITY_DECLARE(BindingProbe)
  public:
    void EventA() {}
    void Open(bool) {}
};
} // namespace

// Btn looks its op up by these strings, so a name used in a test has to be registered here first.
FACILITY_REGISTER(BindingProbe, Component) {
    d.Op("EventA", &BindingProbe::EventA);
    d.Op("Open", &BindingProbe::Open);
}

namespace {
// A pattern has to account for the whole call, and a star stands for any run of characters, even
// none. "a*b*c" takes "aXbYbZc" by letting the second star cover "YbZ", but refuses "aXcYb"
// because nothing may follow the final c.
TEST(KeyBindingsMatch, Patterns) {
    struct Case {
        const char* pattern;
        const char* call;
        bool match;
    } cases[] = {
        {"PlayerManager.PickItem", "PlayerManager.PickItem", true},
        {"PlayerManager.PickItem", "PlayerManager.PickItems", false},
        {"*.CloseShop", "ShopManager.CloseShop", true},
        {"*.CloseShop", "ShopManager.CloseShopNow", false},
        {"*(false)", "MenuManager.ActiveSetting(false)", true},
        {"*(false)", "MenuManager.ActiveSetting(true)", false},
        {"*Pause*", "SettingControler.ActivePause(true)", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXcYb", false},
        {"*", "", true},
        {"", "x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyBindings::Matches(c.pattern, c.call), c.match) << c.pattern << " ~ " << c.call;
}

// A 1920 x 1080 HUD with buttons placed by lower-left corner in canvas units.
struct Rig {
    // Members are built in the order declared: input takes the world, and ui takes both, so these
    // three have to stay in this order.
    World world;
    InputState input{world};
    UiSystem ui{world, input};
    BindingProbe& probe = world.CreateObject("Probe").AddComponent<BindingProbe>();
    SceneObject& hud = world.CreateObject("HUD");

    Rig() {
        hud.AddComponent<Canvas>();
        ui.SetScreenSize({1920, 1080});
    }
    SceneObject& Rect(const char* name, SceneObject& parent, vec2 corner, vec2 size) {
        SceneObject& o = world.CreateObject(name, &parent);
        auto& r = o.AddComponent<UiRect>();
        // Anchor and pivot are both the parent's and the rectangle's own lower-left corner, which
        // makes `corner` a plain offset in canvas units.
        r.Pin({0, 0}, corner, size);
        r.pivot = {0, 0};
        return o;
    }
    // Builds a 100 x 100 button whose call reads as className, op and argument, for example
    // "Settings.Open(true)"; with no argument it is just "X.EventA".
    Button& Btn(const char* name, SceneObject& parent, vec2 corner, const char* className, const char* op,
                OpArg arg = {}) {
        SceneObject& o = Rect(name, parent, corner, {100, 100});
        // The image gives the button something for the pointer to hit; the popup further down
        // blocks taps with nothing but an image.
        o.AddComponent<Image>();
        auto& b = o.AddComponent<Button>();
        b.onClick.target = Ref<Component>(&probe);
        // The op comes from the probe's registration whatever className says, so the class name
        // only affects matching.
        b.onClick.op = ComponentRegistry::Get().Find("BindingProbe")->FindOp(op);
        b.onClick.className = className;
        b.onClick.arg = std::move(arg);
        return b;
    }
};

TEST(KeyBindingsTarget, EarlierCallsWinOverHigherButtons) {
    Rig r;
    // Keys and pads stay empty because Target goes by the calls alone. Open(true) on Pause fails
    // "*(false)" and is found by the second pattern; once Close offers Open(false), the first
    // pattern has a match and the second no longer matters.
    ButtonAction back{"back", {}, {}, false, {"*(false)", "Settings.Open(true)"}};
    Button& pause = r.Btn("Pause", r.hud, {1700, 900}, "Settings", "Open", true);
    EXPECT_EQ(KeyBindings::Target(r.ui, back), &pause);
    Button& close = r.Btn("Close", r.hud, {100, 100}, "Menu", "Open", false);
    EXPECT_EQ(KeyBindings::Target(r.ui, back), &close) << "closing a panel comes before pausing";
}

TEST(KeyBindingsTarget, TopmostOfEqualMatches) {
    Rig r;
    ButtonAction a{"a", {}, {}, false, {"X.EventA"}};
    r.Btn("Lower", r.hud, {0, 0}, "X", "EventA");
    // The two buttons sit side by side without overlapping, so what makes this one topmost is
    // being the later child, not its place on the screen.
    Button& upper = r.Btn("Upper", r.hud, {500, 0}, "X", "EventA");
    EXPECT_EQ(KeyBindings::Target(r.ui, a), &upper);
}

TEST(KeyBindingsTarget, SkipsButtonsATapWouldNotReach) {
    Rig r;
    ButtonAction a{"a", {}, {}, false, {"X.EventA"}};
    Button& covered = r.Btn("Covered", r.hud, {0, 0}, "X", "EventA");
    // Created after the button and 400 units wide and high, so it hides the whole 100 x 100
    // button.
    SceneObject& cover = r.Rect("Popup", r.hud, {0, 0}, {400, 400});
    cover.AddComponent<Image>();
    EXPECT_EQ(KeyBindings::Target(r.ui, a), nullptr) << "a popup over the button takes the tap";
    EXPECT_FALSE(KeyBindings::Press(r.ui, a));

    // From here one obstacle is swapped for the next: the cover goes before the button is
    // disabled, and the button is enabled again before its group is disabled, so each null has a
    // single cause.
    cover.SetActive(false);
    covered.interactable = false;
    EXPECT_EQ(KeyBindings::Target(r.ui, a), nullptr);
    covered.interactable = true;
    covered.Object().AddComponent<UiGroup>().interactable = false;
    EXPECT_EQ(KeyBindings::Target(r.ui, a), nullptr);
}

// Press returns true once it has found a target, but the click is counted only when the world
// ticks, so a caller can't rely on its effect within the same frame.
TEST(KeyBindingsTarget, PressClicksOnTheNextFrame) {
    Rig r;
    ButtonAction a{"a", {}, {}, false, {"X.EventA"}};
    Button& b = r.Btn("B", r.hud, {0, 0}, "X", "EventA");
    ASSERT_TRUE(KeyBindings::Press(r.ui, a));
    EXPECT_EQ(b.ClickCount(), 0);
    r.world.Tick();
    EXPECT_EQ(b.ClickCount(), 1);
}

TEST(KeyBindingsTable, TheShippedTableLoadsWithEveryAction) {
    KeyBindings table;
    std::vector<ContentError> errors;
    AssetCache assets(std::string(FACILITY_SOURCE_DIR) + "/content");
    ASSERT_TRUE(KeyBindings::Load(assets.Root() + "/input/bindings.json", table, errors, assets))
        << JoinErrors(errors);
    for (const char* name : {"pick", "jump", "fly", "recall", "back"})
        EXPECT_TRUE(table.Find(name)) << name;
    EXPECT_EQ(table.Find("nothing"), nullptr);
    const ButtonAction* back = table.Find("back");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pads, (std::vector<std::string>{"b", "start"}));
    // Calls are tried in order, so the last entry is used only when no earlier one finds a button.
    EXPECT_EQ(back->calls.back(), "SettingControler.ActivePause(true)") << "pausing comes last";
    EXPECT_TRUE(table.Find("pick")->mouseLeftWhilePlaying);
}

TEST(KeyBindingsTable, ABrokenTableNamesEachErrorAndKeepsTheTableItWasGiven) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("facility_bindings_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* text;
        std::vector<std::string> errors; // each "pointer: fragment", or "line:column: fragment"
    };
    // Syntax errors carry line and column: the first text is 60 characters long, so its error is
    // at column 61, just past the end, and in the second the repeated key starts at column 61. The
    // third text shows that wrong types and unknown fields are reported alone, without "Nokey" or
    // the empty calls; the fourth has a sound structure, so its values are checked and every
    // problem is listed in one go.
    const Case cases[] = {
        {R"({"actions": [{"name": "a", "keys": ["E"], "calls": ["X.A"]},)", {"1:61: malformed JSON"}},
        {R"({"actions": [{"name": "a", "keys": ["E"], "calls": ["X.A"], "calls": ["X.B"]}]})",
         {"1:61: /actions/0/calls: the key \"calls\" is written twice"}},
        {R"({"actions": [{"name": "a", "keys": ["Nokey"], "pads": ["z"], "calls": ["X.A"]},
                         {"name": "a", "keys": "E", "calls": ["X.A"]}, {"name": "c", "calls": []}], "extra": 1})",
         {"/actions/1/keys: expected an array", "/extra: unknown field"}},
        {R"({"actions": [{"name": "a", "keys": ["Nokey"], "pads": ["z"], "calls": ["X.A"]},
                         {"name": "a", "keys": ["E"], "calls": ["X.A"]}, {"name": "", "calls": []}]})",
         {"/actions/0/keys/0: unknown key name \"Nokey\"",
          "/actions/0/pads/0: unknown controller button \"z\"",
          "/actions/1/name: the action \"a\" is bound twice", "/actions/2/name: an action needs a name",
          "/actions/2/calls: an action needs at least one call", "/actions/2: an action needs a key"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Load opens it; opening it also empties the file left by the previous case.
        std::ofstream(dir / "bindings.json") << c.text;
        KeyBindings table({ButtonAction{"kept", {"K"}, {}, false, {"X.A"}}});
        std::vector<ContentError> errors;
        AssetCache assets(dir.string());
        EXPECT_FALSE(KeyBindings::Load((dir / "bindings.json").string(), table, errors, assets));
        // Has to stop the test on a mismatch, since the loop below indexes both lists with the
        // same counter.
        ASSERT_EQ(errors.size(), c.errors.size()) << JoinErrors(errors);
        for (size_t i = 0; i < errors.size(); ++i) {
            std::string text = errors[i].Text();
            // Searching backwards from position 0 can only match at the start, so this checks that
            // the message begins with the file's path.
            EXPECT_EQ(text.rfind((dir / "bindings.json").string(), 0), 0u) << text;
            EXPECT_NE(text.find(c.errors[i]), std::string::npos) << text;
        }
        EXPECT_TRUE(table.Find("kept")) << "a failed load leaves the table as it was";
    }
    fs::remove_all(dir);
}

TEST(LookPoint, FindsAnUncoveredPartOfTheLookArea) {
    Rig r;
    SceneObject& look = r.Rect("Look", r.hud, {0, 0}, {1920, 1080});
    auto& area = look.AddComponent<DragArea>();
    vec2 p;
    ASSERT_TRUE(DeviceInput::LookPoint(r.ui, area, p));
    // With nothing in the way the centre is chosen: half of 1920 x 1080.
    EXPECT_EQ(p, vec2(960, 540));

    // A crosshair that catches the pointer over the centre does not stop the look.
    SceneObject& cross = r.Rect("Crosshair", r.hud, {935, 515}, {50, 50});
    cross.AddComponent<Image>();
    ASSERT_TRUE(DeviceInput::LookPoint(r.ui, area, p));
    // The crosshair spans 935 to 985 by 515 to 565 and so hides (960, 540); the point returned
    // must be another one where the pointer really reaches the area.
    EXPECT_EQ(r.ui.HitTest(p).control, &area);

    // A full-screen popup does: the mouse is released in popups.
    SceneObject& popup = r.Rect("Popup", r.hud, {0, 0}, {1920, 1080});
    popup.AddComponent<Image>();
    EXPECT_FALSE(DeviceInput::LookPoint(r.ui, area, p));
    // ...unless it lets the pointer through.
    popup.AddComponent<UiGroup>().blocksInput = false;
    EXPECT_TRUE(DeviceInput::LookPoint(r.ui, area, p));

    // The window asks in the layout it found the area in: the same answers.
    popup.SetActive(false);
    cross.GetTransform().SetLocalScale(vec3(30)); // covers the centre and most of the area
    // Comes after the scale change, so the layout that the next call reuses through its `true`
    // argument already has the enlarged crosshair.
    ASSERT_EQ(r.ui.FindDragArea(), &area);
    vec2 laidOut;
    ASSERT_TRUE(DeviceInput::LookPoint(r.ui, area, laidOut, true));
    ASSERT_TRUE(DeviceInput::LookPoint(r.ui, area, p));
    EXPECT_EQ(laidOut, p);
    // Equal answers alone could both be the covered centre; this rules that out.
    EXPECT_NE(p, vec2(960, 540));
}

} // namespace
