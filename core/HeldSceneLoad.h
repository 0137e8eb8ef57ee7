#pragma once
// A background scene load whose activation is held until released. Releasing twice does nothing;
// an empty load (a change that was refused) ignores every call.
#include <functional>
#include <memory>
#include <string>

class HeldSceneLoad {
  public:
    HeldSceneLoad() = default;
    // `allow` releases the activation (called at most once); `progress` reports 0-1; `failed` whether
    // the scene cannot load.
    HeldSceneLoad(std::string scene, std::function<void()> allow, std::function<float()> progress = {},
                  std::function<bool()> failed = {});

    // False for the empty load of a refused change.
    bool IsValid() const { return state_ != nullptr; }
    explicit operator bool() const { return IsValid(); }
    // The scene being loaded; "" when empty.
    const std::string& SceneName() const;
    // Loading progress 0-1 (1 once ready to activate); 0 when empty.
    float Progress() const;
    // Lets the loaded scene replace the current one; only the first call counts.
    void AllowActivation();
    bool IsReleased() const { return state_ && state_->released; }
    // The scene cannot be loaded (no such scene, or its content has errors).
    bool Failed() const;

  private:
    struct State {
        std::string scene;
        std::function<void()> allow;
        std::function<float()> progress;
        std::function<bool()> failed;
        bool released = false;
    };
    std::shared_ptr<State> state_;
};
