#include "player/StickRelease.h"

#include "platform/media/InputState.h"
#include "platform/media/UiGroup.h"
#include "platform/runtime/World.h"

FACILITY_REGISTER(StickRelease, eng::Component) {}

void StickRelease::Release() {
    if (auto* input = eng::InputState::Of(GetWorld())) input->SetJoystick(eng::vec2(0));
}

void StickRelease::OnActivate() {
    shown_ = true;
}

void StickRelease::OnFrame() {
    eng::UiGroupState group = eng::UiGroup::StateOf(Object());
    bool shown = group.alpha > 0 && group.interactable;
    // Once, when the HUD goes: a stick held again while hidden is the player's (or the script's) choice.
    if (shown_ && !shown) Release();
    shown_ = shown;
}

void StickRelease::OnDeactivate() {
    Release();
}
