#include "monetisation/ManagerAds.h"

#include <algorithm>
#include <cctype>

#include "core/PauseCounter.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "platform/services/MaskSecret.h"
#include "platform/services/Services.h"

ManagerAds* ManagerAds::ins = nullptr;

FACILITY_REGISTER(ManagerAds, eng::Component) {
    d.Field("appKeyAndroid", &ManagerAds::appKeyAndroid);
    d.Field("appKeyIOS", &ManagerAds::appKeyIOS);
    d.Field("appKeyUnexpected", &ManagerAds::appKeyUnexpected);
    d.Field("appKey", &ManagerAds::appKey);
    d.Field("autoStartBanner", &ManagerAds::autoStartBanner);
    d.Field("bannerPosition", &ManagerAds::bannerPosition);
    d.Field("receivedRewardComplete", &ManagerAds::receivedRewardComplete);
    d.Field("timeShowAds", &ManagerAds::timeShowAds);
    d.Field("countLoadRewardVideo", &ManagerAds::countLoadRewardVideo);
    d.Field("countLoadInterside", &ManagerAds::countLoadInterside);
    d.Field("countLoadBanner", &ManagerAds::countLoadBanner);
    d.Field("screenOrientation", &ManagerAds::screenOrientation);
    d.Field("_adUnitId", &ManagerAds::_adUnitId);
    d.Field("countLoadOpenAds", &ManagerAds::countLoadOpenAds);
    d.Field("timeRecallConsent", &ManagerAds::timeRecallConsent);
    d.Op("ShowBanner", &ManagerAds::ShowBanner);
    d.Op("HideBanner", &ManagerAds::HideBanner);
    d.Op("LoadBanner", &ManagerAds::LoadBanner);
    d.Op("DestroyBanner", &ManagerAds::DestroyBanner);
    d.Op("LoadInterstitial", &ManagerAds::LoadInterstitial);
    d.Op("LoadRewardedAd", &ManagerAds::LoadRewardedAd);
}

namespace {

bool IsAppKey(const std::string& key) {
    return key.size() == 8 && std::all_of(key.begin(), key.end(), [](char c) {
               return std::isdigit(uint8_t(c)) || (c >= 'a' && c <= 'f');
           });
}

void CheckKey(const std::string& key, const char* name) {
    if (!IsAppKey(key))
        eng::Log::ErrorF("ManagerAds: ", name, " ", eng::MaskSecret(key),
                         " is not 8 lowercase hexadecimal characters");
}

} // namespace

void ManagerAds::OnCreate() {
    if (ins) return; // a later copy of the boot objects is ignored
    ins = this;
    GetWorld().KeepAcrossLoads(Object());
}

void ManagerAds::OnFirstActivate() {
    if (ins != this) return;
    ReadKeys();
    appKey = appKeyAndroid;
    // Until the consent flow exists, the service starts with consent and asks for its first ads.
    auto& ads = eng::Services::Ads();
    ads.SetClientSideCallbacks(true);
    ads.ValidateIntegration();
    ads.Init(appKey);
    ads.SetNetworkStateTracking(true);
    ads.SetConsent(true);
    InitEventsBanner();
    InitEventsInterstitial();
    InitEventsRewardedVideo();
}

void ManagerAds::ReadKeys() {
    const auto& settings = eng::Services::Settings();
    if (appKeyAndroid.empty()) appKeyAndroid = settings.ads.androidKey;
    if (appKeyIOS.empty()) appKeyIOS = settings.ads.iosKey;
    if (_adUnitId.empty()) _adUnitId = settings.appOpen.adUnit;
    CheckKey(appKeyAndroid, "appKeyAndroid");
    CheckKey(appKeyIOS, "appKeyIOS");
}

void ManagerAds::OnAppPause(bool paused) {
    if (ins == this) eng::Services::Ads().NotifyPause(paused);
}

void ManagerAds::OnDestroy() {
    auto& ads = eng::Services::Ads();
    for (auto* e : {&ads.rewarded.onAdReady, &ads.rewarded.onAdOpened, &ads.rewarded.onAdClosed})
        e->Remove(this);
    ads.rewarded.onAdLoadFailed.Remove(this);
    ads.rewarded.onAdRewarded.Remove(this);
    ads.rewarded.onAdShowFailed.Remove(this);
    ads.rewarded.onAdClicked.Remove(this);
    for (auto* e : {&ads.interstitial.onAdReady, &ads.interstitial.onAdOpened, &ads.interstitial.onAdClicked,
                    &ads.interstitial.onAdClosed, &ads.interstitial.onAdShowSucceeded})
        e->Remove(this);
    ads.interstitial.onAdLoadFailed.Remove(this);
    ads.interstitial.onAdShowFailed.Remove(this);
    for (auto* e : {&ads.banner.onAdLoaded, &ads.banner.onAdClicked, &ads.banner.onAdScreenPresented,
                    &ads.banner.onAdScreenDismissed, &ads.banner.onAdLeftApplication})
        e->Remove(this);
    ads.banner.onAdLoadFailed.Remove(this);
    if (ins == this) ins = nullptr;
}

// ------------------------------------------------------------------------------------------ showing

void ManagerAds::ShowInterstitial(eng::OwnedCallback<> callback) {
    auto& ads = eng::Services::Ads();
    if (!ads.IsInterstitialReady()) {
        LoadInterstitial();
        return;
    }
    OnInterstitialClosed = std::move(callback);
    HideBanner();
    ads.ShowInterstitial();
    eng::Services::Analytics().LogEvent("SHOW_INTER");
}

void ManagerAds::ShowRewarded(eng::OwnedCallback<bool> callback) {
    auto& ads = eng::Services::Ads();
    if (!ads.IsRewardedAvailable()) {
        LoadRewardedAd();
        return;
    }
    OnCompleteRewardMethod = std::move(callback);
    receivedRewardComplete = false;
    HideBanner();
    ads.ShowRewarded();
    eng::Services::Analytics().LogEvent("SHOW_REWARDED");
}

bool ManagerAds::IsInterstitialReady() const {
    return eng::Services::Ads().IsInterstitialReady();
}

void ManagerAds::CompleteInterstitial() {
    // Emptied before the call, so a callback that shows the next ad keeps its own callback.
    auto callback = std::move(OnInterstitialClosed);
    OnInterstitialClosed.Reset();
    callback();
}

void ManagerAds::CompleteRewardedVideo(bool canAction) {
    auto callback = std::move(OnCompleteRewardMethod);
    OnCompleteRewardMethod.Reset();
    callback(canAction);
}

void ManagerAds::ShowBanner() {
    eng::Services::Ads().ShowBanner();
}
void ManagerAds::HideBanner() {
    eng::Services::Ads().HideBanner();
}
void ManagerAds::LoadBanner() {
    eng::Services::Ads().LoadBanner(eng::BannerSize::Standard, bannerPosition);
}
void ManagerAds::DestroyBanner() {
    eng::Services::Ads().DestroyBanner();
}
void ManagerAds::LoadInterstitial() {
    eng::Services::Ads().LoadInterstitial();
}
void ManagerAds::LoadRewardedAd() {
    eng::Services::Ads().LoadRewarded();
}

// ------------------------------------------------------------------------------------- subscribing

void ManagerAds::InitEventsBanner() {
    auto& b = eng::Services::Ads().banner;
    b.onAdLoaded.Add(this, [this](const eng::AdInfo& i) { BannerOnAdLoadedEvent(i); });
    b.onAdLoadFailed.Add(this, [this](const eng::ServiceError& e) { BannerOnAdLoadFailedEvent(e); });
    b.onAdClicked.Add(this, [this](const eng::AdInfo& i) { BannerOnAdClickedEvent(i); });
    b.onAdScreenPresented.Add(this, [this](const eng::AdInfo& i) { BannerOnAdScreenPresentedEvent(i); });
    b.onAdScreenDismissed.Add(this, [this](const eng::AdInfo& i) { BannerOnAdScreenDismissedEvent(i); });
    b.onAdLeftApplication.Add(this, [this](const eng::AdInfo& i) { BannerOnAdLeftApplicationEvent(i); });
    LoadBanner();
    HideBanner();
}

void ManagerAds::InitEventsInterstitial() {
    auto& s = eng::Services::Ads().interstitial;
    s.onAdReady.Add(this, [this](const eng::AdInfo& i) { InterstitialOnAdReadyEvent(i); });
    s.onAdLoadFailed.Add(this, [this](const eng::ServiceError& e) { InterstitialOnAdLoadFailed(e); });
    s.onAdOpened.Add(this, [this](const eng::AdInfo& i) { InterstitialOnAdOpenedEvent(i); });
    s.onAdClicked.Add(this, [this](const eng::AdInfo& i) { InterstitialOnAdClickedEvent(i); });
    s.onAdShowFailed.Add(this, [this](const eng::ServiceError& e, const eng::AdInfo& i) {
        InterstitialOnAdShowFailedEvent(e, i);
    });
    s.onAdClosed.Add(this, [this](const eng::AdInfo& i) { InterstitialOnAdClosedEvent(i); });
    s.onAdShowSucceeded.Add(this, [this](const eng::AdInfo& i) { InterstitialOnAdShowSucceededEvent(i); });
    LoadInterstitial();
}

void ManagerAds::InitEventsRewardedVideo() {
    auto& r = eng::Services::Ads().rewarded;
    r.onAdReady.Add(this, [this](const eng::AdInfo& i) { RewardedVideoOnAdReadyEvent(i); });
    r.onAdLoadFailed.Add(this, [this](const eng::ServiceError& e) { RewardedVideoOnAdLoadFailedEvent(e); });
    r.onAdOpened.Add(this, [this](const eng::AdInfo& i) { RewardedVideoOnAdOpenedEvent(i); });
    r.onAdClosed.Add(this, [this](const eng::AdInfo& i) { RewardedVideoOnAdClosedEvent(i); });
    r.onAdRewarded.Add(this, [this](const eng::AdPlacement& p, const eng::AdInfo& i) {
        RewardedVideoOnAdRewardedEvent(p, i);
    });
    r.onAdShowFailed.Add(this, [this](const eng::ServiceError& e, const eng::AdInfo& i) {
        RewardedVideoOnAdShowFailedEvent(e, i);
    });
    r.onAdClicked.Add(this, [this](const eng::AdPlacement& p, const eng::AdInfo& i) {
        RewardedVideoOnAdClickedEvent(p, i);
    });
    LoadRewardedAd();
}

// ---------------------------------------------------------------------------------------- handlers

void ManagerAds::RewardedVideoOnAdReadyEvent(const eng::AdInfo&) {}

void ManagerAds::RewardedVideoOnAdLoadFailedEvent(const eng::ServiceError&) {
    if (countLoadRewardVideo <= kMaxLoadRetries) {
        ++countLoadRewardVideo;
        LoadRewardedAd();
    }
}

void ManagerAds::RewardedVideoOnAdOpenedEvent(const eng::AdInfo&) {}
void ManagerAds::RewardedVideoOnAdClosedEvent(const eng::AdInfo&) {}

void ManagerAds::RewardedVideoOnAdRewardedEvent(const eng::AdPlacement&, const eng::AdInfo&) {
    ShowBanner();
    receivedRewardComplete = true;
    CompleteRewardedVideo(true);
    LoadRewardedAd();
}

void ManagerAds::RewardedVideoOnAdShowFailedEvent(const eng::ServiceError&, const eng::AdInfo&) {
    ShowBanner();
    LoadRewardedAd();
}

void ManagerAds::RewardedVideoOnAdClickedEvent(const eng::AdPlacement&, const eng::AdInfo&) {}
void ManagerAds::InterstitialOnAdReadyEvent(const eng::AdInfo&) {}

void ManagerAds::InterstitialOnAdLoadFailed(const eng::ServiceError&) {
    if (countLoadInterside <= kMaxLoadRetries) {
        ++countLoadInterside;
        LoadInterstitial();
    }
}

void ManagerAds::InterstitialOnAdOpenedEvent(const eng::AdInfo&) {}
void ManagerAds::InterstitialOnAdClickedEvent(const eng::AdInfo&) {}

void ManagerAds::InterstitialOnAdShowFailedEvent(const eng::ServiceError&, const eng::AdInfo&) {
    ShowBanner();
    LoadInterstitial();
}

void ManagerAds::InterstitialOnAdClosedEvent(const eng::AdInfo&) {
    // An open popup or pause panel keeps the game paused under the ad.
    PauseCounter::ResumeIfFree(GetWorld());
    ShowBanner();
    CompleteInterstitial();
    LoadInterstitial();
}

void ManagerAds::InterstitialOnAdShowSucceededEvent(const eng::AdInfo&) {}
void ManagerAds::BannerOnAdLoadedEvent(const eng::AdInfo&) {}

void ManagerAds::BannerOnAdLoadFailedEvent(const eng::ServiceError&) {
    if (countLoadBanner <= kMaxLoadRetries) {
        ++countLoadBanner;
        LoadBanner();
    }
}

void ManagerAds::BannerOnAdClickedEvent(const eng::AdInfo&) {}
void ManagerAds::BannerOnAdScreenPresentedEvent(const eng::AdInfo&) {}
void ManagerAds::BannerOnAdScreenDismissedEvent(const eng::AdInfo&) {}
void ManagerAds::BannerOnAdLeftApplicationEvent(const eng::AdInfo&) {}
