#pragma once
// The desktop stand-in for the social SDK: initialises `delay` unscaled seconds after Init, or fails to
// ("init" setting); counts activations; ReportGameShown plays its hide and show callback.
#include "platform/runtime/Clock.h"
#include "platform/services/ServiceSettings.h"
#include "platform/services/ServiceTimers.h"
#include "platform/services/SocialSdk.h"

namespace eng {

class LocalSocialSdk : public SocialSdk {
  public:
    LocalSocialSdk(const SocialSettings& settings, const Clock& clock);

    void SetSettings(const SocialSettings& settings) { settings_ = settings; }
    void Update() { timers_.Update(); }

    bool IsInitialized() const override { return initialized_; }
    void Init(OwnedCallback<> onInit, OwnedCallback<bool> onHide) override;
    void ActivateApp() override;

    // Its screens hid the game (false) or the game shows again (true); the hide callback follows on the
    // next Update. Nothing happens before Init.
    void ReportGameShown(bool isGameShown);
    int Activations() const { return activations_; }

  private:
    SocialSettings settings_;
    ServiceTimers timers_;
    bool initialized_ = false;
    bool initStarted_ = false;
    OwnedCallback<bool> onHide_;
    int activations_ = 0;
};

} // namespace eng
