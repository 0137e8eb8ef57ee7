/*
 * Simulates a social SDK that accepts one Init and finishes it after a delay; activations count
 * only once that has succeeded.
 */
#include "platform/services/LocalSocialSdk.h"

#include "platform/runtime/Log.h"

namespace eng {

LocalSocialSdk::LocalSocialSdk(const SocialSettings& settings, const Clock& clock)
    : settings_(settings), timers_(clock) {}

void LocalSocialSdk::Init(OwnedCallback<> onInit, OwnedCallback<bool> onHide) {
    if (initStarted_) {
        Log::Warning("social: Init called again");
        return;
    }
    initStarted_ = true;
    onHide_ = onHide;
    bool succeeds = settings_.initSucceeds;
    timers_.Post(settings_.delay, [this, onInit, succeeds] {
        // onInit runs after a failure too, so the caller has to check IsInitialized.
        initialized_ = succeeds;
        onInit();
    });
}

void LocalSocialSdk::ActivateApp() {
    if (!initialized_) {
        Log::Warning("social: app activation reported before the SDK initialised; ignored");
        return;
    }
    ++activations_;
    Log::Info("social: app activation reported");
}

void LocalSocialSdk::ReportGameShown(bool isGameShown) {
    // onHide_ is set from Init onward, so a started Init is enough here, even one that fails.
    if (!initStarted_) return;
    timers_.Post(0, [this, isGameShown] { onHide_(isGameShown); });
}

} // namespace eng
