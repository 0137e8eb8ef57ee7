#pragma once
// Where the game finds the outside services: one slot per service, each holding a do-nothing default
// until something is installed (the local stand-ins at boot, fakes in tests), so callers never test for
// null. Slots do not own what is installed; installing null restores the default.
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppOpenAds.h"
#include "platform/services/Attribution.h"
#include "platform/services/Consent.h"
#include "platform/services/HostBridge.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/ServiceSettings.h"
#include "platform/services/SocialSdk.h"

namespace eng {

class Services {
  public:
    static ::eng::AdMediation& Ads();
    static ::eng::AppOpenAds& AppOpen();
    static ::eng::Consent& Consent();
    static ::eng::Analytics& Analytics();
    static ::eng::RemoteConfig& RemoteConfig();
    static ::eng::Attribution& Attribution();
    static ::eng::SocialSdk& Social();
    // The host app's bridge; the default raises on every call (no host on a desktop).
    static ::eng::HostBridge& Host();
    // The settings in force: the keys and tokens the game starts the services with. Defaults until set.
    static const ServiceSettings& Settings();

    static void SetAds(::eng::AdMediation* service);
    static void SetAppOpen(::eng::AppOpenAds* service);
    static void SetConsent(::eng::Consent* service);
    static void SetAnalytics(::eng::Analytics* service);
    static void SetRemoteConfig(::eng::RemoteConfig* service);
    static void SetAttribution(::eng::Attribution* service);
    static void SetSocial(::eng::SocialSdk* service);
    static void SetHost(::eng::HostBridge* host);
    static void SetSettings(const ServiceSettings* settings);
    // Every slot back to its default.
    static void Reset();
};

} // namespace eng
