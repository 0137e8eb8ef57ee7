#pragma once
// The app's one advertising manager, kept across every scene load: starts the ad services once the
// user's consent is known (running the consent form when needed), keeps an interstitial, a rewarded
// video, a banner and an app-open ad loaded, shows them on request, retries failed loads a bounded
// number of times, turns the service's events into the game's two callbacks (the interstitial closed,
// the reward was granted), forwards impression revenue to analytics and attribution, and starts the
// analytics and social services.
#include <memory>
#include <optional>
#include <string>

#include "platform/content/Declaration.h"
#include "platform/runtime/Event.h"
#include "platform/services/AdTypes.h"
#include "platform/services/AppOpenAds.h"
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
    // The consent service's provider id in the additional-consent string.
    static constexpr const char* kConsentProvider = "2878";
    static constexpr const char* kAddtlConsentKey = "IABTCF_AddtlConsent";
    // The ad network's published test unit for app-open ads: refused by release builds unless allowed.
    static constexpr const char* kTestAppOpenUnit = "ca-app-pub-3940256099942544/9257395921";
    static constexpr const char* kCurrency = "USD";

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
    std::shared_ptr<eng::LoadedAppOpenAd> appOpenAd;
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

    // ------------------------------------------------------------------ start-up and consent
    // Tells the app-open service how to deliver its events (each activation).
    void InitAds();
    // Reads the stored consent, starts the ad services with consent false, then either settles the
    // consent at once or asks the consent service for an update (and its form when required).
    void StartConsent();
    // Debug: forgets the stored consent, then asks for an update as at a first launch.
    void ResetConsent();
    // Asks the consent service to update its information (no reset); OnConsentInfoUpdated follows.
    void RequestConsentUpdate();
    void OnConsentInfoUpdated(const std::optional<eng::ServiceError>& consentError);
    // Whether the stored additional-consent string grants the consent service's provider; true on a
    // platform that has no consent framework.
    bool isCMPConsent();
    // Starts (again) the periodic re-check; StopCheckShowConsent stops it.
    void CheckShowConsent();
    void StopCheckShowConsent();
    void InitAnalytics();
    void InitSocial();
    void InitCallback();
    void OnHideApp(bool isGameShown);
    void InitializeMediation();
    // Initialises the ad services and subscribes every handler; the first loads wait for LoadAds.
    void InitLoadAds(bool isConsent);
    // Requests an app-open ad, a banner, an interstitial and a rewarded video.
    void LoadAds();
    void SdkInitializationCompletedEvent();
    // True once consent is settled and the consent service allows ad requests (or failed, see above).
    bool AdsRequestsAllowed() const { return requestsAllowed_; }
    // The consent flag last given to the mediation service.
    bool ConsentFlag() const { return consentFlag_; }

    // -------------------------------------------------------------------------- app-open ads
    void ShowAppOpenAd();
    void LoadAppOpenAd();
    bool IsAdAvailable() const;
    void OnAppStateChanged(eng::AppState state);
    void RegisterEventHandlers(const std::shared_ptr<eng::LoadedAppOpenAd>& ad);
    // An app-open ad is on screen.
    bool AppOpenShowing() const { return appOpenShowing_; }

    // ----------------------------------------------------------------------------- revenue
    void ImpressionDataReadyEvent(const eng::ImpressionData* impression);
    void sendRevenueMediationToAttribution(const eng::ImpressionData* impression);
    void sendRevenueMediationToAnalytics(const eng::ImpressionData* impression);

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
    void OnActivate() override;
    void OnFirstActivate() override;
    void OnAppPause(bool paused) override;
    void OnDestroy() override;

  private:
    // Fills the keys from the service settings and checks their form (logged masked, never in full).
    void ReadKeys();
    // The key of the platform the app runs on.
    const std::string& PlatformKey() const;
    eng::Sequence RunCheckShowConsent();
    // Pauses held by the consent form and by the social SDK's screens, each on its own object so that
    // they nest with the game's panels.
    eng::SceneObject& PauseHolder(const char* name);
    void SetConsentFlag(bool consent);

    bool requestsAllowed_ = false;
    bool consentFlag_ = false;
    bool appOpenShowing_ = false;
    bool appOpenUnitRefused_ = false;
    bool appOpenInitialised_ = false;
    std::shared_ptr<eng::LoadedAppOpenAd> shownAd_; // the app-open ad on screen
};

FACILITY_ENUM(eng::BannerPosition, "Bottom", "Top")
FACILITY_ENUM(ScreenOrientation, "Portrait", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight",
              "AutoRotation")
