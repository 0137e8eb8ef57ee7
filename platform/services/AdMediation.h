#pragma once
// The mediation ad service: interstitials, rewarded videos and a banner, with impression revenue data.
// This base is the do-nothing service installed at boot: nothing is ever ready and no event fires.
// Every event of a real service (or a stand-in) is delivered on the frame loop, never inside a call.
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/Event.h"
#include "platform/services/AdTypes.h"
#include "platform/services/ServiceError.h"

namespace eng {

class AdMediation {
  public:
    struct RewardedEvents {
        Event<const AdInfo&> onAdReady; // a video is available
        Event<const ServiceError&> onAdLoadFailed;
        Event<const AdInfo&> onAdOpened;
        Event<const AdInfo&> onAdClosed;
        Event<const AdPlacement&, const AdInfo&> onAdRewarded;
        Event<const ServiceError&, const AdInfo&> onAdShowFailed;
        Event<const AdPlacement&, const AdInfo&> onAdClicked;
    };
    struct InterstitialEvents {
        Event<const AdInfo&> onAdReady;
        Event<const ServiceError&> onAdLoadFailed;
        Event<const AdInfo&> onAdOpened;
        Event<const AdInfo&> onAdClicked;
        Event<const ServiceError&, const AdInfo&> onAdShowFailed;
        Event<const AdInfo&> onAdClosed;
        Event<const AdInfo&> onAdShowSucceeded;
    };
    struct BannerEvents {
        Event<const AdInfo&> onAdLoaded;
        Event<const ServiceError&> onAdLoadFailed;
        Event<const AdInfo&> onAdClicked;
        Event<const AdInfo&> onAdScreenPresented; // the banner opened a full screen
        Event<const AdInfo&> onAdScreenDismissed; // that screen closed
        Event<const AdInfo&> onAdLeftApplication;
    };

    virtual ~AdMediation() = default;

    RewardedEvents rewarded;
    InterstitialEvents interstitial;
    BannerEvents banner;
    Event<> onInitCompleted;
    Event<const ImpressionData&> onImpressionData;

    // The provider's name as reported with revenue ("ad_platform").
    virtual std::string_view ProviderName() const { return "none"; }

    // Start-up, in the order the game makes these calls.
    // Rewards reported to the game itself (true) rather than only to a server.
    virtual void SetClientSideCallbacks(bool on) {}
    // Writes the service's integration self-check to the log.
    virtual void ValidateIntegration() {}
    // Starts the service with the app key (a setting); onInitCompleted follows.
    virtual void Init(const std::string& appKey) {}
    // Whether the user consented to personalised ads; may change at any time.
    virtual void SetConsent(bool consent) {}
    // Let the service follow network reachability.
    virtual void SetNetworkStateTracking(bool on) {}
    // The app was paused (true) or resumed (false).
    virtual void NotifyPause(bool paused) {}

    virtual bool IsInterstitialReady() { return false; }
    // Requests an interstitial; interstitial.onAdReady or onAdLoadFailed follows.
    virtual void LoadInterstitial() {}
    // Shows the loaded interstitial: onAdOpened, onAdShowSucceeded ... onAdClosed, or onAdShowFailed.
    virtual void ShowInterstitial(const std::string& placement = "") {}

    virtual bool IsRewardedAvailable() { return false; }
    // Requests a rewarded video; rewarded.onAdReady or onAdLoadFailed follows.
    virtual void LoadRewarded() {}
    // Shows the loaded video: onAdOpened, then onAdRewarded if watched, onAdClosed; or onAdShowFailed.
    virtual void ShowRewarded(const std::string& placement = "") {}

    // Requests a banner of `size` at `position`; banner.onAdLoaded or onAdLoadFailed follows.
    // A loaded banner is displayed unless hidden.
    virtual void LoadBanner(BannerSize size, BannerPosition position) {}
    virtual void ShowBanner() {}
    virtual void HideBanner() {}
    virtual void DestroyBanner() {}

    // A desktop has no ad screens of its own: the game draws the full-screen ad and the banner strip
    // from these and passes the person's close and click on. A phone's service draws its own ads, so
    // these report nothing there.
    virtual std::optional<ShowingAd> Showing() const { return std::nullopt; }
    virtual void CloseByUser() {}
    virtual void ClickByUser() {}
    virtual bool BannerVisible() const { return false; }
};

} // namespace eng
