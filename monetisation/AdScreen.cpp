/*
 * Mirrors two ad services onto one panel by polling them. Each frame OnFrame asks Showing which ad
 * is up, shows or hides the panel, and refreshes the label and the countdown text. CloseAd and
 * ClickAd ask the services in the same order as Showing, mediation first, so a tap reaches the ad
 * that is drawn. The frame work is done by the first instance alone, held in ins_.
 */
#include "monetisation/AdScreen.h"

#include <cmath>

#include "platform/media/Localization.h"
#include "platform/runtime/World.h"
#include "platform/services/Services.h"

AdScreen* AdScreen::ins_ = nullptr;

FACILITY_REGISTER(AdScreen, eng::Component) {
    d.Field("panel", &AdScreen::panel);
    d.Field("panelGroup", &AdScreen::panelGroup);
    d.Field("lblFormat", &AdScreen::lblFormat);
    d.Field("txtCountdown", &AdScreen::txtCountdown);
    d.Field("banner", &AdScreen::banner);
    d.Op("CloseAd", &AdScreen::CloseAd);
    d.Op("ClickAd", &AdScreen::ClickAd);
}

namespace {

const char* FormatEntry(eng::AdFormat f) {
    switch (f) {
    case eng::AdFormat::Interstitial:
        return "Interstitial";
    case eng::AdFormat::Rewarded:
        return "Rewarded";
    case eng::AdFormat::AppOpen:
        return "AppOpen";
    case eng::AdFormat::Banner:
        return "Banner";
    }
    return "Interstitial";
}

} // namespace

void AdScreen::OnCreate() {
    if (!ins_) {
        ins_ = this;
        GetWorld().KeepAcrossLoads(Object());
    }
}

void AdScreen::OnDestroy() {
    // A later copy being destroyed must not clear the pointer to the instance in use.
    if (ins_ == this) ins_ = nullptr;
}

std::optional<eng::ShowingAd> AdScreen::Showing() const {
    if (auto s = eng::Services::Ads().Showing()) return s;
    return eng::Services::AppOpen().Showing();
}

void AdScreen::CloseAd() {
    if (eng::Services::Ads().Showing())
        eng::Services::Ads().CloseByUser();
    else if (eng::Services::AppOpen().Showing())
        eng::Services::AppOpen().CloseByUser();
}

void AdScreen::ClickAd() {
    if (eng::Services::Ads().Showing())
        eng::Services::Ads().ClickByUser();
    else if (eng::Services::AppOpen().Showing())
        eng::Services::AppOpen().ClickByUser();
}

void AdScreen::OnFrame() {
    if (ins_ != this) return;
    // Handled before the panel test, so the banner strip works even when no panel is set.
    if (banner) {
        bool visible = eng::Services::Ads().BannerVisible();
        if (banner->ActiveSelf() != visible) banner->SetActive(visible);
    }
    auto showing = Showing();
    if (!panel) return;
    if (!showing) {
        if (panel->ActiveSelf()) panel->SetActive(false);
        return;
    }
    if (!panel->ActiveSelf()) panel->SetActive(true);
    if (panelGroup) panelGroup->blocksInput = !showing->closesItself;
    // The entry is set on a change of format, or while the label is still empty. The second test
    // covers an ad whose format equals the starting value of shownFormat_.
    if (lblFormat && (shownFormat_ != showing->format || lblFormat->entry.empty())) {
        shownFormat_ = showing->format;
        lblFormat->SetEntry("ads", FormatEntry(showing->format));
    }
    if (!txtCountdown) return;
    // Rounded up: 4.2 seconds left reads 5, and 0 comes only when the time is over, so the closing
    // text does not appear early.
    int seconds = int(std::ceil(showing->secondsLeft));
    std::string entry = seconds > 0                                  ? "Countdown"
                        : showing->format == eng::AdFormat::Rewarded ? "RewardReady"
                                                                     : "CanClose";
    std::string text = eng::Localization::Get().Get("ads", entry);
    // Texts without the placeholder, such as the closing ones may be, stay as they are.
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, std::to_string(seconds));
    if (txtCountdown->text != text) txtCountdown->SetText(text); // follows the locale too
}
