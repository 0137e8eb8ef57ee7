/*
 * SDL events are queued as they arrive and turned into calls on the world's InputState and
 * UiSystem once a frame. Handle fills the pointer queue, the action queue and the summed mouse
 * motion, and Apply then drains all three. Apply settles mouse capture first, because that decides
 * whether motion drags the look area, then replays pointer events, sets the axes, moves the look
 * pointer and presses bound buttons last. Release drops whatever is held or queued between frames.
 */
#include "platform/device/DeviceInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/device/Window.h"
#include "platform/media/DragArea.h"
#include "platform/media/UiSystem.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace eng {

namespace {
constexpr float kDeadZone = 0.2f;

// Gives a stick axis as -1..1. A raw 16384 is about 0.5, which becomes (0.5 - 0.2) / 0.8 = 0.375.
float Axis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    float v = float(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f;
    // The raw range reaches -32768, which divided by 32767 falls just below -1.
    v = std::clamp(v, -1.0f, 1.0f);
    // Rescaled past the dead zone so a light push still starts slowly.
    if (std::abs(v) < kDeadZone) return 0;
    return (v - std::copysign(kDeadZone, v)) / (1 - kDeadZone);
}
} // namespace

// When the subsystem does not start, pads_ stays empty and keyboard and mouse still work.
DeviceInput::DeviceInput() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::WarningF("input: game controllers unavailable (", SDL_GetError(), ")");
        return;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        OpenController(i);
}

DeviceInput::~DeviceInput() {
    for (SDL_GameController* p : pads_)
        SDL_GameControllerClose(p);
    pads_.clear();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void DeviceInput::OpenController(int index) {
    if (!SDL_IsGameController(index)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(index);
    if (!pad) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    // A controller can be reported twice, by the constructor's scan and by an added event. SDL
    // counts opens, so the extra one is closed again and pads_ keeps one entry per device.
    for (SDL_GameController* p : pads_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == id) {
            SDL_GameControllerClose(pad);
            return;
        }
    pads_.push_back(pad);
    Log::InfoF("input: controller ", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?",
               " connected");
}

// Takes the instance id that a removed event carries, whereas OpenController takes the device
// index of an added event.
void DeviceInput::CloseController(int instance) {
    for (auto it = pads_.begin(); it != pads_.end(); ++it)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == instance) {
            SDL_GameControllerClose(*it);
            pads_.erase(it);
            return;
        }
}

void DeviceInput::QueueAction(const ButtonAction* action) {
    if (action) actions_.push_back(action);
}

vec2 DeviceInput::CombineAxes(const vec2& keys, const vec2& pad) {
    return glm::clamp(keys + pad, vec2(-1), vec2(1));
}

// Tries nine points of the area's rectangle and returns the first where the hit test finds the
// area itself, reachable. On false, `point` is left as it was.
bool DeviceInput::LookPoint(UiSystem& ui, DragArea& area, vec2& point, bool laidOut) {
    // Laid out once for every point tried.
    const UiNode* node = laidOut ? ui.LaidOutNodeOf(area.Object()) : ui.NodeOf(area.Object());
    if (!node) return false;
    ScreenRect r = node->rect;
    // The centre first; a crosshair or a small hint over it must not stop the look.
    static const vec2 kTry[] = {{0.5f, 0.5f}, {0.5f, 0.3f}, {0.5f, 0.7f}, {0.3f, 0.5f}, {0.7f, 0.5f},
                                {0.3f, 0.3f}, {0.7f, 0.3f}, {0.3f, 0.7f}, {0.7f, 0.7f}};
    for (const vec2& f : kTry) {
        vec2 p = r.min + r.Size() * f;
        UiHit hit = ui.LaidOutHitTest(p);
        if (hit.control == &area && hit.reachable) {
            point = p;
            return true;
        }
    }
    return false;
}

void DeviceInput::Handle(const SDL_Event& e, float ppp) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) return;
        // A captured mouse has no useful cursor position, so the click becomes an action instead
        // of a pointer press.
        if (captured_) {
            for (const ButtonAction& a : bindings_.Actions())
                if (a.mouseLeftWhilePlaying) QueueAction(&a);
        } else {
            pointer_.push_back({PointerEvent::Kind::Down, vec2(e.button.x, e.button.y) * ppp});
        }
        return;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && !captured_)
            pointer_.push_back({PointerEvent::Kind::Up, vec2(e.button.x, e.button.y) * ppp});
        return;
    case SDL_MOUSEMOTION:
        // Several motion events can arrive in one frame, so relative motion is summed until Apply
        // uses it.
        if (captured_)
            mouseLook_ += vec2(e.motion.xrel, e.motion.yrel) * ppp;
        else
            pointer_.push_back({PointerEvent::Kind::Move, vec2(e.motion.x, e.motion.y) * ppp});
        return;
    case SDL_KEYDOWN: {
        if (e.key.repeat) return;
        // Tab returns before the bindings are searched, and does nothing when the mouse is neither
        // captured nor freed.
        if (e.key.keysym.sym == SDLK_TAB) {
            // A free cursor while playing reaches the on-screen controls; Tab again captures it back.
            if (captured_ || freed_) freed_ = !freed_;
            return;
        }
        for (const ButtonAction& a : bindings_.Actions())
            for (const std::string& k : a.keys)
                if (SDL_GetKeyFromName(k.c_str()) == e.key.keysym.sym) QueueAction(&a);
        return;
    }
    case SDL_CONTROLLERBUTTONDOWN: {
        const char* name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button));
        if (!name) return;
        for (const ButtonAction& a : bindings_.Actions())
            if (std::find(a.pads.begin(), a.pads.end(), name) != a.pads.end()) QueueAction(&a);
        return;
    }
    case SDL_CONTROLLERDEVICEADDED:
        OpenController(e.cdevice.which);
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        CloseController(e.cdevice.which);
        return;
    default:
        return;
    }
}

void DeviceInput::ReleaseLook(InputState& input) {
    if (lookHeld_) input.ReleasePointer(lookAt_);
    lookHeld_ = false;
}

void DeviceInput::Apply(World& world, Window& window, float dt, bool keyboard, bool mayCapture) {
    InputState* input = InputState::Of(world);
    UiSystem* ui = UiSystem::Of(world);
    // Without an input state the queues are emptied, so old clicks do not pile up and reach a
    // later frame.
    if (!input) {
        pointer_.clear();
        actions_.clear();
        mouseLook_ = vec2(0);
        return;
    }

    DragArea* area = ui ? ui->FindDragArea() : nullptr;
    vec2 point(0);
    bool playing = area && LookPoint(*ui, *area, point, true); // laid out by FindDragArea
    // A freed cursor lasts only as long as play: once a panel covers the look area, the next
    // return to play captures again.
    if (!playing) freed_ = false;
    bool want = playing && mayCapture && !freed_;
    if (want != captured_) {
        // If SDL refuses relative mode, captured_ stays false and the next frame tries again.
        if (!want || SDL_SetRelativeMouseMode(SDL_TRUE) == 0) {
            if (!want) SDL_SetRelativeMouseMode(SDL_FALSE);
            captured_ = want;
            ReleaseLook(*input);
            if (!want) {
                // Put the cursor back where the player looks, not where it was before play.
                glm::ivec2 size = window.Size();
                // The warp takes window coordinates, hence Size and not DrawableSize.
                if (window.Handle()) SDL_WarpMouseInWindow(window.Handle(), size.x / 2, size.y / 2);
            }
        }
        // Motion gathered before the switch would otherwise turn the view with a jump.
        mouseLook_ = vec2(0);
    }

    for (const PointerEvent& e : pointer_) {
        if (e.kind == PointerEvent::Kind::Down) input->PressPointer(e.position);
        if (e.kind == PointerEvent::Kind::Move) input->MovePointer(e.position);
        if (e.kind == PointerEvent::Kind::Up) input->ReleasePointer(e.position);
    }
    pointer_.clear();

    vec2 keys(0), pad(0), look(0);
    if (keyboard) {
        const Uint8* k = SDL_GetKeyboardState(nullptr);
        keys.y += (k[SDL_SCANCODE_W] || k[SDL_SCANCODE_UP]) ? 1.0f : 0.0f;
        keys.y -= (k[SDL_SCANCODE_S] || k[SDL_SCANCODE_DOWN]) ? 1.0f : 0.0f;
        keys.x += (k[SDL_SCANCODE_D] || k[SDL_SCANCODE_RIGHT]) ? 1.0f : 0.0f;
        keys.x -= (k[SDL_SCANCODE_A] || k[SDL_SCANCODE_LEFT]) ? 1.0f : 0.0f;
        // Keeps diagonals no faster than straight lines: (1, 1) becomes about (0.71, 0.71).
        // Opposite keys have already cancelled to 0.
        if (keys.x != 0 && keys.y != 0) keys = glm::normalize(keys);
    }
    if (!pads_.empty()) {
        // The first controller in the list steers; when it is removed, the next one moves up.
        SDL_GameController* p = pads_.front();
        // SDL's stick y grows downwards, so it is negated to match W as +1. The look below keeps y
        // down, like mouse motion.
        pad = vec2(Axis(p, SDL_CONTROLLER_AXIS_LEFTX), -Axis(p, SDL_CONTROLLER_AXIS_LEFTY));
        // At full deflection, 1080 pixels of height and a 1/60 s frame, this is 0.9 * 1080 / 60 =
        // 16.2 pixels.
        look = vec2(Axis(p, SDL_CONTROLLER_AXIS_RIGHTX), Axis(p, SDL_CONTROLLER_AXIS_RIGHTY)) * kStickLook *
               float(window.DrawableSize().y) * dt;
    }
    axes_ = CombineAxes(keys, pad);
    // The on-screen stick writes the same axes: only a device that is pushed (or was just let go)
    // overrides it.
    if (axes_ != vec2(0) || sentAxes_ != vec2(0)) input->SetJoystick(axes_);
    // Lets one zero through after release: for axes 1, 0, 0 the first two frames call SetJoystick
    // and the third does not.
    sentAxes_ = axes_;

    if (captured_) look += mouseLook_;
    mouseLook_ = vec2(0);
    if (playing && look != vec2(0)) {
        if (!lookHeld_) {
            input->PressPointer(point);
            lookHeld_ = true;
            lookStart_ = lookAt_ = point;
        }
        // The position may leave the window. At a height of 1080 the pointer is let go beyond 4320
        // pixels from its start, and the next motion presses afresh at `point`.
        lookAt_ += look;
        input->MovePointer(lookAt_);
        // The virtual pointer wanders as the player turns; start over before it runs far off.
        if (glm::length(lookAt_ - lookStart_) > 4 * float(window.DrawableSize().y)) ReleaseLook(*input);
    } else if (!playing) {
        // While playing without motion the pointer stays pressed, so a pause does not end the
        // drag.
        ReleaseLook(*input);
    }

    for (const ButtonAction* a : actions_)
        if (ui && KeyBindings::Press(*ui, *a)) lookHeld_ = false; // the tap let go of the look pointer
    actions_.clear();
}

// With a null world nothing is sent and just the state here is reset, as the old world may no
// longer be usable. Clearing captured_ lets a later Apply capture again.
void DeviceInput::Release(World* world, Window& window) {
    if (captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
    captured_ = false;
    pointer_.clear();
    actions_.clear();
    mouseLook_ = vec2(0);
    if (InputState* input = world ? InputState::Of(*world) : nullptr) {
        ReleaseLook(*input);
        // Zero is sent only if this device last set the axes, leaving the on-screen stick's own
        // value alone.
        if (sentAxes_ != vec2(0)) input->SetJoystick(vec2(0));
    }
    lookHeld_ = false;
    sentAxes_ = vec2(0);
}

} // namespace eng
