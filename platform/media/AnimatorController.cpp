/*
 * Builds animator controllers from JSON and finds their parameters and states by name. Parse reads
 * parameters first, then states, then the default state and the transitions, because the later
 * parts are stored as indices into the earlier ones. The readers throw as soon as something does
 * not fit, naming the place in the document; Parse catches that and returns null with an error
 * text, so a caller never receives a half-built controller. Controllers in files and those written
 * inline share this one path.
 */
#include "platform/media/AnimatorController.h"

#include "platform/content/JsonDoc.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace eng {

std::string AnimatorEvent::Text() const {
    // A set `op` marks the event as a call, shown like "Door.Open"; otherwise the text reads like
    // "setActive true on lamp".
    if (op) return className + "." + op->name;
    return std::string("setActive ") + (active ? "true" : "false") + " on " +
           (target.empty() ? "the object" : target);
}

// The index has a meaning beyond this list: transition conditions store it, and Animator uses it
// for its own array of values. Reordering the parameters after parsing would break both.
int AnimatorController::FindParam(const std::string& name) const {
    for (size_t i = 0; i < params_.size(); ++i)
        if (params_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Also used while parsing, where it sees only the states added so far.
int AnimatorController::FindState(const std::string& name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

// Thrown inside the parser only; Parse turns it into the error text.
struct ParseError {
    // The pointer is a path into the document such as "/states/0/length", and is empty for the
    // root.
    std::string pointer, message;
};

// Marked as not returning so that functions such as ReadEase can end with it and need no return
// value.
[[noreturn]] void Fail(const std::string& pointer, const std::string& message) {
    throw ParseError{pointer, message};
}

void Expect(bool ok, const std::string& pointer, const std::string& expected, const Json& found) {
    if (!ok) Fail(pointer, "expected " + expected + ", found " + Describe(found));
}

// Refuses unknown keys, so a misspelt one is reported instead of silently leaving a default in
// place. Callers check that `j` is an object first.
void OnlyKeys(const Json& j, const std::string& p, std::initializer_list<const char*> keys) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
            Fail(p + "/" + it.key(), "unknown key \"" + it.key() + "\"");
}

float Number(const Json& j, const std::string& key, const std::string& p, float fallback,
             bool nonNegative = true) {
    // The fallback is returned unchecked. That lets "exitTime" use -1 for absent while a negative
    // number written in the document is still refused.
    if (!j.contains(key)) return fallback;
    const Json& v = j[key];
    Expect(v.is_number(), p + "/" + key, "a number", v);
    float f = v.get<float>();
    if (nonNegative && f < 0) Fail(p + "/" + key, "must not be negative, found " + Describe(v));
    return f;
}

std::string String(const Json& j, const std::string& key, const std::string& p, bool required) {
    if (!j.contains(key)) {
        // The error points at the enclosing object, as there is no value to point at. An optional
        // key that is missing gives an empty string, but a value of the wrong type fails either
        // way.
        if (required) Fail(p, "missing \"" + key + "\"");
        return "";
    }
    Expect(j[key].is_string(), p + "/" + key, "a string", j[key]);
    return j[key].get<std::string>();
}

// Exactly three numbers are needed; there is no short form for a uniform scale.
vec3 Vector(const Json& j, const std::string& p) {
    Expect(j.is_array() && j.size() == 3 &&
               std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); }),
           p, "an array of 3 numbers", j);
    return vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}

// Reads an event's call with the same rules as a button's, without binding a target yet.
class CallContext final : public LoadContext {
  public:
    std::string pointer, message;
    void Error(const std::string& p, const std::string& m) override {
        // Keeps the first error only, with its place, so later ones do not hide it.
        if (message.empty()) pointer = p, message = m;
    }
    // Nothing is deferred, because an event names its target by path and the animator finds it
    // when the event fires.
    void DeferObject(const std::string&, const std::string&,
                     std::function<std::string(SceneObject*)>) override {}
    AssetCache& Assets() override { return AssetCache::Main(); }
};

// Accepts a bare type name or an object with "type" and an optional "initial": "float" starts at
// the default, {"type": "float", "initial": 2} at 2.
AnimatorParam ReadParam(const std::string& name, const Json& j, const std::string& p) {
    AnimatorParam param{name};
    std::string type;
    // Points into `j`, and stays null when no initial value is written.
    const Json* initial = nullptr;
    if (j.is_string()) {
        type = j.get<std::string>();
    } else {
        Expect(j.is_object(), p, "\"trigger\", \"bool\", \"float\" or {\"type\", \"initial\"}", j);
        OnlyKeys(j, p, {"type", "initial"});
        type = String(j, "type", p, true);
        if (j.contains("initial")) initial = &j["initial"];
    }
    if (type == "trigger")
        param.type = AnimatorParamType::Trigger;
    else if (type == "bool")
        param.type = AnimatorParamType::Bool;
    else if (type == "float")
        param.type = AnimatorParamType::Float;
    else
        Fail(p, "unknown parameter type \"" + type + "\" (trigger, bool or float)");
    if (initial) {
        if (param.type == AnimatorParamType::Trigger) Fail(p + "/initial", "a trigger has no initial value");
        // Bools are kept as 1 or 0 because parameters of every type share one float field.
        if (param.type == AnimatorParamType::Bool) {
            Expect(initial->is_boolean(), p + "/initial", "true or false", *initial);
            param.initial = initial->get<bool>() ? 1.0f : 0.0f;
        } else {
            Expect(initial->is_number(), p + "/initial", "a number", *initial);
            param.initial = initial->get<float>();
        }
    }
    return param;
}

AnimatorEvent ReadEvent(const Json& j, const std::string& p) {
    Expect(j.is_object(), p, "an event object", j);
    AnimatorEvent e;
    e.at = Number(j, "at", p, 0);
    e.target = String(j, "target", p, false);
    bool isCall = j.contains("call"), isSwitch = j.contains("setActive");
    // Equal flags mean both keys or neither, and both cases are refused.
    if (isCall == isSwitch) Fail(p, "an event has either \"call\" or \"setActive\"");
    if (isSwitch) {
        // The permitted keys depend on the kind of event, so "arg" beside "setActive" is reported
        // as unknown.
        OnlyKeys(j, p, {"at", "target", "setActive"});
        Expect(j["setActive"].is_boolean(), p + "/setActive", "true or false", j["setActive"]);
        e.active = j["setActive"].get<bool>();
        return e;
    }
    OnlyKeys(j, p, {"at", "target", "call", "arg"});
    // The codec gets a fresh object with only the call and its argument; "at" and "target" belong
    // to the event and are read above.
    Json call = Json::object();
    call["call"] = j["call"];
    if (j.contains("arg")) call["arg"] = j["arg"];
    CallContext ctx;
    OpBinding binding;
    // A read that succeeds but yields no operation is refused too, since the event would have
    // nothing to invoke.
    if (!Codec<OpBinding>::Read(call, binding, ctx, p) || !binding.op) Fail(ctx.pointer, ctx.message);
    // Only the operation, class name and argument are kept. Animator looks for a matching
    // component on the target each time the event fires.
    e.op = binding.op;
    e.className = binding.className;
    e.arg = binding.arg;
    return e;
}

Ease ReadEase(const Json& j, const std::string& p) {
    Expect(j.is_string(), p, "\"linear\", \"in\", \"out\" or \"inOut\"", j);
    std::string s = j.get<std::string>();
    if (s == "linear") return Ease::Linear;
    if (s == "in") return Ease::InQuad;
    if (s == "out") return Ease::OutQuad;
    if (s == "inOut") return Ease::InOutQuad;
    Fail(p, "unknown ease \"" + s + "\" (linear, in, out or inOut)");
}

AnimatorPose ReadPose(const Json& j, const std::string& p) {
    Expect(j.is_object(), p, "a pose object", j);
    OnlyKeys(j, p, {"target", "start", "duration", "position", "rotation", "scale", "ease"});
    AnimatorPose pose;
    pose.target = String(j, "target", p, false);
    pose.start = Number(j, "start", p, 0);
    pose.duration = Number(j, "duration", p, 0);
    // Parts that are left out stay unset, and Animator then leaves that part of the transform
    // alone. A pose with only "position" does not disturb the rotation.
    if (j.contains("position")) pose.position = Vector(j["position"], p + "/position");
    // Written as Euler angles but stored as a quaternion, the form in which Animator blends it.
    if (j.contains("rotation")) pose.rotation = EulerToQuat(Vector(j["rotation"], p + "/rotation"));
    if (j.contains("scale")) pose.scale = Vector(j["scale"], p + "/scale");
    if (j.contains("ease")) pose.ease = ReadEase(j["ease"], p + "/ease");
    // Without any of the three the pose would have nothing to move.
    if (!pose.position && !pose.rotation && !pose.scale)
        Fail(p, "a pose needs \"position\", \"rotation\" or \"scale\"");
    return pose;
}

} // namespace

std::shared_ptr<AnimatorController> AnimatorController::Parse(const Json& j, const std::string& source,
                                                              std::string& error) {
    auto c = std::make_shared<AnimatorController>();
    c->source_ = source;
    c->json_ = j;
    try {
        Expect(j.is_object(), "", "a controller object", j);
        OnlyKeys(j, "", {"parameters", "default", "states", "transitions"});

        if (j.contains("parameters")) {
            const Json& ps = j["parameters"];
            // Parameters are an object keyed by name, while states and transitions are arrays
            // whose errors are located by index.
            Expect(ps.is_object(), "/parameters", "an object of name: type", ps);
            for (auto it = ps.begin(); it != ps.end(); ++it)
                c->params_.push_back(ReadParam(it.key(), it.value(), "/parameters/" + it.key()));
        }

        // When "states" is missing, the null default gives the message something to describe.
        Expect(j.contains("states") && j["states"].is_array() && !j["states"].empty(), "/states",
               "a non-empty array of states", j.value("states", Json()));
        const Json& states = j["states"];
        for (size_t i = 0; i < states.size(); ++i) {
            std::string p = "/states/" + std::to_string(i);
            const Json& s = states[i];
            Expect(s.is_object(), p, "a state object", s);
            OnlyKeys(s, p, {"name", "length", "loop", "events", "poses"});
            AnimatorState st;
            st.name = String(s, "name", p, true);
            // "any" is reserved because a transition's "from" uses it for every state.
            if (st.name.empty() || st.name == "any")
                Fail(p + "/name", "a state needs a name other than \"any\"");
            // The new state is not in the list yet, so a match is an earlier state of the same
            // name.
            if (c->FindState(st.name) >= 0) Fail(p + "/name", "a second state named \"" + st.name + "\"");
            // A state that gives no length lasts 1 second; an explicit 0 is allowed.
            st.length = Number(s, "length", p, 1);
            if (s.contains("loop")) {
                Expect(s["loop"].is_boolean(), p + "/loop", "true or false", s["loop"]);
                st.loop = s["loop"].get<bool>();
            }
            if (s.contains("events")) {
                Expect(s["events"].is_array(), p + "/events", "an array of events", s["events"]);
                for (size_t k = 0; k < s["events"].size(); ++k)
                    st.events.push_back(ReadEvent(s["events"][k], p + "/events/" + std::to_string(k)));
                // Animator fires the events of a step in list order, so they have to be sorted by
                // time. The stable sort keeps file order for equal times: events A at 0.5, B at 0
                // and C at 0.5 become B, A, C.
                std::stable_sort(st.events.begin(), st.events.end(),
                                 [](const AnimatorEvent& a, const AnimatorEvent& b) { return a.at < b.at; });
            }
            if (s.contains("poses")) {
                Expect(s["poses"].is_array(), p + "/poses", "an array of poses", s["poses"]);
                for (size_t k = 0; k < s["poses"].size(); ++k)
                    st.poses.push_back(ReadPose(s["poses"][k], p + "/poses/" + std::to_string(k)));
            }
            c->states_.push_back(std::move(st));
        }

        // Read after the states so that the name can be resolved. Without the key the default
        // state keeps the value the controller was built with.
        if (j.contains("default")) {
            std::string d = String(j, "default", "", true);
            c->defaultState_ = c->FindState(d);
            if (c->defaultState_ < 0) Fail("/default", "no state named \"" + d + "\"");
        }

        if (j.contains("transitions")) {
            const Json& ts = j["transitions"];
            Expect(ts.is_array(), "/transitions", "an array of transitions", ts);
            for (size_t i = 0; i < ts.size(); ++i) {
                std::string p = "/transitions/" + std::to_string(i);
                const Json& t = ts[i];
                Expect(t.is_object(), p, "a transition object", t);
                OnlyKeys(t, p,
                         {"from", "to", "trigger", "bool", "is", "float", "above", "below", "exitTime"});
                AnimatorTransition tr;
                std::string from = String(t, "from", p, true), to = String(t, "to", p, true);
                // "any" is not looked up and leaves `from` as it was built; Animator treats a
                // negative `from` as any state.
                if (from != "any" && (tr.from = c->FindState(from)) < 0)
                    Fail(p + "/from", "no state named \"" + from + "\"");
                if ((tr.to = c->FindState(to)) < 0) Fail(p + "/to", "no state named \"" + to + "\"");

                // Turns the parameter named under `key` into its index. Checking the existence and
                // type here is what lets Animator read the value by index without testing it
                // again.
                auto param = [&](const char* key, AnimatorParamType type, const char* typeName) {
                    std::string name = String(t, key, p, true);
                    int index = c->FindParam(name);
                    if (index < 0) Fail(p + "/" + key, "no parameter named \"" + name + "\"");
                    if (c->params_[index].type != type)
                        Fail(p + "/" + key, "parameter \"" + name + "\" is not a " + typeName);
                    return index;
                };
                // The trigger, bool and float parts may be combined in one transition, and then
                // all of them must hold.
                if (t.contains("trigger"))
                    tr.conditions.push_back({AnimatorCondition::Kind::Trigger,
                                             param("trigger", AnimatorParamType::Trigger, "trigger")});
                if (t.contains("bool")) {
                    AnimatorCondition cond{AnimatorCondition::Kind::Bool,
                                           param("bool", AnimatorParamType::Bool, "bool")};
                    // "is" set to false makes the transition wait for the bool to be off.
                    if (t.contains("is")) {
                        Expect(t["is"].is_boolean(), p + "/is", "true or false", t["is"]);
                        cond.value = t["is"].get<bool>();
                    }
                    tr.conditions.push_back(cond);
                } else if (t.contains("is")) {
                    Fail(p + "/is", "\"is\" goes with \"bool\"");
                }
                if (t.contains("float")) {
                    int index = param("float", AnimatorParamType::Float, "float");
                    if (!t.contains("above") && !t.contains("below"))
                        Fail(p, "\"float\" needs \"above\" or \"below\"");
                    // Giving both bounds adds two conditions on the same parameter, which together
                    // form an open range: above 0.2 and below 0.8 holds at 0.5 but not at 0.2.
                    // Thresholds may be negative, unlike times and lengths.
                    if (t.contains("above"))
                        tr.conditions.push_back({AnimatorCondition::Kind::FloatAbove, index, true,
                                                 Number(t, "above", p, 0, false)});
                    if (t.contains("below"))
                        tr.conditions.push_back({AnimatorCondition::Kind::FloatBelow, index, true,
                                                 Number(t, "below", p, 0, false)});
                } else if (t.contains("above") || t.contains("below")) {
                    Fail(p, "\"above\" and \"below\" go with \"float\"");
                }
                // The fallback of -1 stands for no exit time. The unit is plays of the state, not
                // seconds, so 0.5 means halfway through the first play.
                tr.exitTime = Number(t, "exitTime", p, -1);
                // A transition with neither would hold in every frame and leave its state at once.
                if (tr.conditions.empty() && tr.exitTime < 0)
                    Fail(p, "a transition needs a \"trigger\", \"bool\", \"float\" or \"exitTime\"");
                c->transitions_.push_back(std::move(tr));
            }
        }
    } catch (const ParseError& e) {
        // Reads like "door.json at /states/0/length: must not be negative, found ...". The place
        // is left out when the root itself is wrong.
        error = source + (e.pointer.empty() ? "" : " at " + e.pointer) + ": " + e.message;
        return nullptr;
    }
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::string& file,
                                                                 std::string& error) {
    Json j;
    std::vector<ContentError> errors;
    // Listed errors count as failure even if the read itself reports success.
    if (!JsonDoc::ReadJson(file, j, errors) || !errors.empty()) {
        error = JoinErrors(errors, "; ");
        return nullptr;
    }
    return Parse(j, file, error);
}

AnimatorControllerPtr AssetKind<AnimatorController>::Load(AssetCache& assets, const std::string& path,
                                                          std::string& error) {
    auto c = assets.Get<AnimatorController>(path, error);
    // A path that is already set is kept.
    if (c && c->ContentPath().empty()) c->SetContentPath(path);
    return c;
}

AnimatorControllerPtr AssetKind<AnimatorController>::ReadInline(const Json& j, LoadContext& ctx,
                                                                const std::string& p) {
    std::string error;
    // The source text names the place in the surrounding document, since an inline controller has
    // no file. Its content path is not set here.
    auto c = AnimatorController::Parse(j, "inline controller at " + p, error);
    // The failure goes to the surrounding load through `ctx`, and the caller gets null.
    if (!c) ctx.Error(p, error);
    return c;
}

} // namespace eng
