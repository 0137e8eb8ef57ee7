/*
 * Wraps a scene load in shared state, so copies of a handle see the same release flag and
 * callbacks.
 */
#include "core/HeldSceneLoad.h"

HeldSceneLoad::HeldSceneLoad(std::string scene, std::function<void()> allow, std::function<float()> progress,
                             std::function<bool()> failed)
    : state_(std::make_shared<State>(
          State{std::move(scene), std::move(allow), std::move(progress), std::move(failed)})) {}

const std::string& HeldSceneLoad::SceneName() const {
    static const std::string none;
    return state_ ? state_->scene : none;
}

float HeldSceneLoad::Progress() const {
    if (!state_) return 0;
    // Without a progress callback a valid load counts as complete.
    return state_->progress ? state_->progress() : 1;
}

void HeldSceneLoad::AllowActivation() {
    if (!state_ || state_->released) return;
    // Set before the callback, so a nested call returns at once.
    state_->released = true;
    if (state_->allow) state_->allow();
}

bool HeldSceneLoad::Failed() const {
    return state_ && state_->failed && state_->failed();
}
