#pragma once
// The desktop controls as data: each action presses the visible button bound to one of its
// operations, so a key does exactly what a tap on that button would (and nothing when no such
// button is shown). Add a row to the table in KeyBindings.cpp to bind a new key.
#include <string>
#include <string_view>
#include <vector>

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
};

class KeyBindings {
  public:
    // The game's table: pick, jump, fly, recall, back.
    static const std::vector<ButtonAction>& Actions();
    // The action named `name`, or null.
    static const ButtonAction* Find(std::string_view name);

    // True when `call` matches `pattern` ('*' matches any run of characters, even none).
    static bool Matches(std::string_view pattern, std::string_view call);
    // The button the action would press now: for each of its calls in order, the topmost active,
    // interactable button bound to a matching operation that a tap at its centre would reach.
    static Button* Target(UiSystem& ui, const ButtonAction& action);
    // Presses that button through the UI (clicked at the next frame's input step); false when the
    // action has no reachable button now.
    static bool Press(UiSystem& ui, const ButtonAction& action);
};

} // namespace eng
