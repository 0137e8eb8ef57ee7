// The screens as shipped: every button, slider and label of the menu and the chapter HUD, with each
// panel open, lies inside the safe area of a landscape phone and of the desktop window, buttons do
// not overlap, and every localised label fits its rectangle in both languages.
#include <gtest/gtest.h>

#include "core/LoadGameManager.h"
#include "core/MenuManager.h"
#include "platform/content/AssetCache.h"
#include "platform/media/Button.h"
#include "platform/media/Font.h"
#include "platform/media/Localization.h"
#include "platform/media/LocalizedText.h"
#include "platform/media/Slider.h"
#include "platform/media/Text.h"
#include "platform/media/UiSystem.h"
#include "platform/runtime/Log.h"
#include "tests/app/GameHostFixture.h"

namespace {

// Runs the real screens in a game host and measures the rectangles the UI system gives them. A
// test brings up a screen, switches on the parts that start hidden, and has CheckScreen repeat its
// three checks at two screen sizes in two locales. Objects without a rectangle are skipped, so
// whatever should be checked must be shown first. Screen size and locale are shared by the whole
// host, and the helpers that change them set them back to 1280x720 and locale 0 at the end.
class ScreensTest : public gamerun::GameHostFixture {
  protected:
    // Every check for the screen as it is now, at each screen size and in each language.
    void CheckScreen(const std::string& what) {
        for (eng::vec2 screen : {eng::vec2(1280, 720), eng::vec2(2340, 1080)}) {
            host->Ui().SetScreenSize(screen);
            for (int locale : {0, 1}) {
                SCOPED_TRACE(what + " at " + std::to_string(int(screen.x)) + "x" +
                             std::to_string(int(screen.y)) + ", locale " + std::to_string(locale));
                // Selected before the checks because it changes the label texts, and with them the
                // line count that CheckLabelsFit measures.
                eng::Localization::Get().SelectLocale(locale);
                CheckSafeArea(screen);
                CheckNoOverlap();
                CheckLabelsFit();
            }
        }
        host->Ui().SetScreenSize({1280, 720});
        eng::Localization::Get().SelectLocale(0);
    }

    template <class T> std::vector<T*> Active() { return host->World().FindObjectsOfType<T>(); }

    bool OnScreen(const eng::SceneObject& o) { return host->Ui().RectOf(o).has_value(); }

    void CheckSafeArea(eng::vec2 screen) {
        // The safe area leaves out 5% at each edge: on 1280x720 it runs from 64 to 1216 across and
        // from 36 to 684 down. The checks below allow half a pixel for rounding.
        eng::vec2 lo = screen * 0.05f, hi = screen * 0.95f;
        auto check = [&](eng::SceneObject& o) {
            auto r = host->Ui().RectOf(o);
            // No rectangle means the object is not on screen now, which is no failure.
            if (!r) return;
            EXPECT_TRUE(r->min.x >= lo.x - 0.5f && r->min.y >= lo.y - 0.5f && r->max.x <= hi.x + 0.5f &&
                        r->max.y <= hi.y + 0.5f)
                << o.Path() << " at (" << r->min.x << ", " << r->min.y << ")-(" << r->max.x << ", "
                << r->max.y << ")";
        };
        for (auto* b : Active<eng::Button>())
            check(b->Object());
        for (auto* s : Active<eng::Slider>())
            check(s->Object());
        for (auto* t : Active<eng::Text>())
            if (!t->text.empty()) check(t->Object());
    }

    // Buttons of the same panel never overlap (a panel covering another is fine).
    void CheckNoOverlap() {
        auto buttons = Active<eng::Button>();
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                auto& a = buttons[i]->Object();
                auto& b = buttons[j]->Object();
                // Buttons are compared within one parent, so an open popup may lie over the HUD's
                // buttons.
                if (a.Parent() != b.Parent()) continue;
                auto ra = host->Ui().RectOf(a), rb = host->Ui().RectOf(b);
                if (!ra || !rb) continue;
                // Two rectangles are apart if one ends before the other begins on either axis.
                // Touching counts as apart: a button ending at x 200 and its neighbour starting at
                // 200 do not overlap.
                bool apart = ra->max.x <= rb->min.x || rb->max.x <= ra->min.x || ra->max.y <= rb->min.y ||
                             rb->max.y <= ra->min.y;
                EXPECT_TRUE(apart) << a.Path() << " overlaps " << b.Path();
            }
    }

    void CheckLabelsFit() {
        for (auto* t : Active<eng::Text>()) {
            // Text without a LocalizedText component is left out, as are empty labels; the fit is
            // checked for translated wording.
            if (t->text.empty() || !t->Object().GetComponent<eng::LocalizedText>()) continue;
            auto* node = host->Ui().NodeOf(t->Object());
            auto rect = host->Ui().RectOf(t->Object());
            if (!node || !rect) continue;
            std::string error;
            auto font = eng::AssetCache::Main().Get<eng::Font>(t->font, error);
            // Without the font nothing can be measured, so a failed load ends this check with the
            // cache's own message.
            ASSERT_TRUE(font) << error;
            // Canvas units per pixel from the screen's height (every canvas matches height at 1080).
            float units = 1080.0f / host->Ui().ScreenSize().y;
            // The rectangle is in pixels and the font size in canvas units, so the rectangle is
            // converted first. At a screen height of 720 the factor is 1.5, and a label 200 pixels
            // wide has 300 units for its text.
            float width = rect->Size().x * units, height = rect->Size().y * units;
            // Wrap to the label's width, then measure each line as well, so that a line still too
            // wide after wrapping is caught.
            auto lines = font->Wrap(t->text, t->fontSize, width);
            for (auto& line : lines)
                EXPECT_LE(font->LineWidth(line, t->fontSize), width + 1)
                    << t->Object().Path() << ": " << line;
            // Line count times line height must fit, with one unit to spare: three lines of 40
            // need 120 units, which passes in a rectangle of 119 and fails in one of 118.
            EXPECT_LE(lines.size() * font->LineHeight(t->fontSize), height + 1)
                << t->Object().Path() << ": \"" << t->text << "\" needs " << lines.size() << " lines";
        }
    }

    // Switches the object at this path on or off and ticks the world once, so the change has been
    // through a frame before anything is measured. A wrong path fails the test but leaves just
    // this helper; the caller goes on.
    void Show(const std::string& path, bool active = true) {
        auto* o = host->World().FindByPath(path);
        ASSERT_NE(o, nullptr) << path;
        o->SetActive(active);
        host->World().Tick();
    }
};

TEST_F(ScreensTest, MainMenuAndItsPanels) {
    CheckScreen("main menu");
    for (const char* panel : {"MenuCanvas/Setting", "MenuCanvas/Language", "MenuCanvas/Quit"}) {
        // The sub-panels replace the main panel in the menu, so it is hidden while one of them is
        // measured and brought back afterwards.
        Show("MenuCanvas/MainMenu", false);
        Show(panel);
        CheckScreen(panel);
        Show(panel, false);
        Show("MenuCanvas/MainMenu");
    }
}

TEST_F(ScreensTest, ChapterHudAndItsPanels) {
    StartNewGame();
    // These parts are switched on explicitly so that they have rectangles to check; the fullest
    // HUD is the hardest one to fit.
    Show("HUD/Play/PanelGamePlay/BtnPick");
    Show("HUD/Play/PanelGamePlay/BtnControlFlyycam");
    Show("HUD/Play/PanelGamePlay/BtnShop/NotiShop");
    CheckScreen("play HUD");
    // These panels open over the HUD, which stays on, so both are measured together.
    for (const char* panel : {"HUD/PopupPause", "HUD/PanelWin", "HUD/PanelLose"}) {
        Show(panel);
        CheckScreen(panel);
        Show(panel, false);
    }
}

// The banner stays up while the player plays a chapter: it must not hide a button, even one taps go
// through.
TEST_F(ScreensTest, TheBannerCoversNoButtonOfTheHud) {
    auto checkClear = [&](const std::string& what) {
        for (eng::vec2 screen : {eng::vec2(1280, 720), eng::vec2(2340, 1080)}) {
            host->Ui().SetScreenSize(screen);
            auto* bannerObject = host->World().FindByPath("AdScreen/Banner");
            ASSERT_NE(bannerObject, nullptr);
            auto banner = host->Ui().RectOf(*bannerObject);
            // The banner has to be on screen, or the loop below would have nothing to compare with
            // and would pass for no reason.
            ASSERT_TRUE(banner) << what << ": the banner is not on screen";
            // Unlike CheckNoOverlap, this compares the banner with buttons under any parent, the
            // drone controls included.
            for (auto* b : Active<eng::Button>()) {
                auto r = host->Ui().RectOf(b->Object());
                if (!r) continue;
                bool apart = banner->max.x <= r->min.x || r->max.x <= banner->min.x ||
                             banner->max.y <= r->min.y || r->max.y <= banner->min.y;
                EXPECT_TRUE(apart) << what << " at " << screen.x << "x" << screen.y << ": the banner covers "
                                   << b->Object().Path();
            }
        }
        host->Ui().SetScreenSize({1280, 720});
    };
    StartNewGame();
    Show("HUD/Play/PanelGamePlay/BtnPick");
    Show("HUD/Play/PanelGamePlay/BtnControlFlyycam");
    // The drone controls hang under the player's camera and not under the HUD, so they need their
    // own line here.
    Show("Player/Camera/DroneControls");
    checkClear("play HUD");
}

TEST_F(ScreensTest, TheLoadingScreenIsDrawnAboveEveryScenesUi) {
    StartNewGame();
    Show("HUD/PopupPause");
    auto* loading = host->World().FindByPath("LoadingGame/Panel");
    ASSERT_NE(loading, nullptr);
    loading->SetActive(true);
    // Both the pause popup and the loading panel are open, and the hit test at the centre tells
    // which of them is on top.
    auto centre = host->Ui().ScreenSize() * 0.5f;
    auto hit = host->Ui().HitTest(centre);
    ASSERT_NE(hit.object, nullptr);
    // Searching backwards from position 0 can match nowhere but at the start, so this asks whether
    // the path begins with "LoadingGame". Any child of the panel may be the object hit.
    EXPECT_EQ(hit.object->Path().rfind("LoadingGame", 0), 0u) << hit.object->Path();
}

} // namespace
