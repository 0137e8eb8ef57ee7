#pragma once
// The social SDK: initialised once, told of each app activation, and reporting when its own screens
// hide the game. This base is the do-nothing SDK installed at boot: it never initialises.
#include "platform/runtime/Event.h"

namespace eng {

class SocialSdk {
  public:
    virtual ~SocialSdk() = default;

    virtual bool IsInitialized() const { return false; }
    // Starts the SDK: `onInit` follows on the frame loop (check IsInitialized there); `onHide` is called
    // with false when its screens hide the game and true when the game shows again.
    virtual void Init(OwnedCallback<> onInit, OwnedCallback<bool> onHide) {}
    // Reports that the app was opened or brought back.
    virtual void ActivateApp() {}
};

} // namespace eng
