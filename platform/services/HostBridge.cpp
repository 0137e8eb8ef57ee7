/*
 * Makes every base bridge call throw a HostError that names the call and its target, so a caller
 * without a host gets an exception and never an empty handle.
 */
#include "platform/services/HostBridge.h"

namespace eng {
namespace {

// Being noreturn lets the non-void methods below end without a return statement. FindClass("X")
// gives the trace "  at HostBridge.FindClass(X)".
[[noreturn]] void NoHost(std::string_view call, std::string_view what) {
    std::string where = std::string(call) + "(" + std::string(what) + ")";
    throw HostError("no host app on this platform: " + where + " is unavailable", "  at HostBridge." + where);
}

} // namespace

HostHandle HostBridge::FindClass(std::string_view name) {
    NoHost("FindClass", name);
}

HostHandle HostBridge::CallStaticObject(HostHandle, std::string_view member) {
    NoHost("CallStaticObject", member);
}

HostHandle HostBridge::GetStaticObject(HostHandle, std::string_view field) {
    NoHost("GetStaticObject", field);
}

std::string HostBridge::CallString(HostHandle, std::string_view member, HostHandle, std::string_view,
                                   std::string_view) {
    NoHost("CallString", member);
}

int HostBridge::CallInt(HostHandle, std::string_view member, HostHandle, std::string_view, int) {
    NoHost("CallInt", member);
}

} // namespace eng
