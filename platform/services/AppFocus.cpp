/*
 * Passes one focus change on, first to the components, then to the app-open service.
 */
#include "platform/services/AppFocus.h"

#include "platform/services/Services.h"

namespace eng {

void AppFocusChanged(World& world, bool foreground) {
    world.NotifyAppPause(!foreground);
    Services::AppOpen().NotifyAppState(foreground ? AppState::Foreground : AppState::Background);
}

} // namespace eng
