#pragma once
// Plays a controller (AnimatorController) on a scene object: named parameters (triggers, bools,
// floats) drive transitions between states; a state's timed events call bound operations and
// switch objects on or off, and its poses move, turn or scale children. Advanced by the
// AnimatorSystem each frame on game time x `speed`. A parameter the controller lacks, or any call
// on an animator without a controller, logs one warning per name and does nothing.
#include <set>
#include <string>
#include <vector>

#include "platform/content/Declaration.h"
#include "platform/media/AnimatorController.h"

namespace eng {

class Animator : public Component {
    FACILITY_DECLARE(Animator)
  public:
    Animator();
    ~Animator() override;

    AnimatorControllerPtr controller;
    // Playback rate: 1 normal, 0 frozen (transitions still follow parameters); below 0 counts as 0.
    float speed = 1;

    // Sets a trigger; it stays set until a transition uses it or ResetTrigger clears it.
    void SetTrigger(std::string name);
    void ResetTrigger(std::string name);
    void SetBool(std::string name, bool value);
    // The bool's value; false for an unknown name.
    bool GetBool(const std::string& name) const;
    void SetFloat(std::string name, float value);
    // The float's value; 0 for an unknown name.
    float GetFloat(const std::string& name) const;
    // Jumps to a state at its start now (its events at time 0 run inside this call).
    void Play(std::string state);

    // Name of the state playing (the default state until the first frame); "" without a controller.
    std::string CurrentState() const;
    // Seconds into the current play of the state (within the current loop for looping states).
    float StateTime() const { return static_cast<float>(time_); }
    // Plays of the state so far: 0.5 halfway through the first, 2.25 a quarter into the third.
    float NormalizedTime() const;

    // Every animator alive in any world, for the AnimatorSystem.
    static const std::vector<Animator*>& All();
    // Advances by `dt` seconds of game time (before `speed`), then takes at most one transition.
    void Advance(float dt);

  private:
    struct PoseRun {
        bool started = false;
        bool done = false;
        vec3 position{0};
        quat rotation{1, 0, 0, 0};
        vec3 scale{1};
        // Its target, found when the hierarchy was at this version.
        SceneObject* target = nullptr;
        uint64_t foundAt = 0;
    };
    // Follows a change of `controller`: parameters back to their initial values, state not entered.
    bool Bind() const;
    int Param(const std::string& name, AnimatorParamType type, const char* use) const;
    void WarnOnce(const std::string& name, const std::string& text) const;
    void ErrorOnce(const std::string& key, const std::string& text) const;
    std::string Label() const;
    // Each returns false when the animator must stop this frame (deactivated, destroyed, or moved
    // to another state by one of its own events).
    bool Enter(int state);
    bool Progress(double dt);
    bool FireBetween(double from, double to, uint64_t serial);
    bool Fire(const AnimatorEvent& e, uint64_t serial);
    void ApplyPoses(double t);
    void Transition();
    SceneObject* Resolve(const std::string& path) const;

    mutable AnimatorControllerPtr bound_;
    mutable std::vector<float> values_;
    mutable int state_ = -1; // -1: the default state has not been entered yet
    double time_ = 0;
    int cycles_ = 0;
    uint64_t serial_ = 0; // one more on every state entry
    std::vector<PoseRun> poses_;
    mutable std::set<std::string> warned_;
};

} // namespace eng
