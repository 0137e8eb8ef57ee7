#pragma once
// Fetches the remote configuration once, 2 seconds after it starts, and hands "Time_Show_Ads" to the
// ad manager as the interstitial cooldown, read once the fetched values are active. Offline starts,
// failed, throttled and cancelled fetches keep the cooldown the ad manager has.
#include "platform/content/Declaration.h"
#include "platform/services/Analytics.h"
#include "platform/services/RemoteConfig.h"

class RemoteConfigLoader : public eng::Component {
    FACILITY_DECLARE(RemoteConfigLoader)
  public:
    static constexpr float kDelaySeconds = 2;
    static constexpr const char* kTimeShowAds = "Time_Show_Ads";
    static constexpr const char* kTimeRecallCMP = "isTimeRecallCMP";
    // A remote cooldown outside these seconds is refused.
    static constexpr int64_t kMinCooldown = 1;
    static constexpr int64_t kMaxCooldown = 3600;

    void DelayGetData();
    void FetchDataAsync();
    void FetchComplete(eng::TaskOutcome task);
    // Copies the active remote cooldown into the ad manager when it is within range.
    void ShowData();

    void OnFirstActivate() override;

  private:
    eng::DependencyStatus dependencyStatus = eng::DependencyStatus::UnavailableOther;
};
