#pragma once
// The desktop controls as data: each action presses the visible button bound to one of its
// operations, so a key does exactly what a tap on that button would (and nothing when no such
// button is shown). The game's table is a content file (content/input/bindings.json, see
// docs/content-format.md), read by the app and handed to the device input.
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/AssetCache.h"
#include "platform/content/ContentError.h"
#include "platform/content/FieldCodec.h"

namespace eng {

class Button;
class UiSystem;

struct ButtonAction {
    std::string name;                   // "pick", "back", ...
    std::vector<std::string> keys;      // SDL key names ("E", "Space", "Escape")
    std::vector<std::string> pads;      // SDL game controller button names ("a", "b", "start")
    bool mouseLeftWhilePlaying = false; // the left button presses it while the mouse is captured
    // Operations as OpBinding::Text() writes them, in order of preference; '*' matches any run of
    // characters ("*.CloseShop", "*(false)"). The first with a button a tap would reach wins.
    std::vector<std::string> calls;

    static void Declare(RecordBuilder<ButtonAction>& d);
};

class KeyBindings {
  public:
    KeyBindings() = default;
    explicit KeyBindings(std::vector<ButtonAction> actions) : actions_(std::move(actions)) {}

    // Reads a binding file ({"actions": [...]}); false, with every error of the file added to
    // `errors` (a malformed file, a wrong field, an unknown key or controller button name, an action
    // without a call or without an input, a name used twice), and `out` left as it was.
    static bool Load(const std::string& file, KeyBindings& out, std::vector<ContentError>& errors,
                     AssetCache& assets = AssetCache::Main());

    const std::vector<ButtonAction>& Actions() const { return actions_; }
    // The action named `name`, or null.
    const ButtonAction* Find(std::string_view name) const;

    // True when `call` matches `pattern` ('*' matches any run of characters, even none).
    static bool Matches(std::string_view pattern, std::string_view call);
    // The button the action would press now: for each of its calls in order, the topmost active,
    // interactable button bound to a matching operation that a tap at its centre would reach.
    static Button* Target(UiSystem& ui, const ButtonAction& action);
    // Presses that button through the UI (clicked at the next frame's input step); false when the
    // action has no reachable button now.
    static bool Press(UiSystem& ui, const ButtonAction& action);

  private:
    std::vector<ButtonAction> actions_;
};

} // namespace eng
