/*
 * Registers the item base and exposes isItemPick to content.
 */
#include "core/ItemMissionManager.h"

FACILITY_REGISTER(ItemMissionManager, eng::Component) {
    d.Field("isItemPick", &ItemMissionManager::isItemPick);
}
