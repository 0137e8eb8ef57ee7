#pragma once
// The app-open ad service: loads app-open ads for an ad unit and notifies foreground and background
// changes of the app. This base is the do-nothing service installed at boot: it never answers a load.
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/Event.h"
#include "platform/services/AdTypes.h"
#include "platform/services/LoadedAppOpenAd.h"

namespace eng {

enum class AppState { Foreground, Background };

// "Foreground" or "Background": the state's name as the game logs it.
inline const char* AppStateName(AppState s) {
    return s == AppState::Foreground ? "Foreground" : "Background";
}

class AppOpenAds {
  public:
    // A load's answer: the ad, or none and the error.
    using LoadDone = OwnedCallback<std::shared_ptr<LoadedAppOpenAd>, std::optional<ServiceError>>;

    virtual ~AppOpenAds() = default;

    // The app moved to the foreground or the background.
    Event<AppState> onAppStateChanged;

    // iOS: pause the app while an ad covers it.
    virtual void SetPauseAppOnBackground(bool on) {}
    // Deliver every ad event on the main thread (the stand-ins always do).
    virtual void SetEventsOnMainThread(bool on) {}
    // Starts the service; `done` follows on the frame loop.
    virtual void Initialize(OwnedCallback<> done) {}
    // Loads an app-open ad for `adUnit` with a default request; `done` gets the ad or the error.
    virtual void Load(const std::string& adUnit, LoadDone done) {}

    // The app went to the background or came back (window focus, the runner). A phone's service
    // watches the app itself, so this does nothing there.
    virtual void NotifyAppState(AppState state) {}
    // As for the mediation service: the desktop draws the showing ad and passes the close and click on.
    virtual std::optional<ShowingAd> Showing() const { return std::nullopt; }
    virtual void CloseByUser() {}
    virtual void ClickByUser() {}
};

} // namespace eng
