#pragma once
// Reads the host Android app's preferences through the host bridge: where the consent service keeps
// the consent framework's strings on Android. Any missing handle or bridge error gives the default.
// The handles are kept once obtained; a missing one is asked for again on the next call.
#include <string>

#include "platform/services/HostBridge.h"

class NativePrefs {
  public:
    static std::string GetString(const std::string& key, const std::string& valueDefault);
    static int GetInt(const std::string& key, int valueDefault);
    // Forgets the handles (tests, or a new host bridge).
    static void Reset();

  private:
    // Fills the missing handles; true when both the bridge instance and the activity are set.
    static bool Handles();

    static eng::HostHandle _currentActivity;
    static eng::HostHandle _apiClass;
    static eng::HostHandle _apiInstance;
};
