// The host bridge: on a desktop every call raises a catchable error; the store-backed host answers the
// preferences utility's members and raises for anything else.
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "platform/services/StoreHostBridge.h"

namespace eng::test {
namespace {

// The tests reach the bridge through Services::Host() in two states. With no host set, each of the
// listed calls must throw; with a StoreHostBridge set, values saved in PrefsStore::Main() are read
// back through a chain of handles. The chain has a fixed order: a class handle gives an object
// handle, and a read needs both the preferences object and the activity.
class HostBridgeTest : public ServicesFixture {};

TEST_F(HostBridgeTest, EveryCallRaisesWithoutAHost) {
    HostBridge& host = Services::Host();
    // The handle numbers are arbitrary, because each call is expected to throw whatever it is
    // given.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"FindClass", [&] { host.FindClass(HostBridge::kPrefsClass); }},
        {"CallStaticObject", [&] { host.CallStaticObject(HostHandle{1}, "instance"); }},
        {"GetStaticObject", [&] { host.GetStaticObject(HostHandle{1}, "currentActivity"); }},
        {"CallString",
         [&] { host.CallString(HostHandle{1}, "GetString", HostHandle{2}, "IABTCF_AddtlConsent", ""); }},
        {"CallInt", [&] { host.CallInt(HostHandle{1}, "GetInt", HostHandle{2}, "IABTCF_gdprApplies", 0); }},
    };
    for (auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        try {
            call();
            // Reached only if the call returned. It records the failure without leaving the loop,
            // so the remaining calls are still tried.
            ADD_FAILURE() << "no error raised";
        } catch (const std::runtime_error& e) {
            // Caught as the plain library error, as the game's preferences reader does.
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
            // Catching by reference keeps the thrown object whole, so the cast can recover the
            // HostError and its stack trace from the plain runtime_error.
            auto* host = dynamic_cast<const HostError*>(&e);
            ASSERT_TRUE(host);
            EXPECT_FALSE(host->StackTrace().empty());
        }
    }
}

TEST_F(HostBridgeTest, StoreHostReadsTheSavedStore) {
    PrefsStore::Main().SetString("IABTCF_AddtlConsent", "2~2878~dv.");
    PrefsStore::Main().SetInt("IABTCF_gdprApplies", 1);
    StoreHostBridge host(PrefsStore::Main());
    Services::SetHost(&host);
    HostBridge& h = Services::Host();
    HostHandle cls = h.FindClass(HostBridge::kPrefsClass);
    HostHandle api = h.CallStaticObject(cls, "instance");
    HostHandle activity = h.GetStaticObject(h.FindClass(HostBridge::kPlayerClass), "currentActivity");
    EXPECT_EQ(h.CallString(api, "GetString", activity, "IABTCF_AddtlConsent", ""), "2~2878~dv.");
    // An absent key is no error: the caller's fallback comes back.
    EXPECT_EQ(h.CallString(api, "GetString", activity, "absent", "fallback"), "fallback");
    EXPECT_EQ(h.CallInt(api, "GetInt", activity, "IABTCF_gdprApplies", 0), 1);

    // Each call below departs from the working chain above in one place: an unknown class, method
    // or field owner, an empty activity, or the activity passed where the preferences object
    // belongs.
    EXPECT_THROW(h.FindClass("facility.host.Other"), HostError);
    EXPECT_THROW(h.CallStaticObject(cls, "create"), HostError);
    EXPECT_THROW(h.GetStaticObject(cls, "currentActivity"), HostError);
    EXPECT_THROW(h.CallString(api, "GetStr", activity, "k", ""), HostError);
    EXPECT_THROW(h.CallString(api, "GetString", HostHandle{}, "k", ""), HostError) << "no activity";
    EXPECT_THROW(h.CallInt(activity, "GetInt", activity, "k", 0), HostError) << "wrong object";
}

} // namespace
} // namespace eng::test
