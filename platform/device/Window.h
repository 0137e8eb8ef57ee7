#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context, resizable, with vsync and a
// fullscreen toggle. One per process.
#include <string>

#include "platform/runtime/Math.h"

struct SDL_Window;

namespace eng {

// How the window opens.
struct WindowOptions {
    int width = 1280; // window size in screen coordinates
    int height = 720;
    bool fullscreen = false; // desktop fullscreen (the display's own mode)
    bool vsync = true;       // swap at the display's rate (falls back to immediate when refused)
    bool hidden = false;     // no window on screen (tests and benchmarks render and read back)
    // The 3D view's size as a fraction of the window's (the UI is always drawn at full size). 0 picks
    // it: 1 on a GPU; on software GL it shrinks (down to 0.4) while frames take too long.
    float renderScale = 0;
    std::string title = "facility";
};

class Window {
  public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // True when a window can be shown: a video driver other than SDL's offscreen or dummy one starts,
    // or one of those is asked for explicitly through SDL_VIDEODRIVER (tests).
    static bool DisplayAvailable();

    // Opens the window and its GL context; false with `error` saying why (no display, no GL 3.3).
    bool Open(const WindowOptions& options, std::string& error);
    void Close();
    bool IsOpen() const { return window_ != nullptr; }

    // The GL framebuffer's size in pixels (larger than the window size on high-density displays).
    glm::ivec2 DrawableSize() const;
    // The window's size in screen coordinates, as mouse events report positions.
    glm::ivec2 Size() const;
    bool IsFullscreen() const;
    void SetFullscreen(bool fullscreen);
    void ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }
    // Shows the frame just drawn.
    void Swap();

    SDL_Window* Handle() const { return window_; }
    void* Context() const { return context_; }
    // "llvmpipe (LLVM 15.0.6, 256 bits)" and the like.
    const std::string& RendererName() const { return renderer_; }

  private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::string renderer_;
};

} // namespace eng
