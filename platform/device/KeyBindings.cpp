#include "platform/device/KeyBindings.h"

#include "platform/media/Button.h"
#include "platform/media/UiSystem.h"

namespace eng {

const std::vector<ButtonAction>& KeyBindings::Actions() {
    static const std::vector<ButtonAction> table = {
        {"pick", {"E"}, {"a"}, true, {"PlayerManager.PickItem"}},
        {"jump", {"Space"}, {"x"}, false, {"ControlPlayer.EventJump"}},
        {"fly", {"F"}, {"y"}, false, {"PlayerManager.EventMoveFlyCam"}},
        {"recall", {"R"}, {"rightshoulder"}, false, {"PlayerManager.EventCallBackFlyCam"}},
        // Back closes what is open first (the pause panel, popups, the shop, the drone tutorial, the
        // menu's panels, whose close buttons call their open operation with false), and only then pauses.
        {"back",
         {"Escape"},
         {"b", "start"},
         false,
         {"SettingControler.EventContinue", "PopupManager.EventContinue", "*.CloseShop",
          "TutorialAction.ShowTutControlFlycam(false)", "*(false)", "SettingControler.ActivePause(true)"}},
    };
    return table;
}

const ButtonAction* KeyBindings::Find(std::string_view name) {
    for (const ButtonAction& a : Actions())
        if (a.name == name) return &a;
    return nullptr;
}

bool KeyBindings::Matches(std::string_view pattern, std::string_view call) {
    // Greedy glob with backtracking to the last star.
    size_t p = 0, c = 0, star = std::string_view::npos, mark = 0;
    while (c < call.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = c;
        } else if (p < pattern.size() && pattern[p] == call[c]) {
            ++p;
            ++c;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            c = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

Button* KeyBindings::Target(UiSystem& ui, const ButtonAction& action) {
    struct Candidate {
        Button* button;
        vec2 centre;
    };
    std::vector<Candidate> candidates; // topmost first
    const std::vector<UiNode>& nodes = ui.Nodes();
    for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) {
        const UiNode& n = nodes[size_t(i)];
        if (!n.group.interactable) continue;
        for (Button* b : n.object->GetComponents<Button>())
            if (b->interactable && b->onClick.op) candidates.push_back({b, n.rect.Center()});
    }
    for (const std::string& pattern : action.calls)
        for (const Candidate& c : candidates) {
            if (!Matches(pattern, c.button->onClick.Text())) continue;
            UiHit hit = ui.HitTest(c.centre);
            if (hit.control == c.button && hit.reachable) return c.button;
        }
    return nullptr;
}

bool KeyBindings::Press(UiSystem& ui, const ButtonAction& action) {
    Button* b = Target(ui, action);
    return b && ui.PressButton(*b);
}

} // namespace eng
