/*
 * Each accessor looks its slot up at the moment of the call, in one shared table, and yields the
 * installed object or the fallback the table itself owns. Setters and Reset only swap pointers, so
 * the fallbacks and default settings last until the program exits. Nothing here locks, so installs
 * must not race with lookups.
 */
#include "platform/services/Services.h"

namespace eng {
namespace {

// A slot: the installed service, or the default when none is.
template <class T> struct Slot {
    T fallback;
    T* installed = nullptr;
    // The choice is made per call: a caller that keeps the reference goes on using the old service
    // after another is installed.
    T& Get() { return installed ? *installed : fallback; }
};

struct All {
    Slot<AdMediation> ads;
    Slot<AppOpenAds> appOpen;
    Slot<::eng::Consent> consent;
    Slot<::eng::Analytics> analytics;
    Slot<::eng::RemoteConfig> remoteConfig;
    Slot<::eng::Attribution> attribution;
    Slot<SocialSdk> social;
    Slot<HostBridge> host;
    ServiceSettings defaults;
    const ServiceSettings* settings = nullptr;
};

// Built on first use, so a lookup made during another file's static initialisation still finds a
// finished table.
All& S() {
    static All all;
    return all;
}

} // namespace

AdMediation& Services::Ads() {
    return S().ads.Get();
}
AppOpenAds& Services::AppOpen() {
    return S().appOpen.Get();
}
::eng::Consent& Services::Consent() {
    return S().consent.Get();
}
::eng::Analytics& Services::Analytics() {
    return S().analytics.Get();
}
::eng::RemoteConfig& Services::RemoteConfig() {
    return S().remoteConfig.Get();
}
::eng::Attribution& Services::Attribution() {
    return S().attribution.Get();
}
SocialSdk& Services::Social() {
    return S().social.Get();
}
HostBridge& Services::Host() {
    return S().host.Get();
}
const ServiceSettings& Services::Settings() {
    return S().settings ? *S().settings : S().defaults;
}

void Services::SetAds(AdMediation* service) {
    S().ads.installed = service;
}
void Services::SetAppOpen(AppOpenAds* service) {
    S().appOpen.installed = service;
}
// Parameter types are looked up in class scope, where Consent is the accessor, hence the ::eng::
// prefix.
void Services::SetConsent(::eng::Consent* service) {
    S().consent.installed = service;
}
void Services::SetAnalytics(::eng::Analytics* service) {
    S().analytics.installed = service;
}
void Services::SetRemoteConfig(::eng::RemoteConfig* service) {
    S().remoteConfig.installed = service;
}
void Services::SetAttribution(::eng::Attribution* service) {
    S().attribution.installed = service;
}
void Services::SetSocial(SocialSdk* service) {
    S().social.installed = service;
}
void Services::SetHost(HostBridge* host) {
    S().host.installed = host;
}
void Services::SetSettings(const ServiceSettings* settings) {
    S().settings = settings;
}

// Destroys nothing. An owner must clear its slot before its service dies, and a new slot needs a
// line here.
void Services::Reset() {
    auto& s = S();
    s.ads.installed = nullptr;
    s.appOpen.installed = nullptr;
    s.consent.installed = nullptr;
    s.analytics.installed = nullptr;
    s.remoteConfig.installed = nullptr;
    s.attribution.installed = nullptr;
    s.social.installed = nullptr;
    s.host.installed = nullptr;
    s.settings = nullptr;
}

} // namespace eng
