// What the scripted runner and the state dump ask of the UI: buttons by their bound operation,
// taps at their centre through covers, drags of the look area, lists of panels and buttons.
#include <gtest/gtest.h>

#include "platform/media/Button.h"
#include "platform/media/Canvas.h"
#include "platform/media/DragArea.h"
#include "platform/media/Image.h"
#include "platform/media/UiSystem.h"

using namespace eng;

namespace {
// Exercises the calls by which a script plays the game and reads its state. Buttons are bound to
// operations of a registered settings component, found again by the text of that call, and pressed
// or dragged through ordinary pointer input. Scripted presses and drags take effect only as the
// world ticks, so tests check the return value at once and the recorded calls after a frame. The
// last test covers the lists of panels and buttons.
class UiRunnerSettings : public Component {
    FACILITY_DECLARE(UiRunnerSettings)
  public:
    std::vector<int> languages;
    void SettingLanguage(int id) { languages.push_back(id); }
    // Shares the list with the language ids, and 100 or -100 cannot be mistaken for one of them.
    void ActivePause(bool active) { languages.push_back(active ? 100 : -100); }
};
} // namespace

FACILITY_REGISTER(UiRunnerSettings, Component) {
    // The names given here are those MakeButton looks up and those that appear in the call text,
    // as in "UiRunnerSettings.SettingLanguage(1)".
    d.Op("SettingLanguage", &UiRunnerSettings::SettingLanguage);
    d.Op("ActivePause", &UiRunnerSettings::ActivePause);
}

namespace {
struct Look : Component {
    std::vector<vec2> deltas;
    void OnDrag(const DragEvent& e) override { deltas.push_back(e.delta); }
};

struct UiRunnerTest : ::testing::Test {
    World world;
    InputState input{world};
    UiSystem ui{world, input};
    UiRunnerSettings& settings = world.CreateObject("Settings").AddComponent<UiRunnerSettings>();
    SceneObject& hud = world.CreateObject("HUD");
    // Child can be called this early because world and hud are declared above and already exist.
    // The order also puts this panel before PanelLanguage in the scene.
    SceneObject& play = Child("PanelGamePlay", hud);
    SceneObject& language = Child("PanelLanguage", hud);

    UiRunnerTest() { hud.AddComponent<Canvas>(); }

    SceneObject& Child(const char* name, SceneObject& parent) { return world.CreateObject(name, &parent); }
    // The position is the button's lower-left corner in reference units, so buttons placed at x
    // 300 and x 600, each 200 wide, do not overlap.
    Button& MakeButton(const char* name, SceneObject& parent, const char* op, OpArg arg, vec2 at) {
        auto& o = Child(name, parent);
        o.AddComponent<UiRect>().Pin({0, 0}, at, {200, 100});
        o.AddComponent<Image>();
        auto& b = o.AddComponent<Button>();
        b.onClick.target = Ref<Component>(&settings);
        b.onClick.className = "UiRunnerSettings";
        // The operation is taken from the registry by name, so the class has to be registered with
        // it.
        b.onClick.op = ComponentRegistry::Get().Find("UiRunnerSettings")->FindOp(op);
        b.onClick.arg = std::move(arg);
        return b;
    }
};
} // namespace

TEST_F(UiRunnerTest, FindsTheTopmostUsableButtonByItsCall) {
    Button& english = MakeButton("English", language, "SettingLanguage", 0, {300, 300});
    Button& vietnamese = MakeButton("Vietnamese", language, "SettingLanguage", 1, {600, 300});
    Button& pause = MakeButton("BtnPause", play, "ActivePause", true, {900, 300});
    EXPECT_EQ(ui.FindButton("UiRunnerSettings.SettingLanguage(1)"), &vietnamese);
    EXPECT_EQ(ui.FindButton("UiRunnerSettings.SettingLanguage(0)"), &english);
    EXPECT_EQ(ui.FindButton("UiRunnerSettings.ActivePause(true)"), &pause);
    EXPECT_EQ(ui.FindButton("UiRunnerSettings.SettingLanguage(2)"), nullptr);

    // A second button with the same call, drawn above: it is the one found.
    Button& again = MakeButton("Again", hud, "SettingLanguage", 1, {1200, 300});
    EXPECT_EQ(ui.FindButton("UiRunnerSettings.SettingLanguage(1)"), &again);
    // A button that cannot be used is passed over, and the search falls back to the one drawn
    // below.
    again.interactable = false;
    EXPECT_EQ(ui.FindButton("UiRunnerSettings.SettingLanguage(1)"), &vietnamese);
    // Hiding the panel takes its button out of the search, and the other match is already off.
    language.SetActive(false);
    EXPECT_EQ(ui.FindButton("UiRunnerSettings.SettingLanguage(1)"), nullptr);
}

TEST_F(UiRunnerTest, PressTapsTheCentreAndSaysWhetherItGotThere) {
    Button& vietnamese = MakeButton("Vietnamese", language, "SettingLanguage", 1, {600, 300});
    EXPECT_TRUE(ui.PressButton(vietnamese));
    EXPECT_TRUE(settings.languages.empty()) << "the click lands at the next frame's input step";
    world.Tick();
    EXPECT_EQ(settings.languages, std::vector<int>{1});
    EXPECT_TRUE(input.PointerDownThisFrame()) << "a scripted press is a touch like any other";

    // Created last and without a UiRect, it covers the whole canvas above the button.
    auto& popup = Child("PopupPause", hud);
    popup.AddComponent<Image>();
    std::string caughtBy;
    // On failure the second argument receives the path of the object that caught the tap.
    EXPECT_FALSE(ui.PressButton(vietnamese, &caughtBy));
    EXPECT_EQ(caughtBy, "HUD/PopupPause");
    world.Tick();
    EXPECT_EQ(settings.languages.size(), 1u);
}

TEST_F(UiRunnerTest, ButtonOffTheScreenCannotBePressed) {
    // Far past the right edge: the canvas is 1920 reference units wide at 16:9.
    Button& b = MakeButton("Hidden", play, "ActivePause", true, {3000, 300});
    EXPECT_FALSE(ui.PressButton(b));
    world.Tick();
    EXPECT_TRUE(settings.languages.empty());
}

TEST_F(UiRunnerTest, ScriptedDragSendsOneEventAFrameThenReleases) {
    auto& area = Child("LookArea", play);
    area.AddComponent<UiRect>().Stretch();
    auto& drag = area.AddComponent<DragArea>();
    auto& look = world.CreateObject("Camera").AddComponent<Look>();
    drag.target = Ref<SceneObject>(&look.Object());
    EXPECT_EQ(ui.FindDragArea(), &drag);
    EXPECT_TRUE(ui.DragScripted(drag, {12, -3}, 4));
    // Ten frames for a drag of four: the spare ones show that no fifth event comes and that the
    // pointer is let go.
    world.RunFor(10.0f / 60.0f);
    EXPECT_EQ(look.deltas, std::vector<vec2>(4, vec2(12, -3)));
    EXPECT_FALSE(input.PointerHeld());
    EXPECT_EQ(ui.ScriptedDragLeft(), 0);

    // A group on the panel gates the areas below it, so the search finds none and a scripted drag
    // is refused.
    play.AddComponent<UiGroup>().interactable = false;
    EXPECT_EQ(ui.FindDragArea(), nullptr);
    EXPECT_FALSE(ui.DragScripted(drag, {12, -3}, 4));
    world.RunFor(10.0f / 60.0f);
    EXPECT_EQ(look.deltas.size(), 4u) << "a gated area gets nothing";
}

TEST_F(UiRunnerTest, ListsPanelsAndButtonsForTheStateDump) {
    MakeButton("BtnPause", play, "ActivePause", true, {900, 300});
    Button& off = MakeButton("BtnEnglish", language, "SettingLanguage", 0, {300, 300});
    auto& fade = language.AddComponent<UiGroup>();
    fade.alpha = 0.5f;
    off.interactable = false;
    auto& popups = Child("Popups", play);
    auto& shop = Child("PopupShop", popups);
    shop.AddComponent<UiGroup>().alpha = 0.5f;
    Child("Hidden", popups).AddComponent<UiGroup>();
    // Inactive, so it must stay out of the list although it has a group like PopupShop.
    popups.FindChild("Hidden")->SetActive(false);

    auto panels = ui.ListPanels();
    std::vector<std::string> paths;
    for (auto& p : panels)
        paths.push_back(p.path);
    // Popups itself is not listed, only the active popup in it. That popup comes right after its
    // panel in scene order, which makes PanelLanguage the third entry.
    EXPECT_EQ(paths, (std::vector<std::string>{"HUD/PanelGamePlay", "HUD/PanelGamePlay/Popups/PopupShop",
                                               "HUD/PanelLanguage"}));
    EXPECT_FLOAT_EQ(panels[2].alpha, 0.5f);

    auto buttons = ui.ListButtons();
    // Stops the test here if the count is wrong, as the lines below index the list.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].path, "HUD/PanelGamePlay/BtnPause");
    EXPECT_EQ(buttons[0].call, "UiRunnerSettings.ActivePause(true)");
    EXPECT_TRUE(buttons[0].clickable);
    EXPECT_EQ(buttons[1].call, "UiRunnerSettings.SettingLanguage(0)");
    EXPECT_FALSE(buttons[1].interactable);
    EXPECT_FALSE(buttons[1].clickable);
    // The button has no group of its own; the 0.5 comes from the group on its panel.
    EXPECT_FLOAT_EQ(buttons[1].alpha, 0.5f);
}
