/*
 * Answers a fixed chain of calls: FindClass gives a class handle, the two static lookups turn
 * those into the preferences instance and the activity, and CallString or CallInt takes both and
 * reads the store. The handles are constants, so the call counter is the only state the bridge
 * itself keeps.
 */
#include "platform/services/StoreHostBridge.h"

namespace eng {
namespace {

// The values differ so that a handle in the wrong role fails its comparison: the player class, 2,
// has no "instance".
constexpr HostHandle kPrefsClassHandle{1};
constexpr HostHandle kPlayerClassHandle{2};
constexpr HostHandle kPrefsInstance{3};
constexpr HostHandle kActivity{4};

// Being noreturn lets the lookups end in this call without a return value.
[[noreturn]] void Missing(const std::string& what, const std::string& call) {
    throw HostError(what, "  at " + call + "\n  at StoreHostBridge");
}

} // namespace

HostHandle StoreHostBridge::FindClass(std::string_view name) {
    // Counted before the checks, so calls that raise count too.
    ++calls_;
    if (name == kPrefsClass) return kPrefsClassHandle;
    if (name == kPlayerClass) return kPlayerClassHandle;
    Missing("class not found: " + std::string(name), "FindClass");
}

HostHandle StoreHostBridge::CallStaticObject(HostHandle cls, std::string_view member) {
    ++calls_;
    if (cls == kPrefsClassHandle && member == "instance") return kPrefsInstance;
    Missing("no static method " + std::string(member) + " on that class", "CallStaticObject");
}

HostHandle StoreHostBridge::GetStaticObject(HostHandle cls, std::string_view field) {
    ++calls_;
    if (cls == kPlayerClassHandle && field == "currentActivity") return kActivity;
    Missing("no static field " + std::string(field) + " on that class", "GetStaticObject");
}

void StoreHostBridge::CheckReader(HostHandle object, std::string_view member, HostHandle activity,
                                  std::string_view want) {
    ++calls_;
    // The reported call is built from `want` by dropping "Get": "GetInt" gives "CallInt". `want`
    // therefore needs at least three characters.
    if (object != kPrefsInstance || member != want)
        Missing("no method " + std::string(member) + " on that object", "Call" + std::string(want.substr(3)));
    if (activity != kActivity)
        Missing("the activity argument is not the current activity", std::string(want));
}

std::string StoreHostBridge::CallString(HostHandle object, std::string_view member, HostHandle activity,
                                        std::string_view key, std::string_view valueDefault) {
    // CheckReader also counts the call, so counting here would double it.
    CheckReader(object, member, activity, "GetString");
    return store_.GetString(key, valueDefault);
}

int StoreHostBridge::CallInt(HostHandle object, std::string_view member, HostHandle activity,
                             std::string_view key, int valueDefault) {
    CheckReader(object, member, activity, "GetInt");
    return store_.GetInt(key, valueDefault);
}

} // namespace eng
