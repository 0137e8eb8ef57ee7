#include "core/PlayerHandle.h"

// A player destroyed without unregistering must not stay reachable.
PlayerHandle::~PlayerHandle() {
    Unregister(this);
}
