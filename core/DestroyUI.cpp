/*
 * Offers two named operations that destroy its own object or switch it on and off.
 */
#include "core/DestroyUI.h"

#include "platform/runtime/World.h"

FACILITY_REGISTER(DestroyUI, eng::Component) {
    d.Op("EventDestroy", &DestroyUI::EventDestroy);
    d.Op("EventActive", &DestroyUI::EventActive);
}

void DestroyUI::EventDestroy() {
    GetWorld().Destroy(Object());
}

void DestroyUI::EventActive(bool active) {
    Object().SetActive(active);
}
