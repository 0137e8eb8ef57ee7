#include "player/StickRelease.h"

#include "platform/media/InputState.h"
#include "platform/media/UiGroup.h"
#include "platform/runtime/World.h"

FACILITY_REGISTER(StickRelease, eng::Component) {
    d.Field("controls", &StickRelease::controls);
}

void StickRelease::Release() {
    if (auto* input = eng::InputState::Of(GetWorld())) input->SetJoystick(eng::vec2(0));
}

bool StickRelease::ControlsShown() const {
    const eng::SceneObject* watched = controls ? controls.Get() : &Object();
    if (!watched->ActiveInHierarchy()) return false;
    eng::UiGroupState group = eng::UiGroup::StateOf(*watched);
    return group.alpha > 0 && group.interactable;
}

void StickRelease::OnActivate() {
    shown_ = ControlsShown();
}

void StickRelease::OnFrame() {
    bool shown = ControlsShown();
    // Once, when the controls go: a stick held again while hidden is the player's (or the script's) choice.
    if (shown_ && !shown) Release();
    shown_ = shown;
}

void StickRelease::OnDeactivate() {
    Release();
}
