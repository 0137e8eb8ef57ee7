#pragma once
// Every local stand-in, built on one world's clock, installed in Services and driven at the start of
// each frame (Phase::Input), so service answers reach the game before its per-frame hooks. The app makes
// one at boot; tests make one per world. Records go to the data folder as it is when this is built.
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/World.h"
#include "platform/services/LocalAdMediation.h"
#include "platform/services/LocalAnalytics.h"
#include "platform/services/LocalAppOpenAds.h"
#include "platform/services/LocalAttribution.h"
#include "platform/services/LocalConsent.h"
#include "platform/services/LocalRemoteConfig.h"
#include "platform/services/LocalSocialSdk.h"
#include "platform/services/StoreHostBridge.h"

namespace eng {

class LocalServices : public System {
  public:
    // `world` must outlive it. `headless` makes ads close themselves and the consent form answer itself.
    LocalServices(World& world, const ServiceSettings& settings, bool headless);
    // Leaves the world and puts back the do-nothing defaults in the slots it still holds.
    ~LocalServices() override;
    LocalServices(const LocalServices&) = delete;
    LocalServices& operator=(const LocalServices&) = delete;

    void Step(World& world) override;

    // Applies "KEY=VALUE,..." (see ServiceSettings::Configure) to every stand-in; returns the problem
    // naming the key, with nothing applied, or empty.
    std::string Configure(std::string_view text);
    const ServiceSettings& Settings() const { return settings_; }

    LocalAdMediation& Ads() { return ads_; }
    LocalAppOpenAds& AppOpen() { return appOpen_; }
    LocalConsent& Consent() { return consent_; }
    LocalAnalytics& Analytics() { return analytics_; }
    LocalRemoteConfig& RemoteConfig() { return remoteConfig_; }
    LocalAttribution& Attribution() { return attribution_; }
    LocalSocialSdk& Social() { return social_; }

    // The full-screen ad showing now (mediation or app-open), for the desktop panel.
    std::optional<ShowingAd> Showing() const;
    // The person closed that panel.
    void CloseAdByUser();

  private:
    void PushSettings();
    // Sets the platform the game plays ("device.platform") and the host bridge that goes with it.
    void ApplyDevice();

    World& world_;
    ServiceSettings settings_;
    LocalAdMediation ads_;
    LocalAppOpenAds appOpen_;
    LocalConsent consent_;
    LocalAnalytics analytics_;
    LocalRemoteConfig remoteConfig_;
    LocalAttribution attribution_;
    LocalSocialSdk social_;
    StoreHostBridge host_;
    PlatformKind platformBefore_;
};

} // namespace eng
