#pragma once
// The operations a component declares for content to call (buttons, animation events, key bindings):
// an operation's name and argument kind, and a binding of one to a component with a constant
// argument, read from content as {"target": path, "call": "Class.Operation", "arg": value}.
#include <functional>
#include <string>
#include <variant>

#include "platform/content/FieldCodec.h"

namespace eng {

using OpArg = std::variant<std::monostate, bool, int, std::string>;
enum class ArgKind { None, Bool, Int, String };

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const OpArg&)> call;
};

// A button's or animation event's call: a component, one of its operations, and a constant argument.
struct OpBinding {
    Ref<Component> target;
    const OpInfo* op = nullptr;
    OpArg arg;
    std::string className; // of the operation's declaring class, for "Class.Operation"
    explicit operator bool() const { return op && target; }
    // Calls the operation; a binding whose target is gone does nothing.
    void Invoke() const;
    // "SettingControler.SettingLanguage(1)", "LoadGameManager.EventNewGame".
    std::string Text() const;
};

// A button's or event's call: {"target": "path", "call": "Class.Operation", "arg": 1}.
template <> struct Codec<OpBinding> {
    static bool Read(const Json& j, OpBinding& v, LoadContext& ctx, const std::string& p);
    static Json Write(const OpBinding& v);
    static FieldKind Kind() { return FieldKind::Other; }
    static std::string Expected() {
        return "{\"target\": path, \"call\": \"Class.Operation\", \"arg\": value}";
    }
};

} // namespace eng
