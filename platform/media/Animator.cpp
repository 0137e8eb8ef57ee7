/*
 * Plays a controller's states on a scene object. Each Advance first follows a change of
 * `controller`, enters the default state if none is playing, moves time forward while firing
 * events and applying poses, and finally looks for one transition. Parameters of every type sit in
 * one float array, ordered like the controller's parameter list; the setters write it and the
 * transitions read it. Events can call back into this animator or even destroy it, so the steps
 * that fire them report whether playback may go on, and their callers must return at once on
 * false.
 */
#include "platform/media/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Log.h"
#include "platform/runtime/SceneObject.h"

namespace eng {

FACILITY_REGISTER(Animator, Component) {
    d.Field("controller", &Animator::controller);
    d.Field("speed", &Animator::speed);
    d.Op("SetTrigger", &Animator::SetTrigger);
    d.Op("ResetTrigger", &Animator::ResetTrigger);
    d.Op("Play", &Animator::Play);
}

namespace {
// Built on first use, so it exists before the first animator registers itself. The pointers are
// not owned: the constructor adds and the destructor removes.
std::vector<Animator*>& Live() {
    static std::vector<Animator*> all;
    return all;
}
const char* ParamTypeName(AnimatorParamType t) {
    return t == AnimatorParamType::Trigger ? "trigger" : t == AnimatorParamType::Bool ? "bool" : "float";
}
// A loop shorter than a frame could otherwise spin for a long time on one big step.
constexpr int kMaxLoopsPerStep = 64;
} // namespace

Animator::Animator() {
    Live().push_back(this);
}

Animator::~Animator() {
    auto& all = Live();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Hands out the live list itself, so creating or destroying an animator changes it under a caller
// that is looping over it.
const std::vector<Animator*>& Animator::All() {
    return Live();
}

std::string Animator::Label() const {
    std::string s = "Animator on " + Object().Path();
    if (bound_) s += " (" + bound_->Source() + ")";
    return s;
}

void Animator::WarnOnce(const std::string& name, const std::string& text) const {
    // The insert succeeds only the first time. Parameter and state names share these keys, so a
    // warning about one silences a later warning about the other under the same name.
    if (warned_.insert(name).second) Log::Warning(text);
}

void Animator::ErrorOnce(const std::string& key, const std::string& text) const {
    // The prefix keeps error keys apart from the plain names used for warnings.
    if (warned_.insert("\x01" + key).second) Log::Error(text);
}

// Const because a getter may be the first to notice a new controller, hence the mutable members.
// State -1 makes the next Advance enter the default state, and the values are refilled in
// parameter order so that FindParam's index fits them.
bool Animator::Bind() const {
    if (controller != bound_) {
        bound_ = controller;
        values_.clear();
        state_ = -1;
        if (bound_)
            for (auto& p : bound_->Params())
                values_.push_back(p.initial);
    }
    return bound_ != nullptr;
}

// Gives the parameter's index in `values_`, or -1 after a warning when the controller, the name or
// the type does not fit. It may rebind and refill `values_`, so callers must fetch the index
// before touching the array.
int Animator::Param(const std::string& name, AnimatorParamType type, const char* use) const {
    if (!Bind()) {
        WarnOnce(name, Label() + " has no controller; " + use + "(\"" + name + "\") does nothing");
        return -1;
    }
    int i = bound_->FindParam(name);
    if (i < 0) {
        WarnOnce(name, Label() + " has no parameter \"" + name + "\"; " + use + " does nothing");
        return -1;
    }
    if (bound_->Params()[i].type != type) {
        WarnOnce(name, Label() + ": parameter \"" + name + "\" is a " +
                           ParamTypeName(bound_->Params()[i].type) + ", not a " + ParamTypeName(type) + "; " +
                           use + " does nothing");
        return -1;
    }
    return i;
}

void Animator::SetTrigger(std::string name) {
    if (int i = Param(name, AnimatorParamType::Trigger, "SetTrigger"); i >= 0) values_[i] = 1;
}

void Animator::ResetTrigger(std::string name) {
    if (int i = Param(name, AnimatorParamType::Trigger, "ResetTrigger"); i >= 0) values_[i] = 0;
}

void Animator::SetBool(std::string name, bool value) {
    if (int i = Param(name, AnimatorParamType::Bool, "SetBool"); i >= 0) values_[i] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(const std::string& name) const {
    int i = Param(name, AnimatorParamType::Bool, "GetBool");
    return i >= 0 && values_[i] != 0;
}

void Animator::SetFloat(std::string name, float value) {
    if (int i = Param(name, AnimatorParamType::Float, "SetFloat"); i >= 0) values_[i] = value;
}

float Animator::GetFloat(const std::string& name) const {
    int i = Param(name, AnimatorParamType::Float, "GetFloat");
    return i >= 0 ? values_[i] : 0.0f;
}

void Animator::Play(std::string state) {
    if (!Bind()) {
        WarnOnce(state, Label() + " has no controller; Play(\"" + state + "\") does nothing");
        return;
    }
    int i = bound_->FindState(state);
    if (i < 0) {
        WarnOnce(state, Label() + " has no state \"" + state + "\"; Play does nothing");
        return;
    }
    // Unlike a transition, this uses up no trigger, and it restarts the state even if it is
    // already playing.
    Enter(i);
}

std::string Animator::CurrentState() const {
    if (!Bind()) return "";
    return bound_->States()[state_ >= 0 ? state_ : bound_->DefaultState()].name;
}

float Animator::NormalizedTime() const {
    if (!Bind() || state_ < 0) return 0;
    float length = bound_->States()[state_].length;
    // A state without length counts as finished. With length 2, two finished cycles and a time of
    // 0.5 the result is 2.25.
    return static_cast<float>(cycles_ + (length > 0 ? time_ / length : 1.0));
}

SceneObject* Animator::Resolve(const std::string& path) const {
    if (path.empty()) return &Object();
    SceneObject* o = Object().FindChild(path);
    if (!o) ErrorOnce("path:" + path, Label() + ": no child \"" + path + "\" below " + Object().Path());
    return o;
}

// ------------------------------------------------------------------------------------------ playback

void Animator::Advance(float dt) {
    if (!Bind()) return;
    // A state entered here also progresses by `dt` in the same call.
    if (state_ < 0 && !Enter(bound_->DefaultState())) return;
    // At speed 0 this still runs with a step of 0, which fires no further events but lets
    // transitions be checked.
    if (!Progress(static_cast<double>(dt) * std::max(speed, 0.0f))) return;
    Transition();
}

bool Animator::Enter(int state) {
    state_ = state;
    time_ = 0;
    cycles_ = 0;
    // A changed serial tells any event loop still running for the earlier entry that it has to
    // stop.
    uint64_t serial = ++serial_;
    poses_.assign(bound_->States()[state].poses.size(), PoseRun{});
    // FireBetween leaves out its lower bound, so minus infinity is needed to include events at 0.
    // Poses follow, and so start from whatever those events left.
    if (!FireBetween(-INFINITY, 0, serial)) return false;
    ApplyPoses(0);
    return true;
}

bool Animator::Progress(double dt) {
    const AnimatorState& s = bound_->States()[state_];
    uint64_t serial = serial_;
    double length = s.length;
    // Time stops at the end, after which the range is empty and events do not repeat. A looping
    // state without length goes this way too, since it could never use up its time below.
    if (!s.loop || length <= 0) {
        double from = time_;
        time_ = std::min(time_ + dt, std::max(length, 0.0));
        if (!FireBetween(from, time_, serial)) return false;
        ApplyPoses(time_);
        return true;
    }
    double remaining = dt;
    for (int loops = 0;; ++loops) {
        double from = time_, to = time_ + remaining;
        // Landing exactly on the end wraps as well. With length 1, time 0.75 and a step of 0.5,
        // events in (0.75, 1] fire, the state restarts, events at 0 fire, and the remaining 0.25
        // plays. Past the loop cap the leftover time is dropped.
        if (to < length || loops >= kMaxLoopsPerStep) {
            time_ = std::min(to, length);
            if (!FireBetween(from, time_, serial)) return false;
            ApplyPoses(time_);
            return true;
        }
        // Finish this play, then start the next one from its beginning: events and poses again.
        time_ = length;
        if (!FireBetween(from, length, serial)) return false;
        ApplyPoses(length);
        remaining = to - length;
        time_ = 0;
        ++cycles_;
        poses_.assign(s.poses.size(), PoseRun{});
        if (!FireBetween(-INFINITY, 0, serial)) return false;
        ApplyPoses(0);
    }
}

bool Animator::FireBetween(double from, double to, uint64_t serial) {
    // Index, not iterator: an event may change `controller`, but bound_ keeps this one alive.
    AnimatorControllerPtr keep = bound_;
    const auto& events = keep->States()[state_].events;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].at > from && events[i].at <= to && !Fire(events[i], serial)) return false;
    return true;
}

bool Animator::Fire(const AnimatorEvent& e, uint64_t serial) {
    // Taken before the event runs, because the event may destroy this animator.
    auto token = Token();
    bool wasActive = IsActive();
    if (SceneObject* target = Resolve(e.target)) {
        if (!e.IsCall()) {
            target->SetActive(e.active);
        } else {
            Component* found = nullptr;
            for (auto& c : target->Components()) {
                const ClassInfo* info = ComponentRegistry::Get().Of(*c);
                if (info && info->IsA(e.className)) {
                    found = c.get();
                    break;
                }
            }
            if (found)
                OpBinding{Ref<Component>(found), e.op, e.arg, e.className}.Invoke();
            else
                ErrorOnce("call:" + e.className + "@" + target->Path(), Label() + ": event " + e.Text() +
                                                                            " finds no " + e.className +
                                                                            " on " + target->Path());
        }
    }
    // The token is tested first so that no member is read after destruction. An animator that was
    // already inactive is not stopped for that, since Play can be called on one. A new serial or a
    // swapped controller also ends the step.
    return token->alive && (!wasActive || IsActive()) && serial == serial_ && state_ >= 0 &&
           bound_ == controller;
}

void Animator::ApplyPoses(double t) {
    const auto& poses = bound_->States()[state_].poses;
    for (size_t i = 0; i < poses.size(); ++i) {
        const AnimatorPose& p = poses[i];
        PoseRun& run = poses_[i];
        if (run.done || t < p.start) continue;
        SceneObject* target = nullptr;
        // The starting transform is read when the pose begins, not when the state is entered, so
        // blending sets out from where the object is by then.
        if (!run.started) {
            run.started = true;
            target = Resolve(p.target);
            if (!target) {
                run.done = true;
                continue;
            }
            Transform& tr = target->GetTransform();
            run.position = tr.LocalPosition();
            run.rotation = tr.LocalRotation();
            run.scale = tr.LocalScale();
        } else if (run.foundAt == Transform::HierarchyVersion()) {
            target = run.target;
        } else {
            target = p.target.empty() ? &Object() : Object().FindChild(p.target);
            if (!target) {
                run.done = true;
                continue;
            }
        }
        run.target = target;
        run.foundAt = Transform::HierarchyVersion();
        // With start 1 and duration 2, time 2 gives 0.5. A duration of 0 jumps straight to the
        // goal.
        float k =
            p.duration > 0 ? static_cast<float>(std::clamp((t - p.start) / p.duration, 0.0, 1.0)) : 1.0f;
        float e = k >= 1 ? 1.0f : ApplyEase(p.ease, k);
        Transform& tr = target->GetTransform();
        if (p.position) tr.SetLocalPosition(Tweens::Lerp(run.position, *p.position, e));
        if (p.rotation) tr.SetLocalRotation(Tweens::Lerp(run.rotation, *p.rotation, e));
        if (p.scale) tr.SetLocalScale(Tweens::Lerp(run.scale, *p.scale, e));
        // Once there, let go: scripts may move the object afterwards.
        if (k >= 1) run.done = true;
    }
}

void Animator::Transition() {
    const auto& ts = bound_->Transitions();
    // All conditions must hold, and thresholds are strict: a float equal to its threshold fails. A
    // negative exit time means no waiting, while 1 waits for the first play to finish.
    auto holds = [&](const AnimatorTransition& t) {
        for (auto& c : t.conditions) {
            float v = values_[c.param];
            bool ok = c.kind == AnimatorCondition::Kind::Trigger      ? v != 0
                      : c.kind == AnimatorCondition::Kind::Bool       ? (v != 0) == c.value
                      : c.kind == AnimatorCondition::Kind::FloatAbove ? v > c.threshold
                                                                      : v < c.threshold;
            if (!ok) return false;
        }
        return t.exitTime < 0 || NormalizedTime() >= t.exitTime;
    };
    // Transitions from any state are looked at first, then those of the current state, in file order.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& t : ts) {
            if ((pass == 0) != (t.from < 0) || (pass == 1 && t.from != state_) || !holds(t)) continue;
            // Triggers are cleared only by the transition that is taken; one blocked by another
            // condition leaves its trigger set for later frames.
            for (auto& c : t.conditions)
                if (c.kind == AnimatorCondition::Kind::Trigger) values_[c.param] = 0;
            // From any state into the state already playing: the trigger is used up, nothing restarts.
            if (t.from < 0 && t.to == state_) return;
            Enter(t.to);
            return;
        }
}

} // namespace eng
