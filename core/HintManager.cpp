/*
 * Keeps the current hint's key and passes it to the localised-text binding, which does the
 * displaying.
 */
#include "core/HintManager.h"

#include "platform/runtime/Log.h"

HintManager* HintManager::ins = nullptr;

FACILITY_REGISTER(HintManager, eng::Component) {
    d.Field("txtHint", &HintManager::txtHint);
    d.Field("localizeStringEvent", &HintManager::localizeStringEvent);
    d.Field("tableReference", &HintManager::tableReference);
    d.Op("LoadHint", &HintManager::LoadHint);
}

void HintManager::OnCreate() {
    ins = this;
}

void HintManager::OnDestroy() {
    if (ins == this) ins = nullptr;
}

void HintManager::LoadHint(std::string key) {
    // Recorded before the binding is tested, so CurrentKey reports the requested hint even when it
    // cannot be shown.
    currentKey_ = key;
    if (!localizeStringEvent) {
        eng::Log::ErrorF("HintManager on ", Object().Path(), ": no localised-text binding for hint \"", key,
                         "\"");
        return;
    }
    localizeStringEvent->SetEntry(tableReference, std::move(key));
}
