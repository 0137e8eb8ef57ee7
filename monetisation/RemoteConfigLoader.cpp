/*
 * Fetches the remote configuration once after a delay and copies the server's interstitial
 * cooldown into ManagerAds. Control runs from the first activation through the delayed fetch to
 * FetchComplete, which activates the fetched values and only then lets ShowData read them. Until a
 * value passes the checks there, the manager keeps the cooldown it already has.
 */
#include "monetisation/RemoteConfigLoader.h"

#include "monetisation/ManagerAds.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Log.h"
#include "platform/services/Services.h"

FACILITY_REGISTER(RemoteConfigLoader, eng::Component) {}

void RemoteConfigLoader::OnFirstActivate() {
    // The network is checked only here: if it is unreachable, no fetch is scheduled.
    if (!eng::App::NetworkReachable()) {
        eng::Log::Info("Error. Check internet connection!");
        return;
    }
    ScheduleCall(kDelaySeconds, [this] { DelayGetData(); });
}

void RemoteConfigLoader::DelayGetData() {
    FetchDataAsync();
}

void RemoteConfigLoader::FetchDataAsync() {
    eng::Log::Info("Fetching data...");
    eng::Services::RemoteConfig().FetchAsync(
        0,
        eng::OwnedCallback<eng::TaskOutcome>(this, [this](eng::TaskOutcome task) { FetchComplete(task); }));
}

void RemoteConfigLoader::FetchComplete(eng::TaskOutcome task) {
    auto& remote = eng::Services::RemoteConfig();
    auto info = remote.Info();
    // The service's own status decides whether to activate; the task outcome only decides whether
    // ShowData follows.
    switch (info.status) {
    case eng::FetchStatus::Pending:
        eng::Log::Info("Latest Fetch call still pending.");
        break;
    case eng::FetchStatus::Failure:
        if (info.failureReason == eng::FetchFailureReason::Throttled)
            eng::Log::InfoF("Fetch throttled until ", info.throttledEndTime);
        else
            eng::Log::Info("Fetch failed for unknown reason");
        break;
    case eng::FetchStatus::Success: {
        double fetchTime = info.fetchTime;
        // The value is read once the activation has finished, so a value fetched before it is never
        // taken for the active one.
        bool completed = task == eng::TaskOutcome::Completed;
        // The time and the flag are captured by value because the callback can run after this
        // method has returned.
        remote.ActivateAsync(eng::OwnedCallback<bool>(this, [this, fetchTime, completed](bool) {
            eng::Log::InfoF("Remote data loaded and ready (last fetch time ", fetchTime, ").");
            if (completed) ShowData();
        }));
        break;
    }
    }
    // This switch only logs; no state depends on it.
    switch (task) {
    case eng::TaskOutcome::Cancelled:
        eng::Log::Info("Fetch canceled.");
        return;
    case eng::TaskOutcome::Faulted:
        eng::Log::Info("Fetch encountered an error.");
        return;
    case eng::TaskOutcome::Completed:
        eng::Log::Info("Fetch completed successfully!");
        return;
    }
}

void RemoteConfigLoader::ShowData() {
    auto& remote = eng::Services::RemoteConfig();
    int64_t seconds = remote.GetInt64(kTimeShowAds);
    remote.GetInt64(kTimeRecallCMP); // read as the server defines it; nothing uses it yet
    if (!ManagerAds::ins) return;
    // Presence is asked for separately, since the number alone does not show whether the server
    // sent one.
    if (!remote.HasValue(kTimeShowAds)) {
        eng::Log::InfoF("remote config: no server value for ", kTimeShowAds, "; the cooldown stays ",
                        ManagerAds::ins->timeShowAds);
        return;
    }
    // Both bounds are accepted. The test is made on the 64-bit integer, before the conversion to
    // float can round it.
    if (seconds < kMinCooldown || seconds > kMaxCooldown) {
        eng::Log::WarningF("remote config: ", kTimeShowAds, " = ", seconds, " is outside ", kMinCooldown,
                           "..", kMaxCooldown, " seconds; the cooldown stays ", ManagerAds::ins->timeShowAds);
        return;
    }
    ManagerAds::ins->timeShowAds = static_cast<float>(seconds);
}
