/*
 * Connects the game to its ad services, from consent through loading and showing to revenue
 * reports. OnFirstActivate reads the keys, then StartConsent initialises the services, subscribes
 * the handlers and settles consent. The outcome sets requestsAllowed_, which every load method
 * checks. A show method stores the caller's callback and hides the banner; the reward or close
 * handler brings the banner back, runs the callback and loads the next ad. App-open ads take a
 * separate path, started by the app's return to the foreground and guarded by appOpenShowing_.
 * Start-up runs for the first instance alone.
 */
#include "monetisation/ManagerAds.h"

#include <algorithm>
#include <cctype>

#include "core/PauseCounter.h"
#include "monetisation/AdditionalConsent.h"
#include "monetisation/NativePrefs.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "platform/services/MaskSecret.h"
#include "platform/services/Services.h"
#include "platform/store/PrefsStore.h"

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
    d.Op("ShowAppOpenAd", &ManagerAds::ShowAppOpenAd);
    d.Op("LoadAppOpenAd", &ManagerAds::LoadAppOpenAd);
    d.Op("ResetConsent", &ManagerAds::ResetConsent);
    d.Op("CheckShowConsent", &ManagerAds::CheckShowConsent);
    d.Op("StopCheckShowConsent", &ManagerAds::StopCheckShowConsent);
}

namespace {

// For example "12ab34cd" passes, while "12AB34CD" and a key with a trailing space do not.
bool IsAppKey(const std::string& key) {
    return key.size() == 8 && std::all_of(key.begin(), key.end(), [](char c) {
               return std::isdigit(uint8_t(c)) || (c >= 'a' && c <= 'f');
           });
}

// Reports a bad key but neither clears it nor stops the start-up. The key is masked because the
// line goes to the log.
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

void ManagerAds::OnActivate() {
    if (ins == this) InitAds();
}

void ManagerAds::OnFirstActivate() {
    if (ins != this) return;
    // The order matters: PlatformKey picks from the keys that ReadKeys fills in, and StartConsent
    // leads to InitializeMediation, which passes appKey to the mediation service.
    ReadKeys();
    appKey = PlatformKey();
    StartConsent();
    InitAnalytics();
    InitSocial();
}

const std::string& ManagerAds::PlatformKey() const {
    switch (eng::App::Platform()) {
    case eng::PlatformKind::Android:
        return appKeyAndroid;
    case eng::PlatformKind::IOS:
        return appKeyIOS;
    default:
        // Other platforms use this key, which ReadKeys neither fills from the settings nor checks.
        return appKeyUnexpected;
    }
}

void ManagerAds::ReadKeys() {
    const auto& settings = eng::Services::Settings();
    // Values set in the content win; the settings only fill the empty ones.
    if (appKeyAndroid.empty()) appKeyAndroid = settings.ads.androidKey;
    if (appKeyIOS.empty()) appKeyIOS = settings.ads.iosKey;
    if (_adUnitId.empty()) _adUnitId = settings.appOpen.adUnit;
    CheckKey(appKeyAndroid, "appKeyAndroid");
    CheckKey(appKeyIOS, "appKeyIOS");
    // All three conditions must hold for a refusal: a release build, the test unit, and no
    // permission in the settings. A debug build may therefore load the test unit. LoadAppOpenAd
    // reads the flag.
    appOpenUnitRefused_ =
        eng::ReleaseBuild() && _adUnitId == kTestAppOpenUnit && !settings.appOpen.allowTestUnit;
    if (appOpenUnitRefused_)
        eng::Log::Error("ManagerAds: the app-open ad unit is the published test unit; app-open ads stay off "
                        "in a release build (set appopen.allowtestunit to allow it)");
}

void ManagerAds::OnAppPause(bool paused) {
    if (ins == this) eng::Services::Ads().NotifyPause(paused);
}

void ManagerAds::OnDestroy() {
    // The handlers capture this, so they must be gone from the services before the object is. A
    // handler added in InitEventsBanner, InitEventsInterstitial, InitEventsRewardedVideo,
    // InitializeMediation or InitLoadAds needs its Remove here.
    auto& ads = eng::Services::Ads();
    // A loop can hold only events of one type, here those that carry just an AdInfo; events with
    // other arguments are removed one by one.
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
    ads.onInitCompleted.Remove(this);
    ads.onImpressionData.Remove(this);
    eng::Services::AppOpen().onAppStateChanged.Remove(this);
    // A later copy must not destroy the app-open ad or clear the pointer of the instance in use.
    if (ins == this) {
        if (appOpenAd) appOpenAd->Destroy();
        appOpenAd.reset();
        ins = nullptr;
    }
}

// ------------------------------------------------------------------------------------------ showing

void ManagerAds::ShowInterstitial(eng::OwnedCallback<> callback) {
    auto& ads = eng::Services::Ads();
    // Without a ready ad this only asks for one. The callback is neither stored nor called then,
    // so a caller that has to go on should check IsInterstitialReady first.
    if (!ads.IsInterstitialReady()) {
        LoadInterstitial();
        return;
    }
    // Stored before the ad is shown, so the close handler finds it however soon the event comes.
    OnInterstitialClosed = std::move(callback);
    HideBanner();
    ads.ShowInterstitial();
    eng::Services::Analytics().LogEvent("SHOW_INTER");
}

void ManagerAds::ShowRewarded(eng::OwnedCallback<bool> callback) {
    auto& ads = eng::Services::Ads();
    // As with interstitials, a missing ad is requested and the callback is dropped without a call.
    if (!ads.IsRewardedAvailable()) {
        LoadRewardedAd();
        return;
    }
    OnCompleteRewardMethod = std::move(callback);
    // Cleared for the new video; the reward handler sets it again.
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
    // Emptied before the call, as in CompleteInterstitial: a callback that starts another video
    // stores a new callback, which a later reset would wipe.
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
    // Before consent is settled the request is dropped, not queued; LoadAds makes it again once
    // requests are allowed.
    if (!requestsAllowed_) return;
    eng::Services::Ads().LoadBanner(eng::BannerSize::Standard, bannerPosition);
}
void ManagerAds::DestroyBanner() {
    eng::Services::Ads().DestroyBanner();
}
void ManagerAds::LoadInterstitial() {
    if (requestsAllowed_) eng::Services::Ads().LoadInterstitial();
}
void ManagerAds::LoadRewardedAd() {
    if (requestsAllowed_) eng::Services::Ads().LoadRewarded();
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
    // Subscribed first, so the outcome of this request is not missed. LoadBanner still checks
    // requestsAllowed_, so the call asks for nothing until requests are allowed.
    LoadBanner();
    // The banner starts hidden and appears when ShowBanner is called, for instance after a
    // full-screen ad closes.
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
    // Each failure asks again from inside its own event, so without this limit a device with no
    // network would keep asking. A successful load does not lower the counter.
    if (countLoadRewardVideo <= kMaxLoadRetries) {
        ++countLoadRewardVideo;
        LoadRewardedAd();
    }
}

void ManagerAds::RewardedVideoOnAdOpenedEvent(const eng::AdInfo&) {}
void ManagerAds::RewardedVideoOnAdClosedEvent(const eng::AdInfo&) {}

void ManagerAds::RewardedVideoOnAdRewardedEvent(const eng::AdPlacement&, const eng::AdInfo&) {
    // Undoes the HideBanner of ShowRewarded. It comes before the callback, so a callback that
    // shows another ad can hide the banner again.
    ShowBanner();
    receivedRewardComplete = true;
    CompleteRewardedVideo(true);
    LoadRewardedAd();
}

void ManagerAds::RewardedVideoOnAdShowFailedEvent(const eng::ServiceError&, const eng::AdInfo&) {
    // The banner was hidden before the show was tried, so a failed show has to bring it back.
    ShowBanner();
    LoadRewardedAd();
}

void ManagerAds::RewardedVideoOnAdClickedEvent(const eng::AdPlacement&, const eng::AdInfo&) {}
void ManagerAds::InterstitialOnAdReadyEvent(const eng::AdInfo&) {}

void ManagerAds::InterstitialOnAdLoadFailed(const eng::ServiceError&) {
    // The same limit as for rewarded videos, with a counter of its own, so failures of one format
    // do not use up the retries of another.
    if (countLoadInterside <= kMaxLoadRetries) {
        ++countLoadInterside;
        LoadInterstitial();
    }
}

void ManagerAds::InterstitialOnAdOpenedEvent(const eng::AdInfo&) {}
void ManagerAds::InterstitialOnAdClickedEvent(const eng::AdInfo&) {}

void ManagerAds::InterstitialOnAdShowFailedEvent(const eng::ServiceError&, const eng::AdInfo&) {
    // ShowInterstitial had already hidden the banner when the show failed.
    ShowBanner();
    LoadInterstitial();
}

void ManagerAds::InterstitialOnAdClosedEvent(const eng::AdInfo&) {
    // An open popup or pause panel keeps the game paused under the ad.
    PauseCounter::ResumeIfFree(GetWorld());
    // The banner returns before the callback runs. The other way round, a callback that opens
    // another ad would get the banner back on top of it.
    ShowBanner();
    CompleteInterstitial();
    LoadInterstitial();
}

void ManagerAds::InterstitialOnAdShowSucceededEvent(const eng::AdInfo&) {}
void ManagerAds::BannerOnAdLoadedEvent(const eng::AdInfo&) {}

void ManagerAds::BannerOnAdLoadFailedEvent(const eng::ServiceError&) {
    // The banner has a separate retry counter too, checked before it is raised.
    if (countLoadBanner <= kMaxLoadRetries) {
        ++countLoadBanner;
        LoadBanner();
    }
}

void ManagerAds::BannerOnAdClickedEvent(const eng::AdInfo&) {}
void ManagerAds::BannerOnAdScreenPresentedEvent(const eng::AdInfo&) {}
void ManagerAds::BannerOnAdScreenDismissedEvent(const eng::AdInfo&) {}
void ManagerAds::BannerOnAdLeftApplicationEvent(const eng::AdInfo&) {}

// --------------------------------------------------------------------------- start-up and consent

void ManagerAds::InitAds() {
    auto& appOpen = eng::Services::AppOpen();
    appOpen.SetPauseAppOnBackground(eng::App::Platform() == eng::PlatformKind::IOS);
    // The app-open handlers change plain members such as appOpenShowing_ without a lock, so their
    // events have to arrive on the main thread.
    appOpen.SetEventsOnMainThread(true);
}

eng::SceneObject& ManagerAds::PauseHolder(const char* name) {
    // The same name gives the same child again, so a Release finds the object that the earlier
    // Hold used. Different names keep the reasons for pausing apart.
    for (auto* child : Object().GetTransform().Children())
        if (child->Object().Name() == name) return child->Object();
    return GetWorld().CreateObject(name, &Object());
}

// Changes the member and the mediation service together, so the two do not drift apart.
void ManagerAds::SetConsentFlag(bool consent) {
    consentFlag_ = consent;
    eng::Services::Ads().SetConsent(consent);
}

void ManagerAds::StartConsent() {
    // The consent lines are diagnostics, not faults: info, so a clean start logs no error.
    eng::Log::InfoF("CMP: START :isCMPConsent: ", isCMPConsent());
    // Everything starts with consent set to false. The flag is raised below only if the stored
    // string grants it.
    InitLoadAds(false);
    if (isCMPConsent()) {
        SetConsentFlag(true);
        // Has to be set before LoadAds, since the loaders return at once without it.
        requestsAllowed_ = true;
        LoadAds();
    } else {
        // The stored consent is kept: only the debug reset forgets it.
        RequestConsentUpdate();
    }
}

void ManagerAds::ResetConsent() {
    eng::Services::Consent().Reset();
    RequestConsentUpdate();
}

void ManagerAds::RequestConsentUpdate() {
    eng::ConsentRequest request;
    request.tagUnderAgeOfConsent = false;
    eng::Services::Consent().RequestUpdate(
        request, eng::Consent::Done(this, [this](const std::optional<eng::ServiceError>& error) {
            OnConsentInfoUpdated(error);
        }));
}

void ManagerAds::OnConsentInfoUpdated(const std::optional<eng::ServiceError>& consentError) {
    // A failed update still leads to ads, but with the consent flag off. The form is not attempted
    // on this path.
    if (consentError) {
        // No answer is no consent: non-personalised ads, and the next launch asks again.
        SetConsentFlag(false);
        requestsAllowed_ = true;
        LoadAds();
        eng::Log::ErrorF("CMP: consent update failed: ", consentError->ToString());
        return;
    }
    auto& pause = PauseHolder("ConsentForm");
    // The game is held before the form is requested, so it does not run on underneath. Both
    // outcomes in the answer below have to release this hold, or the game would stay paused.
    PauseCounter::Hold(pause);
    // The answer comes later, so the lambda carries a Ref that it can test before use instead of
    // the plain reference.
    eng::Ref<eng::SceneObject> held(&pause);
    eng::Services::Consent().LoadAndShowFormIfRequired(
        eng::Consent::Done(this, [this, held](const std::optional<eng::ServiceError>& formError) {
            if (formError) {
                if (held) PauseCounter::Release(*held);
                SetConsentFlag(false);
                requestsAllowed_ = true;
                LoadAds();
                eng::Log::ErrorF("CMP: consent form failed: ", formError->ToString());
                return;
            }
            // Three outcomes follow. Requests refused: the flag is off and nothing loads. Requests
            // allowed but the provider not in the stored list: ads load with the flag off. Allowed
            // and listed: ads load with the flag on.
            bool consent = false;
            requestsAllowed_ = eng::Services::Consent().CanRequestAds();
            if (requestsAllowed_) {
                consent = isCMPConsent();
                eng::Log::InfoF("CMP: START 03 : ", consent);
            }
            // Set before LoadAds, so the mediation service knows the answer when the first
            // requests go out.
            SetConsentFlag(consent);
            if (requestsAllowed_) LoadAds();
            if (held) PauseCounter::Release(*held);
        }));
}

// Each mobile platform keeps the string in a different store. A string that does not parse, or
// that does not list kConsentProvider, counts as no consent.
bool ManagerAds::isCMPConsent() {
    std::string value;
    switch (eng::App::Platform()) {
    case eng::PlatformKind::IOS:
        value = eng::PrefsStore::Main().GetString(kAddtlConsentKey, "");
        break;
    case eng::PlatformKind::Android:
        value = NativePrefs::GetString(kAddtlConsentKey, "");
        break;
    default:
        // On other platforms consent counts as given, so StartConsent goes straight to loading ads
        // there.
        return true;
    }
    eng::Log::InfoF("CMPString: ", eng::PersonalText(value));
    return AdditionalConsent::Grants(value, kConsentProvider);
}

void ManagerAds::CheckShowConsent() {
    // Stops an earlier run first, so two loops do not ask for consent side by side.
    StopCheckShowConsent();
    m_corCheckShowConsent = StartSequence(RunCheckShowConsent());
}

void ManagerAds::StopCheckShowConsent() {
    if (m_corCheckShowConsent) StopSequence(m_corCheckShowConsent);
    // Clearing the handle makes a second stop harmless.
    m_corCheckShowConsent = {};
}

eng::Sequence ManagerAds::RunCheckShowConsent() {
    // Repeats while ads may be requested and the stored consent is still not enough.
    while (true) {
        // Waits before the first check too, so starting the loop does not bring up a form at once.
        co_await eng::WaitSeconds(timeRecallConsent);
        // Ends when requests are not allowed or the stored consent has become enough; otherwise
        // the form is requested again and the wait restarts.
        if (!eng::Services::Consent().CanRequestAds() || isCMPConsent()) break;
        RequestConsentUpdate();
    }
    // The sequence ends by itself here, so it drops its own handle and a later
    // StopCheckShowConsent finds nothing to stop.
    m_corCheckShowConsent = {};
}

void ManagerAds::InitAnalytics() {
    // The answer may come on a worker thread on a phone: it touches the service and the log only.
    eng::Services::Analytics().CheckAndFixDependenciesAsync(
        eng::OwnedCallback<eng::DependencyStatus>::Free([](eng::DependencyStatus status) {
            bool available = status == eng::DependencyStatus::Available;
            // Without its dependencies the service cannot send: events then quietly go nowhere.
            eng::Services::Analytics().SetCollectionEnabled(available);
            if (!available)
                eng::Log::ErrorF("Could not resolve all analytics dependencies: ",
                                 eng::DependencyStatusName(status));
        }));
}

void ManagerAds::InitSocial() {
    auto& social = eng::Services::Social();
    // An SDK that is already running needs only the activation; Init is for the first time.
    if (social.IsInitialized()) {
        social.ActivateApp();
        return;
    }
    social.Init(eng::OwnedCallback<>(this, [this] { InitCallback(); }),
                eng::OwnedCallback<bool>(this, [this](bool shown) { OnHideApp(shown); }));
}

void ManagerAds::InitCallback() {
    auto& social = eng::Services::Social();
    // The callback can also come after a failed start, so the state is asked for before
    // activating.
    if (social.IsInitialized())
        social.ActivateApp();
    else
        eng::Log::Error("Failed to Initialize the social SDK");
}

void ManagerAds::OnHideApp(bool isGameShown) {
    // A hold of its own, so the pause panel or a popup open meanwhile keeps the game paused.
    auto& pause = PauseHolder("SocialScreen");
    // True means the game is visible again after the social screen, so the hold ends; false means
    // it is covered.
    if (isGameShown)
        PauseCounter::Release(pause);
    else
        PauseCounter::Hold(pause);
}

void ManagerAds::InitializeMediation() {
    auto& ads = eng::Services::Ads();
    ads.SetClientSideCallbacks(true);
    ads.ValidateIntegration();
    ads.Init(appKey);
    ads.SetNetworkStateTracking(true);
    ads.onInitCompleted.Add(this, [this] { SdkInitializationCompletedEvent(); });
    ads.onImpressionData.Add(this,
                             [this](const eng::ImpressionData& data) { ImpressionDataReadyEvent(&data); });
}

void ManagerAds::SdkInitializationCompletedEvent() {
    eng::Log::Info("ManagerAds: mediation initialised");
}

void ManagerAds::InitLoadAds(bool isConsent) {
    // The answer may come before or after consent. LoadAppOpenAd is called both here and from
    // LoadAds and returns until both flags are set, so whichever comes last starts the load.
    eng::Services::AppOpen().Initialize(eng::OwnedCallback<>(this, [this] {
        eng::Services::AppOpen().onAppStateChanged.Add(this,
                                                       [this](eng::AppState s) { OnAppStateChanged(s); });
        appOpenInitialised_ = true;
        LoadAppOpenAd();
    }));
    InitializeMediation();
    // The flag is passed on before the three subscriptions below, each of which ends by asking for
    // an ad.
    SetConsentFlag(isConsent);
    InitEventsBanner();
    InitEventsInterstitial();
    InitEventsRewardedVideo();
}

void ManagerAds::LoadAds() {
    LoadAppOpenAd();
    LoadBanner();
    LoadInterstitial();
    LoadRewardedAd();
}

// ------------------------------------------------------------------------------------ app-open ads

void ManagerAds::LoadAppOpenAd() {
    // Before consent, before the service is up, and while an ad is on screen (its close loads the
    // next one), nothing is asked for.
    if (!requestsAllowed_ || !appOpenInitialised_ || appOpenShowing_ || appOpenUnitRefused_) return;
    // Drops an ad that was loaded but not shown. The check above has ruled out one on screen, so
    // Destroy cannot close an ad the player is watching.
    if (appOpenAd) {
        appOpenAd->Destroy();
        appOpenAd.reset();
    }
    eng::Log::Info("Loading the app open ad.");
    // Nothing marks a load as pending, so two can overlap; the answer therefore looks again at the
    // ad held by then.
    eng::Services::AppOpen().Load(
        _adUnitId, eng::AppOpenAds::LoadDone(this, [this](std::shared_ptr<eng::LoadedAppOpenAd> ad,
                                                          std::optional<eng::ServiceError> error) {
            // A failed load is not retried here, unlike the other formats. The next return to the
            // foreground finds no ad and asks again through ShowAppOpenAd.
            if (!ad || error) {
                eng::Log::ErrorF("app open ad failed to load an ad with error : ",
                                 error ? error->ToString() : std::string("no ad"));
                return;
            }
            eng::Log::InfoF("App open ad loaded with response : ", eng::PersonalText(ad->ResponseInfo()));
            // One ad at a time: a newer load replaces the one held (not one on screen).
            if (appOpenAd && appOpenAd != ad && appOpenAd != shownAd_) appOpenAd->Destroy();
            appOpenAd = ad;
            // The events belong to the ad object, so each loaded ad needs its handlers attached
            // anew.
            RegisterEventHandlers(ad);
        }));
}

bool ManagerAds::IsAdAvailable() const {
    return appOpenAd && appOpenAd->CanShowAd();
}

void ManagerAds::ShowAppOpenAd() {
    if (appOpenShowing_) return; // one app-open ad on screen at a time
    if (IsAdAvailable()) {
        eng::Log::Info("Showing app open ad.");
        // The flag and shownAd_ are set before Show, because a failure reported from within Show
        // clears them. Set afterwards, the flag would stay on and block later app-open ads.
        appOpenShowing_ = true;
        // The second shared pointer keeps the ad on screen alive and lets the load callback
        // recognise it.
        shownAd_ = appOpenAd;
        appOpenAd->Show();
        HideBanner();
        return;
    }
    eng::Log::Error("App open ad is not ready yet.");
    // The ad loaded now is not shown when it arrives; it waits for the next call.
    LoadAppOpenAd();
}

void ManagerAds::OnAppStateChanged(eng::AppState state) {
    eng::Log::InfoF("App State changed to : ", eng::AppStateName(state));
    if (state == eng::AppState::Foreground) ShowAppOpenAd();
}

void ManagerAds::RegisterEventHandlers(const std::shared_ptr<eng::LoadedAppOpenAd>& ad) {
    ad->onPaid.Add(this, [](const eng::AdValue& v) {
        eng::Log::InfoF("App open ad paid ", v.valueMicros, " ", v.currencyCode, ".");
    });
    ad->onImpressionRecorded.Add(this, [] { eng::Log::Info("App open ad recorded an impression."); });
    ad->onClicked.Add(this, [] { eng::Log::Info("App open ad was clicked."); });
    ad->onFullScreenOpened.Add(this, [] { eng::Log::Info("App open ad full screen content opened."); });
    ad->onFullScreenClosed.Add(this, [this] {
        eng::Log::Info("App open ad full screen content closed.");
        // Has to be cleared before LoadAppOpenAd below, which returns while an ad counts as
        // showing.
        appOpenShowing_ = false;
        shownAd_.reset();
        ShowBanner();
        LoadAppOpenAd();
        // Invoked last, so listeners run when the state is already reset and the next load has
        // been requested.
        closeOpenAds.Invoke();
    });
    ad->onFullScreenFailed.Add(this, [this](const eng::ServiceError& error) {
        eng::Log::ErrorF("App open ad failed to open full screen content with error : ", error.ToString());
        // Cleared outside the retry limit, so a new attempt stays possible even after the retries
        // are used up.
        appOpenShowing_ = false;
        shownAd_.reset();
        if (countLoadOpenAds <= kMaxLoadRetries) {
            ++countLoadOpenAds;
            LoadAppOpenAd();
        }
    });
}

// ----------------------------------------------------------------------------------------- revenue

void ManagerAds::ImpressionDataReadyEvent(const eng::ImpressionData* impression) {
    // Without a revenue value there is nothing to report, and nothing is read from it.
    if (!impression || !impression->revenue) return;
    // Both services get the same revenue: attribution at full precision, analytics rounded to
    // single precision.
    sendRevenueMediationToAttribution(impression);
    sendRevenueMediationToAnalytics(impression);
    eng::Log::InfoF("ImpressionData: ", impression->ToString());
    eng::Log::InfoF("ImpressionData raw: ", eng::PersonalText(impression->raw));
}

void ManagerAds::sendRevenueMediationToAttribution(const eng::ImpressionData* impression) {
    // Tested again here, because reading an empty optional below would be undefined if the method
    // were called on its own.
    if (!impression || !impression->revenue) return;
    eng::AdRevenueRecord record;
    record.source = eng::Attribution::kSourceMediation;
    record.revenue = *impression->revenue;
    record.currency = kCurrency;
    record.network = impression->adNetwork;
    record.unit = impression->adUnit;
    record.placement = impression->placement;
    eng::Services::Attribution().TrackAdRevenue(record);
}

void ManagerAds::sendRevenueMediationToAnalytics(const eng::ImpressionData* impression) {
    eng::Log::InfoF("ManagerAds: impression ", impression ? impression->ToString() : std::string("none"));
    if (!impression || !impression->revenue) return;
    // The peers expect single precision, sent as a double.
    double value = static_cast<double>(static_cast<float>(*impression->revenue));
    // A revenue of 0.1 goes out as about 0.100000001, the nearest float widened back to double.
    eng::Services::Analytics().LogEvent("ad_impression",
                                        {{"ad_platform", std::string(eng::Services::Ads().ProviderName())},
                                         {"ad_source", impression->adNetwork},
                                         {"ad_unit_name", impression->adUnit},
                                         {"ad_format", impression->instanceName},
                                         {"currency", kCurrency},
                                         {"value", value}});
}
