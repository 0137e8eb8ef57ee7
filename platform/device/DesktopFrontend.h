#pragma once
// The desktop game: a window that draws a world (scene, then UI, then the inspector when shown),
// feeds it keyboard, mouse and controller input, plays its sound, and saves screenshots. The game's
// main owns the world and calls this once a frame:
//   DesktopFrontend front;
//   if (DesktopFrontend::DisplayAvailable() && front.Open(options)) {
//       AudioSystem audio(world, front.Sound());
//       while (front.RunFrame(world)) {}
//   }
// Keys: docs/device.md.
#include <memory>
#include <string>
#include <vector>

#include "platform/device/Window.h"
#include "platform/media/AudioOutput.h"

namespace eng {

class DeviceInput;
class FontAtlases;
class Inspector;
class MixerOutput;
class SceneRenderer;
class TextureCache;
class UiRenderer;
class World;

// Times of recent frames, for the inspector and benchmarks.
struct FrameTimes {
    float frameMs = 0; // whole RunFrame, swap included
    float tickMs = 0;  // the world's frame
    float drawMs = 0;  // building and submitting the picture
    float sceneMs = 0; // of that, issuing the 3D view's calls
    float waitMs = 0;  // of that, waiting for software GL to finish drawing them all
    float swapMs = 0;  // showing the picture
    int meshes = 0;    // meshes drawn (after culling)
    int baked = 0;     // of those, with their light baked
    int triangles = 0;
    float scale = 1;     // the 3D view's size as a fraction of the window's
    int lights = 0;      // lights considered
    double uiPixels = 0; // pixels covered by UI images, overlaps counted again
};

class DesktopFrontend {
  public:
    DesktopFrontend();
    ~DesktopFrontend();
    DesktopFrontend(const DesktopFrontend&) = delete;
    DesktopFrontend& operator=(const DesktopFrontend&) = delete;

    // True when a window can be shown here (see Window::DisplayAvailable).
    static bool DisplayAvailable();

    // Opens the window, the renderer, the sound device (silent without one) and the inspector;
    // false with `error` set when there is no window or no OpenGL 3.3.
    bool Open(const WindowOptions& options, std::string* error = nullptr);
    bool IsOpen() const;
    void Close();

    // One frame of `world`: events, input, world.Tick(real seconds since the last frame; the world
    // switches to its variable step and caps it), drawing, swap. False once the player closed the
    // window (nothing is ticked then).
    bool RunFrame(World& world);
    // Writes a PNG of what the window shows now (the last frame). Call between frames while the world
    // of the last RunFrame is alive. False with `error` naming the file when it cannot be written.
    bool Screenshot(const std::string& path, std::string* error = nullptr);
    // The last frame's pixels, RGB rows from the top; false before the first frame.
    bool ReadPixels(std::vector<unsigned char>& rgb, glm::ivec2& size);

    // The sound output for the world's AudioSystem; silent when no device opened.
    AudioOutput& Sound();
    Window& GetWindow() { return window_; }
    DeviceInput& Input() { return *input_; }
    Inspector& GetInspector() { return *inspector_; }
    SceneRenderer& Scene() { return *scene_; }
    const FrameTimes& Times() const { return times_; }
    // Blocks until the GL has finished the frame (honest frame times under software GL).
    void Finish();

  private:
    void Draw(World& world, bool newOverlay);
    void AdaptScale(float drawMs);
    bool PollEvents();

    Window window_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<FontAtlases> fonts_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    std::unique_ptr<DeviceInput> input_;
    std::unique_ptr<Inspector> inspector_;
    std::unique_ptr<MixerOutput> sound_;
    World* lastWorld_ = nullptr;
    uint64_t lastCounter_ = 0;
    bool focused_ = true;
    bool closeAsked_ = false;
    bool drawn_ = false;
    bool software_ = false; // software GL: the 3D view's size adapts
    float fixedScale_ = 0;  // the window options' render scale, 0 to adapt
    float scale_ = 1;       // the 3D view's size now
    float sceneMs_ = 0;     // the last frame's 3D view, issuing its calls
    float drawAverage_ = 0; // ms, smoothed
    int settle_ = 0;        // frames before the next change of scale
    int spikes_ = 0;        // frames in a row far over the budget
    float shrunkFrom_ = 0;  // the draw time before the last shrink, until it is judged
    float unshrunk_ = 1;    // the scale before it
    int holdoff_ = 0;       // frames before the view may shrink again
    FrameTimes times_;
};

} // namespace eng
