#pragma once
// What an animator plays, described in content (content/animators/<name>.json, or inline in a
// scene): named parameters, states with a length, a loop flag, timed events and simple physical
// effects on the animator's own object or its children, and transitions between states.
// docs/animation.md is the format for level authors. Shared and never changed once loaded.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/AssetCache.h"
#include "platform/content/AssetRef.h"
#include "platform/content/Declaration.h"
#include "platform/runtime/Tween.h"

namespace eng {

enum class AnimatorParamType { Trigger, Bool, Float };

struct AnimatorParam {
    std::string name;
    AnimatorParamType type = AnimatorParamType::Trigger;
    float initial = 0; // bools as 0 or 1
};

// One timed thing a state does: call an operation or set an object active or inactive.
struct AnimatorEvent {
    float at = 0;       // seconds into the state
    std::string target; // path below the animator's object; "" is the object itself
    // A call: the operation and its argument, checked against the declarations when loaded.
    const OpInfo* op = nullptr;
    std::string className;
    OpArg arg;
    // Otherwise a switch of the target's active flag.
    bool active = false;
    bool IsCall() const { return op != nullptr; }
    std::string Text() const; // "KanguroChpater1.EventSoundJump" or "setActive false on Glow"
};

// Moves, turns or scales a target to a local pose over a time, from wherever it is when it starts.
struct AnimatorPose {
    std::string target;
    float start = 0;              // seconds into the state
    float duration = 0;           // 0 snaps
    std::optional<vec3> position; // local
    std::optional<quat> rotation; // local
    std::optional<vec3> scale;    // local
    Ease ease = Ease::InOutQuad;
};

struct AnimatorState {
    std::string name;
    float length = 1; // seconds at speed 1
    bool loop = false;
    std::vector<AnimatorEvent> events; // sorted by time
    std::vector<AnimatorPose> poses;
};

struct AnimatorCondition {
    enum class Kind { Trigger, Bool, FloatAbove, FloatBelow };
    Kind kind = Kind::Trigger;
    int param = -1;
    bool value = true; // Bool
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1; // -1: from any state
    int to = -1;
    std::vector<AnimatorCondition> conditions;
    // Normalised time (1 = the end of the state's first play) the state must have reached; < 0 for none.
    float exitTime = -1;
};

class AnimatorController {
  public:
    // Reads a controller from JSON; null with `error` naming `source` and the JSON pointer.
    static std::shared_ptr<AnimatorController> Parse(const Json& j, const std::string& source,
                                                     std::string& error);
    // Reads a controller file.
    static std::shared_ptr<AnimatorController> LoadFile(const std::string& file, std::string& error);

    // Where it came from: a file, or "inline controller at <pointer>".
    const std::string& Source() const { return source_; }
    // The content-relative path it was loaded by; "" when inline.
    const std::string& ContentPath() const { return contentPath_; }
    void SetContentPath(std::string path) { contentPath_ = std::move(path); }
    const Json& Description() const { return json_; }

    const std::vector<AnimatorParam>& Params() const { return params_; }
    const std::vector<AnimatorState>& States() const { return states_; }
    const std::vector<AnimatorTransition>& Transitions() const { return transitions_; }
    int DefaultState() const { return defaultState_; }
    // Index of a parameter or state by name, or -1.
    int FindParam(const std::string& name) const;
    int FindState(const std::string& name) const;

  private:
    std::string source_;
    std::string contentPath_;
    Json json_;
    std::vector<AnimatorParam> params_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
    int defaultState_ = 0;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

template <> struct AssetLoader<AnimatorController> {
    static std::shared_ptr<AnimatorController> Load(const std::string& file, std::string& error) {
        return AnimatorController::LoadFile(file, error);
    }
};

// A controller field is a content-relative path ("animators/door.json"), an inline controller
// object, or null.
template <> struct AssetKind<AnimatorController> {
    static std::string Expected() {
        return "the path of an animator controller file, a controller object, or null";
    }
    static AnimatorControllerPtr Load(AssetCache& assets, const std::string& path, std::string& error);
    static const std::string& PathOf(const AnimatorController& c) { return c.ContentPath(); }
    static AnimatorControllerPtr ReadInline(const Json& j, LoadContext& ctx, const std::string& pointer);
    static Json WriteInline(const AnimatorController& c) { return c.Description(); }
};

} // namespace eng
