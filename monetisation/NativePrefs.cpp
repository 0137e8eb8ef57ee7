/*
 * Reads strings and integers from the host app's preferences by calling an object on the Android
 * side. Both getters follow one path: Handles fills the shared static handles, then the call
 * passes the activity, the key and the caller's default across the bridge.
 */
#include "monetisation/NativePrefs.h"

#include "platform/runtime/Log.h"
#include "platform/services/MaskSecret.h"
#include "platform/services/Services.h"

eng::HostHandle NativePrefs::_currentActivity;
eng::HostHandle NativePrefs::_apiClass;
eng::HostHandle NativePrefs::_apiInstance;

void NativePrefs::Reset() {
    _currentActivity = {};
    _apiClass = {};
    _apiInstance = {};
}

bool NativePrefs::Handles() {
    auto& host = eng::Services::Host();
    // The class handle is needed only to obtain the instance, so it is looked up only while the
    // instance is missing. A failed step leaves its handle empty and keeps the others.
    if (!_apiInstance) {
        if (!_apiClass) _apiClass = host.FindClass(eng::HostBridge::kPrefsClass);
        _apiInstance = host.CallStaticObject(_apiClass, "instance");
    }
    if (!_currentActivity)
        _currentActivity =
            host.GetStaticObject(host.FindClass(eng::HostBridge::kPlayerClass), "currentActivity");
    return _apiInstance && _currentActivity;
}

std::string NativePrefs::GetString(const std::string& key, const std::string& valueDefault) {
    try {
        // Handles runs inside the try, so a HostError raised during its lookups also ends in the
        // default.
        if (!Handles()) {
            eng::Log::Info("remainMemory nullllll");
            return valueDefault;
        }
        std::string result =
            eng::Services::Host().CallString(_apiInstance, "GetString", _currentActivity, key, valueDefault);
        eng::Log::InfoF("SharePref ", key, " : ", eng::PersonalText(result));
        return result;
    } catch (const eng::HostError& e) {
        eng::Log::ErrorF("NativePrefs.GetString(", key, "): ", e.what(), "\n", e.StackTrace());
        return valueDefault;
    }
}

int NativePrefs::GetInt(const std::string& key, int valueDefault) {
    try {
        if (!Handles()) {
            eng::Log::Info("remainMemory nullllll");
            return valueDefault;
        }
        int result =
            eng::Services::Host().CallInt(_apiInstance, "GetInt", _currentActivity, key, valueDefault);
        // The number is turned into text so that PersonalText can wrap it, as in GetString.
        eng::Log::InfoF("SharePref ", key, " : ", eng::PersonalText(std::to_string(result)));
        return result;
    } catch (const eng::HostError& e) {
        eng::Log::ErrorF("NativePrefs.GetInt(", key, "): ", e.what(), "\n", e.StackTrace());
        return valueDefault;
    }
}
