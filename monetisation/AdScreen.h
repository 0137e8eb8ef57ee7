#pragma once
// The full-screen ad and the banner strip as a player sees them on a desktop, where the ad services
// have no screens of their own: a panel over everything while an interstitial, a rewarded video or an
// app-open ad shows, labelled as an advertisement with its format, its countdown and a close button;
// the banner at the bottom while the mediation service shows it. Kept with the boot objects.
#include "platform/content/Declaration.h"
#include "platform/media/LocalizedText.h"
#include "platform/media/Text.h"
#include "platform/media/UiGroup.h"
#include "platform/services/AdTypes.h"

class AdScreen : public eng::Component {
    FACILITY_DECLARE(AdScreen)
  public:
    eng::Ref<eng::SceneObject> panel;
    // The panel's group: an ad that closes by itself (headless runs) is drawn without catching taps,
    // so scripts play on under it; one that waits for the person blocks everything beneath.
    eng::Ref<eng::UiGroup> panelGroup;
    // The format's name ("ads" table: "Interstitial", "Rewarded", "AppOpen").
    eng::Ref<eng::LocalizedText> lblFormat;
    // The countdown: entry "Countdown" with {0} for the seconds, then "RewardReady" or "CanClose".
    eng::Ref<eng::Text> txtCountdown;
    eng::Ref<eng::SceneObject> banner;

    // The close button: closes the ad on screen (a video before its countdown ends grants nothing).
    void CloseAd();
    // The ad's body: reports a click.
    void ClickAd();

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    static AdScreen* ins_;
    std::optional<eng::ShowingAd> Showing() const;
    eng::AdFormat shownFormat_ = eng::AdFormat::Banner;
};
