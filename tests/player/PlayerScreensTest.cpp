// The player's screens as shipped in chapter 1: the recall button, the tutorial bubble and overlays
// and the offer popups lie inside the safe area of the desktop window and a wide phone, their buttons
// do not overlap, and every label fits in both languages; the look area lies under the HUD.
#include <gtest/gtest.h>

#include "core/LoadGameManager.h"
#include "core/MenuManager.h"
#include "menus/TutorialAction.h"
#include "platform/content/AssetCache.h"
#include "platform/media/Button.h"
#include "platform/media/DragArea.h"
#include "platform/media/Font.h"
#include "platform/media/Localization.h"
#include "platform/media/LocalizedText.h"
#include "platform/media/Text.h"
#include "platform/media/UiSystem.h"
#include "platform/runtime/Log.h"
#include "tests/app/GameHostFixture.h"

namespace {

// The tests share two helpers: Show switches an object on and runs a frame, then CheckUnder
// measures what lies below it. Rectangles are in screen pixels, so they hold only for the screen
// size set when they are read.
class PlayerScreensTest : public gamerun::GameHostFixture {
  protected:
    void SetUp() override {
        GameHostFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure is
        // tested here before a game is started on a host that did not come up.
        if (!HasFatalFailure()) StartNewGame();
    }
    eng::SceneObject& At(const std::string& path) {
        auto* o = host->World().FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // The frame run here also runs the per-frame game logic, which may change what was just shown;
    // a test that must avoid that calls SetActive directly.
    void Show(const std::string& path, bool active = true) {
        At(path).SetActive(active);
        host->World().Tick();
    }

    // The checks for everything under `root`, at both screen sizes and in both languages.
    void CheckUnder(const std::string& root) {
        // Four passes per root: two sizes times two locales. Size and locale are both set before
        // Check, which reads the rectangles and the label texts afresh each time.
        for (eng::vec2 screen : {eng::vec2(1280, 720), eng::vec2(2340, 1080)}) {
            host->Ui().SetScreenSize(screen);
            for (int locale : {0, 1}) {
                SCOPED_TRACE(root + " at " + std::to_string(int(screen.x)) + ", locale " +
                             std::to_string(locale));
                eng::Localization::Get().SelectLocale(locale);
                Check(At(root), screen);
            }
        }
        // Back to the starting size and locale, so rectangles a test reads after this call are
        // those of the 1280 x 720 window.
        host->Ui().SetScreenSize({1280, 720});
        eng::Localization::Get().SelectLocale(0);
    }
    void Check(eng::SceneObject& root, eng::vec2 screen) {
        std::vector<eng::Button*> buttons;
        std::vector<eng::Text*> texts;
        root.GetComponentsInChildren(buttons);
        root.GetComponentsInChildren(texts);
        // The safe area leaves a 5% margin on each side: at 1280 x 720 it runs from (64, 36) to
        // (1216, 684). The half pixel allowed below absorbs rounding, so a left edge at 63.5 still
        // passes.
        eng::vec2 lo = screen * 0.05f, hi = screen * 0.95f;
        auto inside = [&](eng::SceneObject& o) {
            auto r = host->Ui().RectOf(o);
            ASSERT_TRUE(r) << o.Path();
            EXPECT_TRUE(r->min.x >= lo.x - 0.5f && r->min.y >= lo.y - 0.5f && r->max.x <= hi.x + 0.5f &&
                        r->max.y <= hi.y + 0.5f)
                << o.Path() << " at (" << r->min.x << ", " << r->min.y << ")-(" << r->max.x << ", "
                << r->max.y << ")";
        };
        for (auto* b : buttons)
            inside(b->Object());
        // Starting j at i + 1 compares each pair once and no button with itself.
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                auto ra = host->Ui().RectOf(buttons[i]->Object()),
                     rb = host->Ui().RectOf(buttons[j]->Object());
                // Two rectangles are apart when a gap separates them on at least one axis.
                // Touching edges count as apart: one ending at x = 300 and one starting at 300
                // pass.
                bool apart = ra->max.x <= rb->min.x || rb->max.x <= ra->min.x || ra->max.y <= rb->min.y ||
                             rb->max.y <= ra->min.y;
                EXPECT_TRUE(apart) << buttons[i]->Object().Path() << " overlaps "
                                   << buttons[j]->Object().Path();
            }
        for (auto* t : texts) {
            // An empty label draws nothing, so neither its place nor its size is checked.
            if (t->text.empty()) continue;
            inside(t->Object());
            auto* node = host->Ui().NodeOf(t->Object());
            auto rect = host->Ui().RectOf(t->Object());
            ASSERT_TRUE(node && rect);
            std::string error;
            auto font = eng::AssetCache::Main().Get<eng::Font>(t->font, error);
            ASSERT_TRUE(font) << error;
            // Label units: the rectangle in pixels over the label's pixels per unit (its frame's scale too).
            float width = rect->Size().x / node->unitScale, height = rect->Size().y / node->unitScale;
            // Wrapping uses the label's own width in units: 300 pixels at a unitScale of 1.5 give
            // 200 units.
            auto lines = font->Wrap(t->text, t->fontSize, width);
            // Each wrapped line is measured again, so one that comes back wider than the label by
            // more than a unit fails.
            for (auto& line : lines)
                EXPECT_LE(font->LineWidth(line, t->fontSize), width + 1)
                    << t->Object().Path() << ": " << line;
            // Height is judged on the whole block: three lines of 40 units need 120, so a label
            // under 119 units high fails.
            EXPECT_LE(lines.size() * font->LineHeight(t->fontSize), height + 1)
                << t->Object().Path() << ": \"" << t->text << "\" needs " << lines.size() << " lines";
        }
    }
};

TEST_F(PlayerScreensTest, TheRecallButtonSitsWithTheDroneButtonWithoutOverlap) {
    Show("Player/Camera/DroneControls");
    Show("HUD/Play/PanelGamePlay/BtnControlFlyycam");
    // No frame after this: the look ray, resting on nothing, would hide the pick button again.
    At("HUD/Play/PanelGamePlay/BtnPick").SetActive(true);
    // This compares only buttons under the drone controls with each other; the HUD's buttons hang
    // under another root, so the loop below compares them with the recall button.
    CheckUnder("Player/Camera/DroneControls");
    auto recall = host->Ui().RectOf(At("Player/Camera/DroneControls/BtnCallBack"));
    for (const char* hud : {"HUD/Play/PanelGamePlay/BtnControlFlyycam", "HUD/Play/PanelGamePlay/BtnPick",
                            "HUD/Play/PanelGamePlay/BtnJump"}) {
        auto r = host->Ui().RectOf(At(hud));
        ASSERT_TRUE(recall && r);
        bool apart = recall->max.x <= r->min.x || r->max.x <= recall->min.x || recall->max.y <= r->min.y ||
                     r->max.y <= recall->min.y;
        EXPECT_TRUE(apart) << "the recall button overlaps " << hud;
    }
}

TEST_F(PlayerScreensTest, EveryTutorialBubbleFitsOnceSlidIn) {
    auto* tut = TutorialAction::ins;
    ASSERT_NE(tut, nullptr);
    for (int bubble = 1; bubble <= 6; ++bubble) {
        tut->ShowTutorialAction(true, bubble);
        // The bubble slides in, so it is measured only after 0.6 s, when it should have reached
        // its resting place.
        Run(0.6f);
        CheckUnder("Tutorials/BubbleFrame");
    }
}

TEST_F(PlayerScreensTest, TheTutorialOverlaysAndPopupsFit) {
    for (const char* panel : {"Tutorials/TutPick", "Tutorials/TutControlFlycam", "HUD/OfferPopups/Popup0",
                              "HUD/OfferPopups/Popup1"}) {
        Show(panel);
        CheckUnder(panel);
        // Hidden again before the next one, so these panels are not open on top of each other.
        Show(panel, false);
    }
}

TEST_F(PlayerScreensTest, TheLookAreaTakesOnlyWhatTheHudLeavesFree) {
    auto& ui = host->Ui();
    auto centre = ui.ScreenSize() * 0.5f;
    // The middle of the screen must reach the look area, while the same query over the jump button
    // must return that button's control.
    EXPECT_EQ(ui.HitTest(centre).object, &At("Player/LookHud/LookArea"));
    auto jump = ui.RectOf(At("HUD/Play/PanelGamePlay/BtnJump"));
    ASSERT_TRUE(jump);
    EXPECT_EQ(ui.HitTest(jump->Center()).control,
              At("HUD/Play/PanelGamePlay/BtnJump").GetComponent<eng::Button>());
    auto stick = ui.RectOf(At("HUD/Play/PanelGamePlay/ControlGame"));
    ASSERT_TRUE(stick);
    // Over the stick it is enough that the look area is not hit; which object takes the touch is
    // left open.
    EXPECT_NE(ui.HitTest(stick->Center()).object, &At("Player/LookHud/LookArea"));
}

} // namespace
