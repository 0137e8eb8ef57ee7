/*
 * Registers the mission base, with its revive point as the one declared field.
 */
#include "core/MissionManager.h"

FACILITY_REGISTER(MissionManager, eng::Component) {
    d.Field("posRevive", &MissionManager::posRevive);
}
