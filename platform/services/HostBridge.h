#pragma once
// The bridge to the host Android app: host classes found by name, their static members and fields, and
// members called on host objects. This base is what a desktop has: no host, so every call raises a
// HostError (catch it, as on a phone whose host lacks the class). Tests install a fake host.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/services/HostError.h"

namespace eng {

// Names one host class or object; 0 is none.
struct HostHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const HostHandle&) const = default;
};

class HostBridge {
  public:
    // The host app's preferences utility, where the consent service's strings are read.
    static constexpr const char* kPrefsClass = "facility.host.NativePrefs";
    // The host player, whose static field "currentActivity" is the app's current activity.
    static constexpr const char* kPlayerClass = "facility.host.Player";

    virtual ~HostBridge() = default;

    // The class named `name`.
    virtual HostHandle FindClass(std::string_view name);
    // Calls static `member` of `cls` that returns an object ("instance").
    virtual HostHandle CallStaticObject(HostHandle cls, std::string_view member);
    // Reads static object field `field` of `cls` ("currentActivity").
    virtual HostHandle GetStaticObject(HostHandle cls, std::string_view field);
    // Calls `member`(activity, key, default) on `object`, returning a string ("GetString").
    virtual std::string CallString(HostHandle object, std::string_view member, HostHandle activity,
                                   std::string_view key, std::string_view valueDefault);
    // The same for an int ("GetInt").
    virtual int CallInt(HostHandle object, std::string_view member, HostHandle activity, std::string_view key,
                        int valueDefault);
};

} // namespace eng
