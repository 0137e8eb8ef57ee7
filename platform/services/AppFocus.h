#pragma once
// The app going to the background and coming back, as a phone reports it: on a desktop the window's
// focus (and the scripted runner) stand for it. Components hear it as their app-pause hook, and the
// app-open ad service as its app-state change.
#include "platform/runtime/World.h"

namespace eng {

// `foreground` false: the app was sent to the background; true: it came back.
void AppFocusChanged(World& world, bool foreground);

} // namespace eng
