#pragma once
// A host bridge that stands in for the host Android app in tests of the Android branch: its preferences
// utility (HostBridge::kPrefsClass, static "instance", members "GetString" and "GetInt") reads the saved
// store, where the consent stand-in writes the consent strings, and the player class gives an activity.
// Any other class, member or field raises a HostError, as a host would.
#include "platform/services/HostBridge.h"
#include "platform/store/PrefsStore.h"

namespace eng {

class StoreHostBridge : public HostBridge {
  public:
    // `store` must outlive it.
    explicit StoreHostBridge(PrefsStore& store) : store_(store) {}

    HostHandle FindClass(std::string_view name) override;
    HostHandle CallStaticObject(HostHandle cls, std::string_view member) override;
    HostHandle GetStaticObject(HostHandle cls, std::string_view field) override;
    std::string CallString(HostHandle object, std::string_view member, HostHandle activity,
                           std::string_view key, std::string_view valueDefault) override;
    int CallInt(HostHandle object, std::string_view member, HostHandle activity, std::string_view key,
                int valueDefault) override;

    // Bridge calls made so far.
    int Calls() const { return calls_; }

  private:
    void CheckReader(HostHandle object, std::string_view member, HostHandle activity, std::string_view want);

    PrefsStore& store_;
    int calls_ = 0;
};

} // namespace eng
