/*
 * Loads named actions from a record file and carries them out by pressing a button on screen. An
 * action lists patterns for the text of a button's onClick call; Press has Target find a matching
 * button that can be reached and passes it to the UI system. Load checks the whole file first, so
 * bindings in use are replaced only by a list without errors.
 */
#include "platform/device/KeyBindings.h"

#include <SDL2/SDL.h>

#include "platform/content/RecordFile.h"
#include "platform/media/Button.h"
#include "platform/media/UiSystem.h"

namespace eng {

void ButtonAction::Declare(RecordBuilder<ButtonAction>& d) {
    d.Field("name", &ButtonAction::name);
    d.Field("keys", &ButtonAction::keys);
    d.Field("pads", &ButtonAction::pads);
    d.Field("mouseLeftWhilePlaying", &ButtonAction::mouseLeftWhilePlaying);
    d.Field("calls", &ButtonAction::calls);
}

namespace {
struct BindingFile {
    std::vector<ButtonAction> actions;
    static void Declare(RecordBuilder<BindingFile>& d) { d.Field("actions", &BindingFile::actions); }
};
} // namespace

bool KeyBindings::Load(const std::string& file, KeyBindings& out, std::vector<ContentError>& errors,
                       AssetCache& assets) {
    // The list may already hold errors from elsewhere, so success is judged by whether it grew.
    size_t before = errors.size();
    BindingFile f;
    if (!ReadRecordFile(file, f, assets, errors)) return false;
    auto error = [&](const std::string& pointer, const std::string& message) {
        errors.push_back({file, pointer, message, 0, 0});
    };
    for (size_t i = 0; i < f.actions.size(); ++i) {
        const ButtonAction& a = f.actions[i];
        std::string at = "/actions/" + std::to_string(i);
        if (a.name.empty()) error(at + "/name", "an action needs a name");
        // Compares with earlier actions only, so the error points at the repeat and not at the
        // first use.
        for (size_t j = 0; j < i; ++j)
            if (!a.name.empty() && f.actions[j].name == a.name)
                error(at + "/name", "the action \"" + a.name + "\" is bound twice");
        if (a.calls.empty()) error(at + "/calls", "an action needs at least one call");
        if (a.keys.empty() && a.pads.empty() && !a.mouseLeftWhilePlaying)
            error(at, "an action needs a key, a controller button or the mouse");
        // Names are checked against SDL's own tables, so a misspelt key is reported at load with
        // its place in the file.
        for (size_t k = 0; k < a.keys.size(); ++k)
            if (SDL_GetKeyFromName(a.keys[k].c_str()) == SDLK_UNKNOWN)
                error(at + "/keys/" + std::to_string(k), "unknown key name \"" + a.keys[k] + "\"");
        for (size_t k = 0; k < a.pads.size(); ++k)
            if (SDL_GameControllerGetButtonFromString(a.pads[k].c_str()) == SDL_CONTROLLER_BUTTON_INVALID)
                error(at + "/pads/" + std::to_string(k), "unknown controller button \"" + a.pads[k] + "\"");
    }
    if (errors.size() != before) return false;
    out.actions_ = std::move(f.actions);
    return true;
}

const ButtonAction* KeyBindings::Find(std::string_view name) const {
    for (const ButtonAction& a : actions_)
        if (a.name == name) return &a;
    return nullptr;
}

// The pattern must cover the whole call, and a star stands for any run of characters, even none.
// For "*ab" against "aab", the star first takes nothing, "a" matches, then "b" fails on the second
// "a"; the star takes one character more and "ab" matches the rest.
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
            // Each retry lets the star take one more character, and mark only moves forward, so
            // the loop ends.
            c = ++mark;
        } else {
            return false;
        }
    }
    // Stars left at the end match nothing and are skipped.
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
    // Walked backwards to get the topmost nodes first.
    for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) {
        const UiNode& n = nodes[size_t(i)];
        if (!n.group.interactable) continue;
        for (Button* b : n.object->GetComponents<Button>())
            if (b->interactable && b->onClick.op) candidates.push_back({b, n.rect.Center()});
    }
    // Pattern order outranks screen order: a lower button matching the first pattern is preferred
    // to a topmost one matching the second.
    for (const std::string& pattern : action.calls)
        for (const Candidate& c : candidates) {
            if (!Matches(pattern, c.button->onClick.Text())) continue;
            // Hit testing at the centre passes over a button whose middle is covered by another
            // control, and the search goes on to the next candidate.
            UiHit hit = ui.HitTest(c.centre);
            if (hit.control == c.button && hit.reachable) return c.button;
        }
    return nullptr;
}

bool KeyBindings::Press(UiSystem& ui, const ButtonAction& action) {
    Button* b = Target(ui, action);
    // False both when no button qualifies and when the UI system does not accept the press.
    return b && ui.PressButton(*b);
}

} // namespace eng
