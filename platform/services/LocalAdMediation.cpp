/*
 * Simulates an ad service locally: no ad is fetched, and timers stand for the network's latency
 * and the length of an ad. Calls change state and write a record at once, while the events they
 * cause are posted to timers_ and reach handlers from Update. Interstitial and rewarded ads share
 * Load, Show and Close, with a slot per format for the load state and a single current_ for the ad
 * on screen; the banner keeps its own flags. Init must accept a key before any load can succeed.
 */
#include "platform/services/LocalAdMediation.h"

#include <cctype>

#include "platform/runtime/App.h"
#include "platform/runtime/Log.h"
#include "platform/services/MaskSecret.h"

namespace eng {
namespace {

using ojson = nlohmann::ordered_json;

// Accepts exactly eight characters from 0-9 and a-f, so capitals fail. The loop reads unsigned
// char because isxdigit is undefined for negative values.
bool IsAppKey(const std::string& key) {
    if (key.size() != 8) return false;
    for (unsigned char c : key)
        if (!std::isxdigit(c) || std::isupper(c)) return false;
    return true;
}

// These names go into events and impression data, while records use AdFormatName: a rewarded ad is
// "rewarded_video" in its AdInfo but "rewarded" in the record's format field.
const char* AdUnitOf(AdFormat f) {
    switch (f) {
    case AdFormat::Interstitial:
        return "interstitial";
    case AdFormat::Rewarded:
        return "rewarded_video";
    case AdFormat::Banner:
        return "banner";
    case AdFormat::AppOpen:
        return "app_open";
    }
    return "?";
}

const char* BannerSizeName(BannerSize s) {
    switch (s) {
    case BannerSize::Standard:
        return "standard";
    case BannerSize::Large:
        return "large";
    case BannerSize::Rectangle:
        return "rectangle";
    }
    return "?";
}

} // namespace

LocalAdMediation::LocalAdMediation(const AdSettings& settings, const Clock& clock, bool headless,
                                   std::string recordPath)
    : settings_(settings), timers_(clock), headless_(headless), records_(std::move(recordPath), "ads"),
      random_(settings.seed) {}

// Reseeds only when the seed differs, so changing another setting does not restart the sequence of
// fill draws. Loads and ads already under way keep the fill result, reward mode and autoclose they
// started with.
void LocalAdMediation::SetSettings(const AdSettings& settings) {
    if (settings.seed != settings_.seed) random_.Seed(settings.seed);
    settings_ = settings;
}

void LocalAdMediation::Update() {
    timers_.Update();
}

// The flag is read when a rewarded countdown ends, so a change also affects a video already
// showing.
void LocalAdMediation::SetClientSideCallbacks(bool on) {
    clientSide_ = on;
    Record(AdFormat::Banner, "client_side_callbacks", {{"on", on}});
}

void LocalAdMediation::ValidateIntegration() {
    Record(AdFormat::Banner, "validate_integration");
    Log::InfoF("ads: integration check: local stand-in, app key ", initialized_ ? "set" : "not set yet",
               ", client-side reward callbacks ", clientSide_ ? "on" : "off", ", consent ", consent_,
               ": nothing to integrate on this platform");
}

// The first well-formed key starts the service and later calls only warn. A malformed key leaves
// initialized_ false, so Init may be tried again; until one succeeds, loads answer
// kNotInitialised.
void LocalAdMediation::Init(const std::string& appKey) {
    if (initialized_) {
        Log::Warning("ads: Init called again; the service is already started");
        return;
    }
    if (!IsAppKey(appKey)) {
        Log::ErrorF(
            "ads: app key ", MaskSecret(appKey),
            " is not 8 lowercase hexadecimal characters; the service does not start and no ad will load");
        // Record leaves the format out of init lines, so Banner merely fills the argument.
        Record(AdFormat::Banner, "init", {{"appKey", MaskSecret(appKey)}, {"ok", false}});
        return;
    }
    initialized_ = true;
    Log::InfoF("ads: starting with app key ", MaskSecret(appKey));
    Record(AdFormat::Banner, "init", {{"appKey", MaskSecret(appKey)}, {"ok", true}});
    // Posted rather than invoked here, so a handler subscribed straight after Init still hears it.
    timers_.Post(0, [this] { onInitCompleted.Invoke(); });
}

// Loads and shows here do not depend on the consent; it is recorded and quoted by the integration
// check.
void LocalAdMediation::SetConsent(bool consent) {
    consent_ = consent;
    Record(AdFormat::Banner, "consent", {{"consent", consent}});
}

void LocalAdMediation::SetNetworkStateTracking(bool on) {
    trackNetwork_ = on;
    Record(AdFormat::Banner, "network_tracking", {{"on", on}});
}

void LocalAdMediation::NotifyPause(bool paused) {
    paused_ = paused;
    Log::InfoF("ads: app ", paused ? "paused" : "resumed");
    Record(AdFormat::Banner, "pause", {{"paused", paused}});
}

// Draws even when the fill is 1 or more, so the random sequence advances once per call whatever
// the setting. With fill 0.25, a draw of 0.2 fills and 0.3 does not. The test for 1 makes full
// fill certain without relying on whether Range can return 1.0.
bool LocalAdMediation::DrawFill() {
    float draw = random_.Range(0.0f, 1.0f);
    return settings_.fill >= 1 || draw < settings_.fill;
}

// The network is tested before the fill, so an offline load reports no connection even if its draw
// failed too. Load and LoadBanner call this after the latency, so what counts is reachability at
// the answer, not at the request.
std::optional<ServiceError> LocalAdMediation::LoadProblem(bool filled) const {
    if (!App::NetworkReachable()) return ServiceError{kNoNetwork, "no internet connection"};
    if (!filled) return ServiceError{kNoFill, "no fill"};
    return std::nullopt;
}

// Takes a slot from empty through loading to ready, where it stays until Show uses it. A nonzero
// slot.loading is the handle of the pending timer.
void LocalAdMediation::Load(AdFormat format) {
    Slot& slot = SlotOf(format);
    if (!initialized_) {
        Record(format, "load");
        Record(format, "load_failed", {{"error", "not initialised"}});
        timers_.Post(0, [this, format] {
            ServiceError e{kNotInitialised, "load before the service was started"};
            if (format == AdFormat::Rewarded)
                rewarded.onAdLoadFailed.Invoke(e);
            else
                interstitial.onAdLoadFailed.Invoke(e);
        });
        return;
    }
    // A skipped request raises no event of its own: during a load the pending answer still comes,
    // but with an ad ready nothing follows.
    if (slot.loading || slot.ready) {
        Record(format, "load", {{"skipped", slot.loading ? "loading" : "ready"}});
        return;
    }
    Record(format, "load");
    // Drawn at the request, so the outcome depends on the order of the requests and not on which
    // answer arrives first.
    bool filled = DrawFill();
    slot.loading = timers_.Post(settings_.latency, [this, format, filled] {
        Slot& s = SlotOf(format);
        // Cleared before any handler runs; otherwise a Load called from onAdLoadFailed would be
        // skipped as still loading.
        s.loading = 0;
        if (auto problem = LoadProblem(filled)) {
            Record(format, "load_failed", {{"error", problem->message}});
            if (format == AdFormat::Rewarded)
                rewarded.onAdLoadFailed.Invoke(*problem);
            else
                interstitial.onAdLoadFailed.Invoke(*problem);
            return;
        }
        // Set before the event so that a handler can call Show from within onAdReady.
        s.ready = true;
        Record(format, "loaded");
        if (format == AdFormat::Rewarded)
            rewarded.onAdReady.Invoke(InfoOf(format));
        else
            interstitial.onAdReady.Invoke(InfoOf(format));
    });
}

// Leaves current_ alone, so a show refused because another ad is up does not disturb that ad.
void LocalAdMediation::FailShow(AdFormat format, const std::string& placement, ServiceError error) {
    Record(format, "show_failed", {{"placement", placement}, {"error", error.message}});
    timers_.Post(0, [this, format, error] {
        if (format == AdFormat::Rewarded)
            rewarded.onAdShowFailed.Invoke(error, InfoOf(format));
        else
            interstitial.onAdShowFailed.Invoke(error, InfoOf(format));
    });
}

// The first failing check decides the error: another ad showing, then nothing loaded, then failure
// by settings. A show refused because of another ad keeps its loaded ad for later, while a failure
// by settings uses it up and a new Load is needed.
void LocalAdMediation::Show(AdFormat format, std::string placement) {
    Slot& slot = SlotOf(format);
    Record(format, "show", {{"placement", placement}});
    if (current_) return FailShow(format, placement, {kAlreadyShowing, "another ad is showing"});
    if (!slot.ready) return FailShow(format, placement, {kNotLoaded, "no ad loaded"});
    slot.ready = false;
    bool fails = format == AdFormat::Rewarded ? settings_.reward == RewardMode::Fail
                                              : settings_.interstitial == ShowMode::Fail;
    if (fails) return FailShow(format, placement, {kShowFailed, "the ad failed to show (settings)"});

    // Autoclose and reward mode are fixed here for the whole ad. When autoclose is not set, a
    // headless run closes the ad by itself, as nobody is there to click; otherwise the ad stays up
    // after its countdown until CloseByUser.
    current_ = Current{format, placement, settings_.autoclose.value_or(headless_), settings_.reward};
    // Format and placement are captured by value because the ad may already be closed, and
    // current_ empty, when this runs.
    timers_.Post(0, [this, format, placement] {
        AdInfo info = InfoOf(format);
        if (format == AdFormat::Rewarded) {
            rewarded.onAdOpened.Invoke(info);
        } else {
            interstitial.onAdOpened.Invoke(info);
            interstitial.onAdShowSucceeded.Invoke(info);
        }
        ReportImpression(format, placement);
    });
    // The handle is kept so that Close can cancel the countdown and Showing can report the seconds
    // left.
    current_->countdown = timers_.Post(settings_.duration, [this] { CountdownEnded(); });
}

void LocalAdMediation::CountdownEnded() {
    if (!current_) return;
    // The timer has fired, so its handle must not be used again by Close or Showing.
    current_->countdown = 0;
    current_->countdownDone = true;
    // The reward is earned when the countdown ends, not at the close, so a video closed early
    // grants nothing.
    if (current_->format == AdFormat::Rewarded && current_->reward == RewardMode::Grant) {
        // Set whether or not the game is told, so the close record shows a reward even with
        // client-side callbacks off.
        current_->rewarded = true;
        AdPlacement placement = PlacementOf(current_->placement);
        Record(AdFormat::Rewarded, "reward",
               {{"placement", placement.name},
                {"reward", placement.rewardName},
                {"amount", placement.rewardAmount},
                {"client", clientSide_}});
        // With client-side callbacks off the reward only reaches the service's server.
        if (clientSide_) rewarded.onAdRewarded.Invoke(placement, InfoOf(AdFormat::Rewarded));
    }
    if (current_->autoclose) Close("auto");
}

// Serves both the countdown and the person. Closing early cancels the countdown, and with it the
// reward.
void LocalAdMediation::Close(const char* by) {
    if (!current_) return;
    Current c = *current_;
    // Cleared before onAdClosed fires, so a handler sees no ad showing and can show the next one.
    // The copy above supplies what the record and the event still need.
    current_.reset();
    timers_.Cancel(c.countdown);
    ojson extra = {{"placement", c.placement}, {"by", by}};
    if (c.format == AdFormat::Rewarded) extra["rewarded"] = c.rewarded;
    Record(c.format, "close", extra);
    auto fire = [this, format = c.format] {
        AdInfo info = InfoOf(format);
        if (format == AdFormat::Rewarded)
            rewarded.onAdClosed.Invoke(info);
        else
            interstitial.onAdClosed.Invoke(info);
    };
    // Inside an Update (the countdown) the close fires at once; from the person's click, next Update.
    if (std::string_view(by) == "auto")
        fire();
    else
        timers_.Post(0, fire);
}

std::optional<ShowingAd> LocalAdMediation::Showing() const {
    if (!current_) return std::nullopt;
    return ShowingAd{current_->format, current_->placement, timers_.SecondsLeft(current_->countdown),
                     current_->autoclose};
}

void LocalAdMediation::CloseByUser() {
    Close("user");
}

// A click leaves the ad open. Its details are copied because a close may come before the event is
// delivered.
void LocalAdMediation::ClickByUser() {
    if (!current_) return;
    AdFormat format = current_->format;
    std::string placement = current_->placement;
    Record(format, "click", {{"placement", placement}});
    timers_.Post(0, [this, format, placement] {
        if (format == AdFormat::Rewarded)
            rewarded.onAdClicked.Invoke(PlacementOf(placement), InfoOf(format));
        else
            interstitial.onAdClicked.Invoke(InfoOf(format));
    });
}

void LocalAdMediation::LoadBanner(BannerSize size, BannerPosition position) {
    bannerSize_ = size;
    bannerPosition_ = position;
    Record(AdFormat::Banner, "load",
           {{"size", BannerSizeName(size)},
            {"position", position == BannerPosition::Bottom ? "bottom" : "top"}});
    if (!initialized_) {
        Record(AdFormat::Banner, "load_failed", {{"error", "not initialised"}});
        timers_.Post(0, [this] {
            banner.onAdLoadFailed.Invoke({kNotInitialised, "load before the service was started"});
        });
        return;
    }
    // A new request replaces one on its way; a loaded banner stays up until the new one answers.
    timers_.Cancel(bannerLoading_);
    bool filled = DrawFill();
    bannerLoading_ = timers_.Post(settings_.latency, [this, filled] {
        bannerLoading_ = 0;
        // A failure leaves bannerLoaded_ as it was, so a banner from an earlier load remains.
        if (auto problem = LoadProblem(filled)) {
            Record(AdFormat::Banner, "load_failed", {{"error", problem->message}});
            banner.onAdLoadFailed.Invoke(*problem);
            return;
        }
        bannerLoaded_ = true;
        Record(AdFormat::Banner, "loaded", {{"visible", bannerShown_}});
        banner.onAdLoaded.Invoke(InfoOf(AdFormat::Banner));
        // Tested after onAdLoaded, so a handler that hides the banner also prevents the
        // impression.
        if (bannerShown_) ReportImpression(AdFormat::Banner, "");
    });
}

// May come before any load: the flag is kept, and a banner loaded later counts as visible.
void LocalAdMediation::ShowBanner() {
    bannerShown_ = true;
    Record(AdFormat::Banner, "show", {{"loaded", bannerLoaded_}});
}

void LocalAdMediation::HideBanner() {
    bannerShown_ = false;
    Record(AdFormat::Banner, "hide");
}

// Cancelling the pending request means neither of its load events will follow. The shown flag
// returns to true, so an earlier HideBanner does not carry over to the next banner.
void LocalAdMediation::DestroyBanner() {
    timers_.Cancel(bannerLoading_);
    bannerLoading_ = 0;
    bannerLoaded_ = false;
    bannerShown_ = true;
    Record(AdFormat::Banner, "destroy");
}

// Takes the revenue from the settings at the time of the call, so a change shows in the next
// event, even for an ad loaded earlier.
AdInfo LocalAdMediation::InfoOf(AdFormat format) const {
    return AdInfo{AdUnitOf(format), "local", std::string("local-") + AdFormatName(format), settings_.revenue};
}

// An empty placement becomes "default", the same name ReportImpression uses, so rewards and
// revenue can be matched by placement.
AdPlacement LocalAdMediation::PlacementOf(const std::string& placement) const {
    return AdPlacement{placement.empty() ? "default" : placement, "reward", 1};
}

void LocalAdMediation::ReportImpression(AdFormat format, const std::string& placement) {
    ImpressionData data;
    data.adUnit = AdUnitOf(format);
    data.placement = placement.empty() ? "default" : placement;
    data.adNetwork = "local";
    data.instanceName = std::string("local-") + AdFormatName(format);
    data.revenue = settings_.revenue;
    ojson raw = {{"adUnit", data.adUnit},
                 {"placement", data.placement},
                 {"adNetwork", data.adNetwork},
                 {"instanceName", data.instanceName}};
    // Missing revenue is written as null, so the key is present in the raw text either way.
    raw["revenue"] = data.revenue ? ojson(*data.revenue) : ojson(nullptr);
    data.raw = raw.dump();
    onImpressionData.Invoke(data);
}

// Writes the fixed fields first and then the extras in the order given, which ordered_json
// preserves. An extra with the name of a fixed field replaces its value. The result of Append is
// ignored, so a failed write does not change how ads behave.
void LocalAdMediation::Record(AdFormat format, const char* event, ojson extra) {
    ojson line = {{"time", timers_.GameTime()}, {"real", timers_.Now()}, {"event", event}};
    // Service-wide lines (init, consent) carry no format.
    if (std::string_view(event) != "init" && std::string_view(event) != "consent")
        line["format"] = AdFormatName(format);
    for (auto& [k, v] : extra.items())
        line[k] = v;
    records_.Append(line);
}

} // namespace eng
