#include "platform/device/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/device/Gl.h"
#include "platform/runtime/Log.h"

namespace eng {

namespace {
bool Headless(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}
} // namespace

Window::~Window() {
    Close();
}

bool Window::DisplayAvailable() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool wasUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!wasUp && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL falls back to its offscreen driver when there is no display: that is no window a player sees,
    // unless a test asked for it by name.
    bool ok = driver && (!Headless(driver) || (asked && std::strcmp(asked, driver) == 0));
    if (!wasUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

bool Window::Open(const WindowOptions& options, std::string& error) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video driver: ") + SDL_GetError();
        return false;
    }
    static bool pinned = false;
    // One extra load that is never undone: SDL unloads the GL library with the last GL window, and
    // Mesa's driver must stay mapped until exit (its exit handlers and its caches live in it).
    if (!pinned && SDL_GL_LoadLibrary(nullptr) == 0) pinned = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(options.width, 64), std::max(options.height, 64), flags);
    if (!window_) {
        error = std::string("cannot create the window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    if (options.vsync && SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    renderer_ = r ? r : "unknown";
    Log::InfoF("window: ", SDL_GetCurrentVideoDriver(), " driver, OpenGL ", v ? v : "?", " on ", renderer_);
    return true;
}

void Window::Close() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        // The video driver stays up for the rest of the process, for the same reason.
    }
}

glm::ivec2 Window::DrawableSize() const {
    glm::ivec2 s(0);
    if (window_) SDL_GL_GetDrawableSize(window_, &s.x, &s.y);
    return s;
}

glm::ivec2 Window::Size() const {
    glm::ivec2 s(0);
    if (window_) SDL_GetWindowSize(window_, &s.x, &s.y);
    return s;
}

bool Window::IsFullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::SetFullscreen(bool fullscreen) {
    if (window_) SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

} // namespace eng
