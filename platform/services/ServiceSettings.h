#pragma once
// How the service stand-ins behave, and the keys and tokens the game starts the services with: one
// section per service in settings.json in the data folder, overridable from the command line
// ("fill=0.5,appopen.expiry=10"). Every key has a default here; docs/services.md lists them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/App.h"
#include "platform/services/Analytics.h"
#include "platform/services/Consent.h"

namespace eng {

// Each section is a plain record: its keys are declared once, with the codec that reads each, and the
// file, --ads and the runner all read through that declaration.
template <class R> class RecordBuilder;

// What a shown rewarded video does ("reward"): grant the reward, close before it, or fail to show.
enum class RewardMode { Grant, Close, Fail };
// Whether a shown interstitial or app-open ad opens or fails to ("interstitial", "show").
enum class ShowMode { Show, Fail };
// How a remote-configuration fetch ends ("outcome").
enum class FetchOutcome { Success, Throttled, Failure, Cancelled };

// Section "ads": the mediation stand-in.
struct AdSettings {
    double fill = 1;                        // "fill": share of loads that succeed, 0 to 1
    double latency = 0.5;                   // "latency": unscaled seconds until a load answers
    double duration = 2;                    // "duration": unscaled seconds a full-screen ad runs
    RewardMode reward = RewardMode::Grant;  // "reward": grant | close | fail
    ShowMode interstitial = ShowMode::Show; // "interstitial": show | fail
    std::optional<bool> autoclose;          // "autoclose": true | false | auto (closes itself when headless)
    std::optional<double> revenue = 0.002;  // "revenue": USD per impression, or none
    uint64_t seed = 1;                      // "seed": the fill draws
    std::string androidKey = "1a2b3c4d";    // "androidkey": app key, 8 lowercase hex characters
    std::string iosKey = "5e6f7a8b";        // "ioskey": the same for iOS

    static void Declare(RecordBuilder<AdSettings>& d);
};

// Section "appopen": the app-open stand-in.
struct AppOpenSettings {
    double fill = 1;                // "fill"
    double latency = 0.5;           // "latency"
    double duration = 2;            // "duration"
    double expiry = 4 * 3600;       // "expiry": unscaled seconds a loaded ad stays showable
    ShowMode show = ShowMode::Show; // "show": show | fail
    std::optional<bool> autoclose;  // "autoclose"
    int64_t paid = 2000;            // "paid": value of an impression in millionths of USD
    uint64_t seed = 1;              // "seed"
    std::string adUnit = "ca-app-pub-3940256099942544/9257395921"; // "adunit": the network's test unit
    bool allowTestUnit = false; // "allowtestunit": a release build may show ads of the test unit

    static void Declare(RecordBuilder<AppOpenSettings>& d);
};

// Section "consent".
struct ConsentSettings {
    bool formRequired = false;                     // "form": required | none
    bool updateSucceeds = true;                    // "update": ok | error
    ConsentAnswer outcome = ConsentAnswer::Accept; // "outcome": accept | reject | error
    bool canRequestAds = true;                     // "canrequest": ads may be requested once answered
    std::string consentString = "2~2878~dv.";      // "string": stored as IABTCF_AddtlConsent on accept
    double delay = 0;                              // "delay": unscaled seconds until each answer

    static void Declare(RecordBuilder<ConsentSettings>& d);
};

// Section "analytics".
struct AnalyticsSettings {
    bool collection = true; // "collection": collecting before the game switches it
    DependencyStatus dependencies =
        DependencyStatus::Available; // "dependencies": available | missing | updating | other
    double delay = 0;                // "delay": unscaled seconds until the check answers

    static void Declare(RecordBuilder<AnalyticsSettings>& d);
};

// Section "remoteconfig".
struct RemoteConfigSettings {
    double delay = 1;                             // "delay": unscaled seconds until a fetch answers
    FetchOutcome outcome = FetchOutcome::Success; // "outcome": success | throttled | failure | cancelled
    double throttle = 60;                         // "throttle": seconds a throttled fetch stays throttled

    static void Declare(RecordBuilder<RemoteConfigSettings>& d);
};

// Section "attribution".
struct AttributionSettings {
    std::string appToken = "a1b2c3d4e5f6"; // "token": 12 lowercase letters and digits
    double delay = 0.5;                    // "delay": unscaled seconds from start to the session answer
    bool sessionSucceeds = true;           // "session": success | failure
    std::string deeplink;                  // "deeplink": a deferred deep link to report, empty for none

    static void Declare(RecordBuilder<AttributionSettings>& d);
};

// Section "social".
struct SocialSettings {
    bool initSucceeds = true; // "init": ok | fail
    double delay = 0;         // "delay"

    static void Declare(RecordBuilder<SocialSettings>& d);
};

// Section "device": the phone the desktop plays. The services are a phone's, so the default is Android;
// its consent strings are then read through a host bridge over the saved store.
struct DeviceSettings {
    PlatformKind platform = PlatformKind::Android; // "platform": android | ios | desktop

    static void Declare(RecordBuilder<DeviceSettings>& d);
};

struct ServiceSettings {
    AdSettings ads;
    AppOpenSettings appOpen;
    ConsentSettings consent;
    AnalyticsSettings analytics;
    RemoteConfigSettings remoteConfig;
    AttributionSettings attribution;
    SocialSettings social;
    DeviceSettings device;

    // Applies the sections of the JSON file at `path`. A missing file changes nothing; a malformed one
    // changes nothing and reports its line and column; a bad key or value is reported with the file and
    // "section.key" and the other keys still apply. Every problem is also written to the error log.
    std::vector<std::string> LoadFile(const std::string& path);
    // Applies "KEY=VALUE,KEY=VALUE": a bare key is in section "ads", others are "section.key".
    // All or nothing: returns the first problem naming the key (nothing applied), or empty.
    std::string Configure(std::string_view text);
    // The sections the file may hold.
    static std::vector<std::string> Sections();
};

} // namespace eng
