/*
 * Simulates an app-open ad from load to close: Load decides the fill and posts a timer, whose
 * answer hands the caller a shared ad object, and showing that ad starts a countdown. The caller
 * owns the ad; the service keeps weak pointers to it, and the ad holds a raw pointer back that the
 * service's destructor clears. Ad events are fired from timers run by Update, not inside the
 * caller's Show, click or close call. Each one first checks that the ad still exists and was not
 * destroyed.
 */
#include "platform/services/LocalAppOpenAds.h"

#include "platform/services/MaskSecret.h"

#include "platform/runtime/App.h"
#include "platform/runtime/Log.h"

namespace eng {

using ojson = nlohmann::ordered_json;

// One ad of the stand-in. It outlives its service safely: once the service is gone it can no longer show.
class LocalAppOpenAd : public LoadedAppOpenAd, public std::enable_shared_from_this<LocalAppOpenAd> {
  public:
    // The deadline is fixed here: an ad loaded at 100 with an expiry of 50 can no longer show from
    // 150 on.
    LocalAppOpenAd(LocalAppOpenAds& service, int id, std::string adUnit, double loadedAt, double expiry)
        : service_(&service), id_(id), adUnit_(std::move(adUnit)), expiresAt_(loadedAt + expiry) {}

    bool CanShowAd() const override { return !Problem(); }
    void Show() override {
        if (service_ && !destroyed_) service_->Show(*this);
    }
    void Destroy() override {
        if (destroyed_) return;
        // Set before the service is told, so a second Destroy returns early and events already
        // posted for this ad are skipped.
        destroyed_ = true;
        if (service_) service_->Forget(*this);
    }
    std::string ResponseInfo() const override {
        return "ResponseInfo{responseId: local-appopen-" + std::to_string(id_) +
               ", adUnit: " + MaskSecret(adUnit_) + ", adapter: local}";
    }

    // Why it cannot show now, if it cannot.
    std::optional<ServiceError> Problem() const {
        // This test must come first, because the expiry test below dereferences service_.
        if (!service_ || destroyed_)
            return ServiceError{LocalAppOpenAds::kShowFailed, "the ad was destroyed"};
        if (shown_) return ServiceError{LocalAppOpenAds::kAlreadyShown, "the ad was already shown"};
        // Expiry counts unscaled time, as a phone's clock runs on while the game is paused.
        if (service_->timers_.Now() >= expiresAt_)
            return ServiceError{LocalAppOpenAds::kExpired, "the ad expired"};
        return std::nullopt;
    }
    bool IsDestroyed() const { return destroyed_; }
    int Id() const { return id_; }

    LocalAppOpenAds* service_;
    int id_;
    std::string adUnit_;
    double expiresAt_;
    bool shown_ = false;
    bool destroyed_ = false;
};

LocalAppOpenAds::LocalAppOpenAds(const AppOpenSettings& settings, const Clock& clock, bool headless,
                                 std::string recordPath)
    : settings_(settings), timers_(clock), headless_(headless), records_(std::move(recordPath), "ads"),
      random_(settings.seed) {}

LocalAppOpenAds::~LocalAppOpenAds() {
    // Callers may still hold ads, so each living one loses its back pointer before the service
    // goes away.
    for (auto& weak : ads_)
        if (auto ad = weak.lock()) ad->service_ = nullptr;
}

void LocalAppOpenAds::SetSettings(const AppOpenSettings& settings) {
    // Reseeding only on a changed seed lets other settings change without restarting the draw
    // sequence.
    if (settings.seed != settings_.seed) random_.Seed(settings.seed);
    settings_ = settings;
}

void LocalAppOpenAds::Update() {
    timers_.Update();
}

void LocalAppOpenAds::Initialize(OwnedCallback<> done) {
    initialized_ = true;
    Record("initialize");
    timers_.Post(0, [done] { done(); });
}

void LocalAppOpenAds::Load(const std::string& adUnit, LoadDone done) {
    Record("load", {{"adUnit", adUnit}});
    if (adUnit.empty()) {
        Record("load_failed", {{"error", "empty ad unit"}});
        timers_.Post(0, [done] { done(nullptr, ServiceError{kNoAdUnit, "empty ad unit"}); });
        return;
    }
    // Drawn at request time, so each load with an ad unit uses one draw, even if the network later
    // fails it. With a fill of 0.3, a draw of 0.2 fills and 0.3 does not.
    float draw = random_.Range(0.0f, 1.0f);
    bool filled = settings_.fill >= 1 || draw < settings_.fill;
    double expiry = settings_.expiry;
    // Fill and expiry are captured now, so later settings leave this load alone; the network is
    // checked only when the answer is due.
    timers_.Post(settings_.latency, [this, done, adUnit, filled, expiry] {
        std::optional<ServiceError> problem;
        if (!App::NetworkReachable())
            problem = ServiceError{kNoNetwork, "no internet connection"};
        else if (!filled)
            problem = ServiceError{kNoFill, "no fill"};
        if (problem) {
            Record("load_failed", {{"error", problem->message}});
            done(nullptr, problem);
            return;
        }
        auto ad = std::make_shared<LocalAppOpenAd>(*this, ++lastAdId_, adUnit, timers_.Now(), expiry);
        // Drops entries whose ads are gone, so the list does not grow with every load.
        std::erase_if(ads_, [](auto& w) { return w.expired(); });
        ads_.push_back(ad);
        Record("loaded", {{"ad", ad->Id()}});
        // This function's reference ends on return, so the ad lives on only if the callback keeps
        // a copy.
        done(ad, std::nullopt);
    });
}

void LocalAppOpenAds::Show(LocalAppOpenAd& ad) {
    Record("show", {{"ad", ad.Id()}});
    std::optional<ServiceError> problem = ad.Problem();
    // A show refused here leaves shown_ false, so the ad can be tried again; the forced failure
    // below uses the ad up.
    if (!problem && current_) problem = ServiceError{kAlreadyShowing, "another app-open ad is showing"};
    if (!problem && settings_.show == ShowMode::Fail) {
        ad.shown_ = true;
        problem = ServiceError{kShowFailed, "the ad failed to show (settings)"};
    }
    // Posted events hold the ad weakly, so waiting for them does not keep it alive.
    std::weak_ptr<LocalAppOpenAd> weak = ad.weak_from_this();
    if (problem) {
        Record("show_failed", {{"ad", ad.Id()}, {"error", problem->message}});
        timers_.Post(0, [weak, e = *problem] {
            if (auto a = weak.lock(); a && !a->IsDestroyed()) a->onFullScreenFailed.Invoke(e);
        });
        return;
    }
    ad.shown_ = true;
    current_ = Current{weak, settings_.autoclose.value_or(headless_)};
    int64_t paid = settings_.paid;
    timers_.Post(0, [weak, paid] {
        auto a = weak.lock();
        // Checked again after each handler, since a handler may destroy the ad and must then get
        // no further events. The locked pointer keeps the object valid throughout.
        if (!a || a->IsDestroyed()) return;
        a->onFullScreenOpened.Invoke();
        if (a->IsDestroyed()) return;
        a->onImpressionRecorded.Invoke();
        if (a->IsDestroyed()) return;
        a->onPaid.Invoke(AdValue{paid, "USD"});
    });
    current_->countdown = timers_.Post(settings_.duration, [this] {
        // Zero marks the countdown as ended. Without autoclose the ad stays current until
        // CloseByUser or Destroy.
        if (current_) current_->countdown = 0;
        if (current_ && current_->autoclose) Close("auto");
    });
}

void LocalAppOpenAds::Close(const char* by) {
    if (!current_) return;
    Current c = *current_;
    // Cleared before the closed event, so a handler can show another ad at once. The copy above
    // keeps the ad pointer and timer id.
    current_.reset();
    timers_.Cancel(c.countdown);
    auto ad = c.ad.lock();
    Record("close", {{"ad", ad ? ad->Id() : 0}, {"by", by}});
    auto fire = [weak = c.ad] {
        if (auto a = weak.lock(); a && !a->IsDestroyed()) a->onFullScreenClosed.Invoke();
    };
    // An automatic close already runs inside a timer callback, so it fires directly; a user's
    // close waits for Update.
    if (std::string_view(by) == "auto")
        fire();
    else
        timers_.Post(0, fire);
}

void LocalAppOpenAds::Forget(LocalAppOpenAd& ad) {
    Record("destroy", {{"ad", ad.Id()}});
    if (current_) {
        auto showing = current_->ad.lock();
        if (showing.get() == &ad) {
            // Without the cancel, the old countdown could later act on the next ad to become
            // current.
            timers_.Cancel(current_->countdown);
            current_.reset();
        }
    }
}

void LocalAppOpenAds::NotifyAppState(AppState state) {
    // The state starts as Foreground, so a first report of Foreground is dropped too.
    if (state == state_) return;
    state_ = state;
    Record("app_state", {{"state", AppStateName(state)}});
    // The state is captured by value, so two quick changes deliver two events, each with its own
    // state.
    timers_.Post(0, [this, state] { onAppStateChanged.Invoke(state); });
}

std::optional<ShowingAd> LocalAppOpenAds::Showing() const {
    if (!current_) return std::nullopt;
    return ShowingAd{AdFormat::AppOpen, "", timers_.SecondsLeft(current_->countdown), current_->autoclose};
}

void LocalAppOpenAds::CloseByUser() {
    Close("user");
}

void LocalAppOpenAds::ClickByUser() {
    if (!current_) return;
    auto ad = current_->ad.lock();
    if (!ad) return;
    Record("click", {{"ad", ad->Id()}});
    timers_.Post(0, [weak = current_->ad] {
        if (auto a = weak.lock(); a && !a->IsDestroyed()) a->onClicked.Invoke();
    });
}

void LocalAppOpenAds::Record(const char* event, ojson extra) {
    ojson line = {
        {"time", timers_.GameTime()}, {"real", timers_.Now()}, {"event", event}, {"format", "appopen"}};
    // Extra fields follow the four fixed ones; one with the same name would replace the fixed
    // value.
    for (auto& [k, v] : extra.items())
        line[k] = v;
    records_.Append(line);
}

} // namespace eng
