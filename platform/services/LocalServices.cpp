/*
 * Ties the local services to one world: it builds them on the world's clock, installs them in the
 * global Services slots and updates them on each Step. settings_ is the master copy; Configure
 * changes it, and PushSettings hands each service its own section. The destructor takes the object
 * out of the world and the slots again and restores the platform that was set before.
 */
#include "platform/services/LocalServices.h"

#include "platform/runtime/App.h"
#include "platform/services/Services.h"
#include "platform/store/PrefsStore.h"

namespace eng {

LocalServices::LocalServices(World& world, const ServiceSettings& settings, bool headless)
    : world_(world), settings_(settings),
      ads_(settings.ads, world.Time(), headless, App::DataPath("ads.jsonl")),
      appOpen_(settings.appOpen, world.Time(), headless, App::DataPath("ads.jsonl")),
      consent_(settings.consent, world.Time(), headless, PrefsStore::Main()),
      analytics_(settings.analytics, world.Time(), App::DataPath("analytics.jsonl")),
      remoteConfig_(settings.remoteConfig, world.Time(), App::DataPath("remote_config.json")),
      attribution_(settings.attribution, world.Time(), App::DataPath("attribution.jsonl")),
      social_(settings.social, world.Time()), host_(PrefsStore::Main()), platformBefore_(App::Platform()) {
    world_.AddSystem(Phase::Input, this);
    // The slots receive pointers to members, so this object must stay at one address while it is
    // installed.
    Services::SetAds(&ads_);
    Services::SetAppOpen(&appOpen_);
    Services::SetConsent(&consent_);
    Services::SetAnalytics(&analytics_);
    Services::SetRemoteConfig(&remoteConfig_);
    Services::SetAttribution(&attribution_);
    Services::SetSocial(&social_);
    Services::SetSettings(&settings_);
    // The initialiser list has already saved the earlier platform in platformBefore_, so it can be
    // replaced now.
    ApplyDevice();
}

// Runs at construction and after each accepted Configure. When the platform is no longer Android,
// the host is removed only if it is this object's own.
void LocalServices::ApplyDevice() {
    App::SetPlatform(settings_.device.platform);
    // An Android build reads its consent strings through the host app; here the host is the store.
    if (settings_.device.platform == PlatformKind::Android)
        Services::SetHost(&host_);
    else if (&Services::Host() == &host_)
        Services::SetHost(nullptr);
}

LocalServices::~LocalServices() {
    // Step must not be called once the members are going away. Each slot is then cleared only if
    // it still points here, so a service installed later by someone else stays.
    world_.RemoveSystem(this);
    if (&Services::Ads() == &ads_) Services::SetAds(nullptr);
    if (&Services::AppOpen() == &appOpen_) Services::SetAppOpen(nullptr);
    if (&Services::Consent() == &consent_) Services::SetConsent(nullptr);
    if (&Services::Analytics() == &analytics_) Services::SetAnalytics(nullptr);
    if (&Services::RemoteConfig() == &remoteConfig_) Services::SetRemoteConfig(nullptr);
    if (&Services::Attribution() == &attribution_) Services::SetAttribution(nullptr);
    if (&Services::Social() == &social_) Services::SetSocial(nullptr);
    if (&Services::Settings() == &settings_) Services::SetSettings(nullptr);
    if (&Services::Host() == &host_) Services::SetHost(nullptr);
    App::SetPlatform(platformBefore_);
}

void LocalServices::Step(World&) {
    // Services answer in this order within a frame, so a consent callback runs before a
    // remote-config callback due in the same Step.
    ads_.Update();
    appOpen_.Update();
    consent_.Update();
    analytics_.Update();
    remoteConfig_.Update();
    attribution_.Update();
    social_.Update();
}

std::string LocalServices::Configure(std::string_view text) {
    // On a problem settings_ is unchanged, so there is nothing to push.
    std::string problem = settings_.Configure(text);
    if (problem.empty()) {
        PushSettings();
        ApplyDevice();
    }
    return problem;
}

void LocalServices::PushSettings() {
    ads_.SetSettings(settings_.ads);
    appOpen_.SetSettings(settings_.appOpen);
    consent_.SetSettings(settings_.consent);
    analytics_.SetSettings(settings_.analytics);
    remoteConfig_.SetSettings(settings_.remoteConfig);
    attribution_.SetSettings(settings_.attribution);
    social_.SetSettings(settings_.social);
}

std::optional<ShowingAd> LocalServices::Showing() const {
    // The mediation ad comes first here and in CloseAdByUser; the two must agree so that the ad
    // closed is the one reported.
    if (auto s = ads_.Showing()) return s;
    return appOpen_.Showing();
}

void LocalServices::CloseAdByUser() {
    if (ads_.Showing())
        ads_.CloseByUser();
    else
        appOpen_.CloseByUser();
}

} // namespace eng
