#pragma once
// The desktop stand-in for the mediation ad service. Loads answer after `latency` unscaled seconds and
// fill at the `fill` rate (seeded draws); a shown ad runs `duration` seconds, then grants or withholds
// its reward and closes itself (headless) or waits for the person to close its panel (window).
// Every load, show, close and reward is appended to ads.jsonl. Driven once a frame by Update.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/runtime/Clock.h"
#include "platform/runtime/Random.h"
#include "platform/services/AdMediation.h"
#include "platform/services/JsonLines.h"
#include "platform/services/ServiceSettings.h"
#include "platform/services/ServiceTimers.h"

namespace eng {

class LocalAdMediation : public AdMediation {
  public:
    // Codes of the ServiceErrors it reports.
    enum ErrorCode {
        kNotInitialised = 1, // a load before a good Init
        kNoFill = 2,         // the fill draw failed
        kNoNetwork = 3,      // the network was unreachable when the load answered
        kNotLoaded = 4,      // a show with nothing loaded
        kShowFailed = 5,     // the settings make shows fail
        kAlreadyShowing = 6, // a show while another full-screen ad runs
    };

    // `clock` (a world's) must outlive it; `headless` decides "autoclose": auto. Records go to `recordPath`.
    LocalAdMediation(const AdSettings& settings, const Clock& clock, bool headless, std::string recordPath);

    // New settings apply to loads and shows asked for from now on.
    void SetSettings(const AdSettings& settings);
    const AdSettings& Settings() const { return settings_; }
    // Delivers the answers that are due; once a frame.
    void Update();

    std::string_view ProviderName() const override { return "LocalMediation"; }
    void SetClientSideCallbacks(bool on) override;
    void ValidateIntegration() override;
    void Init(const std::string& appKey) override;
    void SetConsent(bool consent) override;
    void SetNetworkStateTracking(bool on) override;
    void NotifyPause(bool paused) override;
    bool IsInterstitialReady() override { return interstitial_.ready; }
    void LoadInterstitial() override { Load(AdFormat::Interstitial); }
    void ShowInterstitial(const std::string& placement = "") override {
        Show(AdFormat::Interstitial, placement);
    }
    bool IsRewardedAvailable() override { return rewarded_.ready; }
    void LoadRewarded() override { Load(AdFormat::Rewarded); }
    void ShowRewarded(const std::string& placement = "") override { Show(AdFormat::Rewarded, placement); }
    void LoadBanner(BannerSize size, BannerPosition position) override;
    void ShowBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;

    // The full-screen ad now showing (from Show until it closes), for the desktop panel.
    std::optional<ShowingAd> Showing() const override;
    // The person closed the panel: before the countdown ends a rewarded video closes without its reward.
    // The close event follows on the next Update.
    void CloseByUser() override;
    // The person clicked the showing ad; its clicked event follows on the next Update.
    void ClickByUser() override;

    bool BannerLoaded() const { return bannerLoaded_; }
    // Loaded and not hidden: the desktop layer draws a strip at the banner position.
    bool BannerVisible() const override { return bannerLoaded_ && bannerShown_; }
    BannerPosition BannerAt() const { return bannerPosition_; }
    bool IsInitialized() const { return initialized_; }
    bool Consent() const { return consent_; }
    bool IsPaused() const { return paused_; }
    bool TracksNetworkState() const { return trackNetwork_; }
    bool ClientSideCallbacks() const { return clientSide_; }
    const std::string& RecordPath() const { return records_.Path(); }

  private:
    struct Slot {
        bool ready = false;
        uint64_t loading = 0; // timer of the answer on its way
    };
    struct Current {
        AdFormat format;
        std::string placement;
        bool autoclose;
        RewardMode reward;
        uint64_t countdown = 0;
        bool countdownDone = false;
        bool rewarded = false;
    };

    Slot& SlotOf(AdFormat f) { return f == AdFormat::Rewarded ? rewarded_ : interstitial_; }
    void Load(AdFormat format);
    void Show(AdFormat format, std::string placement);
    void CountdownEnded();
    void Close(const char* by);
    void FailShow(AdFormat format, const std::string& placement, ServiceError error);
    // Draws whether a load fills; the draw is made for every load so the sequence depends on the seed only.
    bool DrawFill();
    std::optional<ServiceError> LoadProblem(bool filled) const;
    AdInfo InfoOf(AdFormat format) const;
    AdPlacement PlacementOf(const std::string& placement) const;
    void ReportImpression(AdFormat format, const std::string& placement);
    void Record(AdFormat format, const char* event,
                nlohmann::ordered_json extra = nlohmann::ordered_json::object());

    AdSettings settings_;
    ServiceTimers timers_;
    bool headless_;
    JsonLines records_;
    Random random_;
    bool initialized_ = false;
    bool clientSide_ = true;
    bool consent_ = false;
    bool paused_ = false;
    bool trackNetwork_ = false;
    Slot interstitial_, rewarded_;
    std::optional<Current> current_;
    bool bannerLoaded_ = false;
    bool bannerShown_ = true;
    uint64_t bannerLoading_ = 0;
    BannerSize bannerSize_ = BannerSize::Standard;
    BannerPosition bannerPosition_ = BannerPosition::Bottom;
};

} // namespace eng
