#pragma once
// The desktop stand-in for remote configuration: a fetch answers `delay` unscaled seconds later by the
// "outcome" setting, reading remote_config.json in the data folder (a flat object of key: value; absent
// means no values). Activation takes effect at once; its completion follows on the next Update.
#include <map>
#include <string>

#include "platform/runtime/Clock.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/ServiceSettings.h"
#include "platform/services/ServiceTimers.h"

namespace eng {

class LocalRemoteConfig : public RemoteConfig {
  public:
    // `clock` must outlive it; values come from the file at `valuesPath`, read when a fetch answers.
    LocalRemoteConfig(const RemoteConfigSettings& settings, const Clock& clock, std::string valuesPath);

    void SetSettings(const RemoteConfigSettings& settings) { settings_ = settings; }
    void Update() { timers_.Update(); }

    void FetchAsync(double cacheExpirationSeconds, OwnedCallback<TaskOutcome> done) override;
    FetchInfo Info() const override { return info_; }
    void ActivateAsync(OwnedCallback<bool> done) override;
    // Reads whole numbers exactly and other numbers toward zero; a value that is not a number gives 0
    // and a warning naming the key.
    int64_t GetInt64(std::string_view key) const override;
    bool HasValue(std::string_view key) const override { return active_.find(key) != active_.end(); }

    // Fetches asked for so far (cached answers included).
    int Fetches() const { return fetches_; }
    const std::string& ValuesPath() const { return path_; }

  private:
    using Values = std::map<std::string, std::string, std::less<>>;
    // Reads the file into `out`; false (logged with the file and place) if it cannot be used.
    bool ReadValues(Values& out) const;

    RemoteConfigSettings settings_;
    ServiceTimers timers_;
    std::string path_;
    FetchInfo info_;
    Values fetched_, active_;
    bool hasFetched_ = false;
    bool everSucceeded_ = false;
    int fetches_ = 0;
};

} // namespace eng
