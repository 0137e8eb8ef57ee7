#pragma once
// The handle of one background scene load, shared by the loader and whoever asked for it. The scene
// is read and built over several frames, then waits until AllowActivation; it replaces the current
// scene at the end of the frame in which it is both built and allowed.
#include <string>
#include <vector>

#include "platform/content/ContentError.h"

namespace eng {

class SceneLoad {
  public:
    enum class State {
        Loading,   // being read and built
        Ready,     // built, waiting for AllowActivation
        Activated, // it is the current scene (or was: later loads may have replaced it)
        Failed,    // no such scene, or its content has errors; nothing changed
    };

    explicit SceneLoad(std::string sceneName) : sceneName_(std::move(sceneName)) {}

    const std::string& SceneName() const { return sceneName_; }
    State GetState() const { return state_; }
    // 0 to 1: the share of the scene's objects built; 1 once it is ready (or activated).
    float Progress() const { return progress_; }
    bool IsReady() const { return state_ == State::Ready; }
    bool IsDone() const { return state_ == State::Activated; }
    bool Failed() const { return state_ == State::Failed; }
    // Every error that failed the load, also written to the log.
    const std::vector<ContentError>& Errors() const { return errors_; }

    // Releases the held activation: the scene swaps in at the end of the frame once it is built.
    // Calling it again, after activation, or on a failed load does nothing.
    void AllowActivation() {
        if (state_ == State::Loading || state_ == State::Ready) allowed_ = true;
    }
    bool ActivationAllowed() const { return allowed_; }

  private:
    friend class SceneLoader;
    std::string sceneName_;
    State state_ = State::Loading;
    float progress_ = 0;
    bool allowed_ = false;
    std::vector<ContentError> errors_;
};

} // namespace eng
