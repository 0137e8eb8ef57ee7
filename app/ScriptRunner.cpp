/*
 * Plays a script against the running game, one command to a line. Each line loses its comment, is
 * split into words and has its arguments checked, then goes to the method for its command. An
 * empty string means success; any other text is the reason for failure, and the first one ends the
 * run with status 2. Commands that press, tap, drag or move the player run the frames their effect
 * needs before they return, so the next line sees the result; `stick` and the service settings run
 * none and wait for a later command to advance the game.
 */
#include "app/ScriptRunner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/GameHost.h"
#include "app/PlayerAccess.h"
#include "app/StateDump.h"
#include "platform/content/Declaration.h"
#include "platform/media/Button.h"
#include "platform/media/DragArea.h"
#include "platform/media/InputState.h"
#include "platform/media/Slider.h"
#include "platform/media/UiSystem.h"
#include "platform/physics/Camera.h"
#include "platform/runtime/App.h"
#include "platform/services/AppFocus.h"
#include "platform/services/LocalServices.h"

using namespace eng;

namespace {
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// The whole word has to be a number: "1.5s" stops after 3 of its 4 characters and is refused.
// std::stod throws on text without a number or out of range, and accepts "inf" and "nan", which
// the finite test turns away. `v` may have been written even when the answer is false.
bool ParseNumber(const std::string& s, double& v) {
    try {
        size_t used = 0;
        v = std::stod(s, &used);
        return used == s.size() && std::isfinite(v);
    } catch (...) {
        return false;
    }
}

// Same whole-word rule for integers: "2.5" stops after the 2 and is refused, as is a negative
// count.
bool ParseCount(const std::string& s, long& v) {
    try {
        size_t used = 0;
        v = std::stol(s, &used);
        return used == s.size() && v >= 0;
    } catch (...) {
        return false;
    }
}

// The object the runner moves for aim and goto: the player's body.
SceneObject* PlayerBody(World& w) {
    return w.FindWithTag("Player");
}

// The player's own camera: the first camera under the body, active or not.
Camera* PlayerCamera(SceneObject& body) {
    std::vector<Camera*> cams;
    body.GetComponentsInChildren<Camera>(cams, true);
    return cams.empty() ? nullptr : cams.front();
}
} // namespace

// The streams are kept as references, so ones passed in must outlive the runner.
ScriptRunner::ScriptRunner(GameHost& host, std::ostream* out, std::ostream* err)
    : host_(host), out_(out ? *out : std::cout), err_(err ? *err : std::cerr) {}

int ScriptRunner::RunFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        err_ << path << ": cannot read the script\n";
        return 2;
    }
    return Run(in, path);
}

int ScriptRunner::Run(std::istream& in, const std::string& name, bool interactive) {
    std::string line;
    int number = 0;
    // `finished_` is tested before the read, so nothing after a `quit` line is taken from the
    // stream.
    while (!finished_ && std::getline(in, line)) {
        ++number;
        std::string problem = Execute(line);
        if (!problem.empty()) {
            err_ << name << ":" << number << ": " << problem << std::endl;
            return 2;
        }
        if (interactive) out_.flush();
        // The quit may also come from the game itself, such as from a button the script pressed.
        // The script then stops early, without counting as failed.
        if (App::QuitRequested()) break;
    }
    return 0;
}

// False means the window has gone, which only a frame driver can report; without one the host
// always takes its step.
bool ScriptRunner::Frame() {
    if (frameDriver_) return frameDriver_();
    host_.Frame();
    return true;
}

bool ScriptRunner::Screenshot(const std::string& path) {
    return screenshot_ && screenshot_(path);
}

// A comment is a '#' that starts the line or stands alone as a word ("# ..."), so `goto #Tag` keeps
// its tag.
std::string StripComment(const std::string& raw) {
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '#') continue;
        // The cast matters: std::isspace is undefined for negative values, which the bytes of
        // non-ASCII text can be where char is signed.
        bool startsWord = i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1]));
        bool endsWord = i + 1 == raw.size() || std::isspace(static_cast<unsigned char>(raw[i + 1]));
        bool firstOnLine = raw.find_first_not_of(" \t") == i;
        // In `goto #Door # by the desk` the first '#' is followed by a letter and kept, the second
        // stands alone, and "goto #Door " is left. At the start of a line even "#Door" is a
        // comment.
        if (firstOnLine || (startsWord && endsWord)) return raw.substr(0, i);
    }
    return raw;
}

std::string ScriptRunner::Execute(const std::string& raw) {
    std::string line = StripComment(raw);
    auto w = Words(line);
    if (w.empty()) return "";
    const std::string& cmd = w[0];
    // Counts the words after the command. Each check below calls it first, so a missing word is
    // refused before it is read.
    auto args = [&](size_t min, size_t max) { return w.size() - 1 >= min && w.size() - 1 <= max; };
    auto usage = [&](const char* u) { return cmd + ": expected " + u; };

    if (cmd == "wait") {
        double s;
        if (!args(1, 1) || !ParseNumber(w[1], s) || s < 0) return usage("wait SECONDS (a number >= 0)");
        return Wait(s);
    }
    if (cmd == "frames") {
        long n;
        if (!args(1, 1) || !ParseCount(w[1], n)) return usage("frames N (a whole number >= 0)");
        return Frames(n);
    }
    if (cmd == "press") {
        if (!args(1, 1)) return usage("press Class.Operation[(arg)]");
        return Press(w[1]);
    }
    if (cmd == "stick") {
        double h, v;
        if (!args(2, 2) || !ParseNumber(w[1], h) || !ParseNumber(w[2], v) || std::abs(h) > 1 ||
            std::abs(v) > 1)
            return usage("stick H V (each from -1 to 1)");
        host_.Input().SetJoystick(vec2(float(h), float(v)));
        return "";
    }
    if (cmd == "drag") {
        double dx, dy;
        long n = 1;
        // Four words are the command and all three arguments; with N left out, `n` stays at 1.
        if (!args(2, 3) || !ParseNumber(w[1], dx) || !ParseNumber(w[2], dy) ||
            (w.size() == 4 && (!ParseCount(w[3], n) || n < 1)))
            return usage("drag DX DY [N] (pixels, N >= 1 events)");
        return Drag(float(dx), float(dy), int(n));
    }
    if (cmd == "tap") {
        if (!args(0, 0)) return usage("tap (no arguments)");
        return Tap();
    }
    if (cmd == "aim") {
        long i = 0;
        if (!args(1, 2) || (w.size() == 3 && !ParseCount(w[2], i))) return usage("aim CLASS [INDEX]");
        return Aim(w[1], int(i));
    }
    if (cmd == "goto") {
        if (!args(1, 1)) return usage("goto PATH or goto #TAG");
        return Goto(w[1]);
    }
    if (cmd == "slide") {
        double v;
        if (!args(2, 2) || !ParseNumber(w[2], v)) return usage("slide Class.Operation VALUE");
        return Slide(w[1], v);
    }
    if (cmd == "set-ads") {
        if (!args(1, 1)) return usage("set-ads KEY=VALUE,...");
        std::string problem = host_.Services().Configure(w[1]);
        return problem.empty() ? "" : "set-ads: " + problem;
    }
    if (cmd == "set-services") {
        if (!args(1, 1)) return usage("set-services SECTION.KEY=VALUE,...");
        // Every key names its section here; a bare key would silently mean "ads".
        for (size_t start = 0; start < w[1].size();) {
            // Without a further comma, find gives npos and the end of the text bounds the last
            // item.
            size_t comma = std::min(w[1].find(',', start), w[1].size());
            std::string item = w[1].substr(start, comma - start);
            size_t eq = item.find('=');
            // Only the part before '=' is searched, so a dot in the value does not pass for a
            // section. "a.b=1,c=2.5" is refused at its second item, before any setting has been
            // applied; empty items between commas are passed over.
            if (!item.empty() && item.substr(0, eq).find('.') == std::string::npos)
                return "set-services: " + item + ": expected SECTION.KEY=VALUE";
            start = comma + 1;
        }
        std::string problem = host_.Services().Configure(w[1]);
        return problem.empty() ? "" : "set-services: " + problem;
    }
    if (cmd == "background" || cmd == "foreground") {
        if (!args(0, 0))
            return usage(cmd == "background" ? "background (no arguments)" : "foreground (no arguments)");
        AppFocusChanged(host_.World(), cmd == "foreground");
        // Lets the game react to the change of focus before the next line is read.
        Frame();
        return "";
    }
    if (cmd == "screenshot") {
        if (!args(1, 1)) return usage("screenshot FILE");
        // Asked separately so that a run without a window is not reported as a failed write.
        if (!screenshot_) return "screenshot: needs a window (this run is headless)";
        return Screenshot(w[1]) ? "" : "screenshot: could not write " + w[1];
    }
    if (cmd == "dump") {
        if (!args(0, 1)) return usage("dump [CLASS]");
        if (w.size() == 2 && !ComponentRegistry::Get().Find(w[1]))
            return "dump: no component class \"" + w[1] + "\"";
        out_ << Dump(w.size() == 2 ? w[1] : "") << std::endl;
        return "";
    }
    if (cmd == "quit") {
        if (!args(0, 0)) return usage("quit (no arguments)");
        // The flag ends the reading loop; the request tells the app itself to stop.
        finished_ = true;
        App::RequestQuit();
        return "";
    }
    return "unknown command \"" + cmd + "\"";
}

std::string ScriptRunner::Wait(double seconds) {
    World& world = host_.World();
    // Unscaled time keeps running when the game slows or pauses its own clock, so a wait cannot
    // hang on a pause. The small slack absorbs rounding: at 60 steps a second `wait 0.5` takes 30
    // frames, and a sum that falls a hair short of 0.5 does not cost a 31st. `wait 0` runs no
    // frame.
    double end = world.Time().unscaledTime + seconds - 1e-6;
    while (world.Time().unscaledTime < end && !App::QuitRequested())
        if (!Frame()) return "wait: the window was closed";
    return "";
}

std::string ScriptRunner::Frames(long count) {
    for (long i = 0; i < count && !App::QuitRequested(); ++i)
        if (!Frame()) return "frames: the window was closed";
    return "";
}

std::string ScriptRunner::Press(const std::string& op) {
    UiSystem& ui = host_.Ui();
    Button* button = ui.FindButton(op);
    if (!button) return "press: no visible, interactable button is bound to " + op;
    std::string caughtBy;
    // A button can be visible and interactable and still lie under something else; the press is
    // then refused, as a player's would be.
    if (!ui.PressButton(*button, &caughtBy))
        return "press: the button " + button->Object().Path() + " for " + op + " is covered by " +
               (caughtBy.empty() ? std::string("something") : caughtBy);
    // The click is delivered during the next frame, so the count is taken before it and compared
    // afterwards.
    int before = button->ClickCount();
    // The click may remove the button with its panel (a paper's close button): held by a reference.
    Ref<Button> pressed(button);
    Frame();
    // A reference gone empty means the button was removed during the frame, which is taken as a
    // click that worked.
    if (pressed && pressed->ClickCount() == before) return "press: the click did not reach " + op;
    return "";
}

std::string ScriptRunner::Drag(float dx, float dy, int events) {
    UiSystem& ui = host_.Ui();
    DragArea* area = ui.FindDragArea();
    if (!area) return "drag: no visible, interactable drag area";
    // This only sets the drag going; the frames below carry it out. Returning before the last of
    // them would leave the pointer down for the next command.
    if (!ui.DragScripted(*area, vec2(dx, dy), events)) return "drag: the drag area is covered";
    // One frame for the press, one per event, one for the release.
    for (int i = 0; i < events + 2; ++i)
        Frame();
    return "";
}

std::string ScriptRunner::Tap() {
    UiSystem& ui = host_.Ui();
    vec2 size = ui.ScreenSize();
    // Somewhere nothing catches the pointer; the look area covers most of a chapter's screen, which
    // counts as empty screen too when nothing else is there.
    for (vec2 p :
         {vec2(0.5f, 0.5f), vec2(0.5f, 0.1f), vec2(0.1f, 0.5f), vec2(0.9f, 0.5f), vec2(0.5f, 0.9f)}) {
        // The points are shares of the screen, tried from the centre outwards: on a 1280 by 720
        // screen the first is (640, 360).
        vec2 at = p * size;
        UiHit hit = ui.HitTest(at);
        if (!hit.control || dynamic_cast<DragArea*>(hit.control)) {
            host_.Input().TapPointer(at);
            Frame();
            return "";
        }
    }
    return "tap: no empty place on the screen";
}

std::string ScriptRunner::Aim(const std::string& className, int index) {
    World& world = host_.World();
    if (!ComponentRegistry::Get().Find(className)) return "aim: no component class \"" + className + "\"";
    SceneObject* body = PlayerBody(world);
    if (!body) return "aim: there is no player (no object tagged Player)";
    Camera* cam = PlayerCamera(*body);
    if (!cam) return "aim: the player has no camera";
    SceneObject* target = nullptr;
    int seen = 0;
    world.ForEachObject([&](SceneObject& o) {
        // The walk over the world goes on after a match, so once the target is set the other
        // objects are passed over here.
        if (target || !o.ActiveInHierarchy()) return;
        for (auto& c : o.Components()) {
            const ClassInfo* info = ComponentRegistry::Get().Of(*c);
            // Classes derived from the named one match as well.
            if (info && info->IsA(className)) {
                // The index starts at 0 and counts objects, not components: the return below
                // leaves an object after its first match, so one with two matching components
                // counts once.
                if (seen++ == index) target = &o;
                return;
            }
        }
    });
    if (!target) return "aim: no active object " + std::to_string(index) + " carries " + className;
    std::string why = AimAt(world, *body, *cam, *target);
    if (!why.empty())
        return "aim: " + className + " " + std::to_string(index) + " (" + target->Path() + "): " + why;
    // The game needs a frame to cast its look ray from the new place, or a `tap` on the next line
    // would act on the old view.
    Frame();
    return "";
}

std::string ScriptRunner::Goto(const std::string& where) {
    World& world = host_.World();
    SceneObject* body = PlayerBody(world);
    if (!body) return "goto: there is no player (no object tagged Player)";
    // `goto #Door` looks for the tag "Door"; anything without the leading '#' is a path in the
    // scene.
    SceneObject* target =
        where.size() > 1 && where[0] == '#' ? world.FindWithTag(where.substr(1)) : world.FindByPath(where);
    if (!target) return "goto: no object " + where;
    // Straight to the object's own position, with none of the checks for room or view that `aim`
    // makes.
    PlacePlayer(world, *body, target->GetTransform().Position());
    Frame();
    return "";
}

std::string ScriptRunner::Slide(const std::string& op, double value) {
    UiSystem& ui = host_.Ui();
    // The topmost visible, interactable slider bound to `op` (later nodes draw over earlier ones).
    Slider* slider = nullptr;
    for (const UiNode& n : ui.Nodes())
        for (auto* s : n.object->GetComponents<Slider>())
            if (s->interactable && n.group.interactable && s->onValueChanged.op &&
                s->onValueChanged.Text() == op)
                slider = s;
    if (!slider) return "slide: no visible, interactable slider is bound to " + op;
    // The ends may be given in reverse, with the minimum above the maximum, so they are sorted
    // before the range check.
    float lo = std::min(slider->minValue, slider->maxValue),
          hi = std::max(slider->minValue, slider->maxValue);
    if (value < lo || value > hi)
        return "slide: " + std::to_string(value) + " is outside the slider's range " + std::to_string(lo) +
               " to " + std::to_string(hi);
    auto rect = ui.RectOf(slider->Object());
    if (!rect) return "slide: the slider for " + op + " is not laid out";
    // The pointer at the share `t` of the way along the slider; past its end for the end values, as a
    // drag that overshoots.
    auto at = [&](float t) {
        vec2 size = rect->Size(), c = rect->Center();
        switch (slider->direction) {
        case SliderDirection::LeftToRight:
            return vec2(rect->min.x + t * size.x, c.y);
        case SliderDirection::RightToLeft:
            return vec2(rect->max.x - t * size.x, c.y);
        case SliderDirection::BottomToTop:
            // Screen y grows downwards, so a slider that fills upwards starts at the rectangle's
            // largest y.
            return vec2(c.x, rect->max.y - t * size.y);
        case SliderDirection::TopToBottom:
            return vec2(c.x, rect->min.y + t * size.y);
        }
        return c;
    };
    // Keeps its sign, which makes reversed ends work: from 10 to 0, the value 2.5 gives -7.5 / -10
    // = 0.75 of the way.
    float span = slider->maxValue - slider->minValue;
    float t = span != 0 ? float((value - slider->minValue) / span) : 0;
    // On a slider 200 pixels long, the top value aims 10 pixels past the end, so pixel rounding
    // cannot leave it just short.
    float tEnd = t <= 0 ? -0.05f : t >= 1 ? 1.05f : t;
    // The press lands inside the slider (its far edge is not part of it).
    vec2 from = at(std::clamp(slider->NormalizedValue(), 0.01f, 0.99f)), to = at(tEnd);
    // Tested at the very point where the press will land, since a panel may cover the handle and
    // leave the rest of the slider free.
    UiHit hit = ui.HitTest(from);
    if (hit.control != slider || !hit.reachable)
        return "slide: the slider " + slider->Object().Path() + " for " + op + " is covered by " +
               (hit.object ? hit.object->Path() : std::string("something"));
    // Press on the handle, drag in a few moves, let go: one frame each.
    InputState& input = host_.Input();
    input.PressPointer(from);
    Frame();
    // The moves go by quarters of the way, and the fourth lands exactly on `to`, where the pointer
    // is then released.
    for (int i = 1; i <= 4; ++i) {
        input.MovePointer(from + (to - from) * (float(i) / 4));
        Frame();
    }
    input.ReleasePointer(to);
    Frame();
    // A slider of whole numbers settles on the nearest one, so a request for 2.6 is expected to
    // read 3.
    float want = slider->wholeNumbers ? std::round(float(value)) : float(value);
    // What one pixel of travel is worth, taking the longer side as the track: a span of 100 over
    // 200 pixels gives 0.5. The reading may then be off by 0.75, as a pointer cannot be placed
    // more finely. Whole-number sliders get the same allowance.
    float pixel = rect->Size().x > 0 ? std::abs(span) / std::max(rect->Size().x, rect->Size().y) : 0;
    if (!slider->IsAlive() || std::abs(slider->Value() - want) > pixel * 1.5f + 1e-4f)
        return "slide: the slider for " + op + " reads " + std::to_string(slider->Value()) +
               " after the drag, not " + std::to_string(want);
    return "";
}

std::string ScriptRunner::Dump(const std::string& className) {
    return StateDump(host_, className).dump();
}
