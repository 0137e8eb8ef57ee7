#pragma once
// The app's one advertising manager, kept across every scene load: keeps an interstitial, a rewarded
// video and a banner loaded through the mediation service, shows them on request, retries failed
// loads a bounded number of times, and turns the service's events into the game's two callbacks
// (the interstitial closed, the reward was granted).
#include <memory>
#include <string>

#include "platform/content/Declaration.h"
#include "platform/runtime/Event.h"
#include "platform/services/AdTypes.h"
#include "platform/services/AppOpenAd.h"
#include "platform/services/ServiceError.h"

// The screen orientation the app runs in (content; nothing reads it).
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class ManagerAds : public eng::Component {
    FACILITY_DECLARE(ManagerAds)
  public:
    // The single instance (the first one); cleared when it is destroyed.
    static ManagerAds* ins;

    // Automatic reloads after failed loads stop once a format's counter passes this.
    static constexpr int kMaxLoadRetries = 10;

    // Mediation app keys, 8 lowercase hex characters; taken from the service settings when empty.
    std::string appKeyAndroid;
    std::string appKeyIOS;
    std::string appKeyUnexpected = "unexpected_platform";
    // The key in use, chosen at start.
    std::string appKey;
    bool autoStartBanner = true;
    eng::BannerPosition bannerPosition = eng::BannerPosition::Bottom;
    // True once the video started by the last ShowRewarded granted its reward.
    bool receivedRewardComplete = false;
    // The pending interstitial-closed callback; dropped when its owner is gone.
    eng::OwnedCallback<> OnInterstitialClosed;
    // The pending rewarded-video callback; dropped when its owner is gone.
    eng::OwnedCallback<bool> OnCompleteRewardMethod;
    // Interstitial cooldown in seconds (replaced by the remote value "Time_Show_Ads").
    float timeShowAds = 10;
    // Automatic reloads made after failed loads, per format; they only grow.
    int countLoadRewardVideo = 0;
    int countLoadInterside = 0;
    int countLoadBanner = 0;
    ScreenOrientation screenOrientation = ScreenOrientation::Portrait;
    // App-open ad unit; taken from the service settings when empty.
    std::string _adUnitId;
    // Called each time an app-open ad closes.
    eng::ActionList closeOpenAds;
    // The app-open ad ready to show, or null.
    std::shared_ptr<eng::AppOpenAd> appOpenAd;
    int countLoadOpenAds = 0;
    // Interval in seconds of the consent re-check (content).
    float timeRecallConsent = 30;
    eng::SequenceHandle m_corCheckShowConsent;

    // Starts a rewarded video; `callback` gets true once if the reward is granted, and is never called
    // otherwise. With no video available a load is requested and the callback dropped.
    void ShowRewarded(eng::OwnedCallback<bool> callback);
    void ShowRewarded(eng::Component* owner, std::function<void(bool)> callback) {
        ShowRewarded(eng::OwnedCallback<bool>(owner, std::move(callback)));
    }
    // Shows an interstitial if one is ready; `callback` (may be empty) runs once when it closes.
    void ShowInterstitial(eng::OwnedCallback<> callback = {});
    // Whether the mediation service has an interstitial ready.
    bool IsInterstitialReady() const;
    void ShowBanner();
    void HideBanner();
    // Loads a standard banner at bannerPosition.
    void LoadBanner();
    void DestroyBanner();
    void LoadInterstitial();
    void LoadRewardedAd();

    // Start-up: subscribe each format's handlers and request its first load.
    void InitEventsBanner();
    void InitEventsInterstitial();
    void InitEventsRewardedVideo();

    // Calls the pending interstitial callback once, then empties it.
    void CompleteInterstitial();
    // Calls the pending rewarded callback once with `canAction`, then empties it.
    void CompleteRewardedVideo(bool canAction);

    // Mediation event handlers.
    void RewardedVideoOnAdReadyEvent(const eng::AdInfo& info);
    void RewardedVideoOnAdLoadFailedEvent(const eng::ServiceError& error);
    void RewardedVideoOnAdOpenedEvent(const eng::AdInfo& info);
    void RewardedVideoOnAdClosedEvent(const eng::AdInfo& info);
    void RewardedVideoOnAdRewardedEvent(const eng::AdPlacement& placement, const eng::AdInfo& info);
    void RewardedVideoOnAdShowFailedEvent(const eng::ServiceError& error, const eng::AdInfo& info);
    void RewardedVideoOnAdClickedEvent(const eng::AdPlacement& placement, const eng::AdInfo& info);
    void InterstitialOnAdReadyEvent(const eng::AdInfo& info);
    void InterstitialOnAdLoadFailed(const eng::ServiceError& error);
    void InterstitialOnAdOpenedEvent(const eng::AdInfo& info);
    void InterstitialOnAdClickedEvent(const eng::AdInfo& info);
    void InterstitialOnAdShowFailedEvent(const eng::ServiceError& error, const eng::AdInfo& info);
    void InterstitialOnAdClosedEvent(const eng::AdInfo& info);
    void InterstitialOnAdShowSucceededEvent(const eng::AdInfo& info);
    void BannerOnAdLoadedEvent(const eng::AdInfo& info);
    void BannerOnAdLoadFailedEvent(const eng::ServiceError& error);
    void BannerOnAdClickedEvent(const eng::AdInfo& info);
    void BannerOnAdScreenPresentedEvent(const eng::AdInfo& info);
    void BannerOnAdScreenDismissedEvent(const eng::AdInfo& info);
    void BannerOnAdLeftApplicationEvent(const eng::AdInfo& info);

    void OnCreate() override;
    void OnFirstActivate() override;
    void OnAppPause(bool paused) override;
    void OnDestroy() override;

  private:
    // Fills the keys from the service settings and checks their form (logged masked, never in full).
    void ReadKeys();
};

FACILITY_ENUM(eng::BannerPosition, "Bottom", "Top")
FACILITY_ENUM(ScreenOrientation, "Portrait", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight",
              "AutoRotation")
