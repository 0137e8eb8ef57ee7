#pragma once
// The desktop stand-in for the app-open ad service. A load answers after `latency` unscaled seconds with
// an ad at the `fill` rate; an ad stays showable for `expiry` seconds, runs `duration` seconds when shown
// and closes itself (headless) or waits for the person (window). The desktop layer reports window focus
// through NotifyAppState. Records go to ads.jsonl with format "appopen". Driven once a frame by Update.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Clock.h"
#include "platform/runtime/Random.h"
#include "platform/services/AdTypes.h"
#include "platform/services/AppOpenAds.h"
#include "platform/services/JsonLines.h"
#include "platform/services/ServiceSettings.h"
#include "platform/services/ServiceTimers.h"

namespace eng {

class LocalAppOpenAd;

class LocalAppOpenAds : public AppOpenAds {
  public:
    // Codes of the ServiceErrors it reports.
    enum ErrorCode {
        kNoFill = 2,
        kNoNetwork = 3,
        kShowFailed = 5,     // the settings make shows fail
        kAlreadyShowing = 6, // another app-open ad is on screen
        kNoAdUnit = 7,       // an empty ad unit
        kExpired = 8,
        kAlreadyShown = 9,
    };

    // `clock` must outlive it; `headless` decides "autoclose": auto.
    LocalAppOpenAds(const AppOpenSettings& settings, const Clock& clock, bool headless,
                    std::string recordPath);
    ~LocalAppOpenAds() override;

    // New settings apply to loads and shows asked for from now on (an ad keeps the expiry it loaded with).
    void SetSettings(const AppOpenSettings& settings);
    const AppOpenSettings& Settings() const { return settings_; }
    // Delivers the answers that are due; once a frame.
    void Update();

    void SetPauseAppOnBackground(bool on) override {
        pauseOnBackground_ = on;
        Record("pause_on_background", {{"on", on}});
    }
    void SetEventsOnMainThread(bool on) override {
        eventsOnMainThread_ = on;
        Record("events_on_main_thread", {{"on", on}});
    }
    void Initialize(OwnedCallback<> done) override;
    void Load(const std::string& adUnit, LoadDone done) override;

    // The window gained or lost focus; onAppStateChanged follows on the next Update. A state equal to the
    // last one reported is dropped.
    void NotifyAppState(AppState state) override;
    AppState State() const { return state_; }

    // The app-open ad now showing, for the desktop panel.
    std::optional<ShowingAd> Showing() const override;
    // The person closed the panel; onFullScreenClosed follows on the next Update.
    void CloseByUser() override;
    void ClickByUser() override;

    bool IsInitialized() const { return initialized_; }
    bool PausesOnBackground() const { return pauseOnBackground_; }
    bool EventsOnMainThread() const { return eventsOnMainThread_; }

  private:
    friend class LocalAppOpenAd;
    struct Current {
        std::weak_ptr<LocalAppOpenAd> ad;
        bool autoclose;
        uint64_t countdown = 0;
    };

    void Show(LocalAppOpenAd& ad);
    void Close(const char* by);
    void Forget(LocalAppOpenAd& ad);
    void Record(const char* event, nlohmann::ordered_json extra = nlohmann::ordered_json::object());

    AppOpenSettings settings_;
    ServiceTimers timers_;
    bool headless_;
    JsonLines records_;
    Random random_;
    bool initialized_ = false;
    bool pauseOnBackground_ = false;
    bool eventsOnMainThread_ = false;
    AppState state_ = AppState::Foreground;
    std::optional<Current> current_;
    std::vector<std::weak_ptr<LocalAppOpenAd>> ads_;
    int lastAdId_ = 0;
};

} // namespace eng
