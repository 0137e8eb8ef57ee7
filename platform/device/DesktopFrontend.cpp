#include "platform/device/DesktopFrontend.h"

#include <SDL2/SDL.h>
#include <malloc.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/content/AssetCache.h"
#include "platform/device/DeviceInput.h"
#include "platform/device/FontAtlases.h"
#include "platform/device/Gl.h"
#include "platform/device/Inspector.h"
#include "platform/device/MixerOutput.h"
#include "platform/device/SceneRenderer.h"
#include "platform/device/TextureCache.h"
#include "platform/device/UiRenderer.h"
#include "platform/media/UiSystem.h"
#include "platform/physics/Camera.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "platform/services/AppFocus.h"

namespace eng {

namespace {
using WallClock = std::chrono::steady_clock;
float Ms(WallClock::time_point a, WallClock::time_point b) {
    return std::chrono::duration<float, std::milli>(b - a).count();
}
} // namespace

DesktopFrontend::DesktopFrontend() : sound_(std::make_unique<MixerOutput>()) {}

DesktopFrontend::~DesktopFrontend() {
    Close();
}

bool DesktopFrontend::DisplayAvailable() {
    return Window::DisplayAvailable();
}

bool DesktopFrontend::IsOpen() const {
    return window_.IsOpen();
}

AudioOutput& DesktopFrontend::Sound() {
    return *sound_;
}

bool DesktopFrontend::Open(const WindowOptions& options, std::string* error) {
    if (IsOpen()) return true;
    // Software GL (llvmpipe) frees and maps big buffers every frame; keeping them in the heap roughly
    // doubles its frame rate.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    std::string why;
    if (!window_.Open(options, why)) {
        Log::ErrorF("window: ", why);
        if (error) *error = why;
        return false;
    }
    AssetCache& assets = AssetCache::Main();
    textures_ = std::make_unique<TextureCache>(assets);
    fonts_ = std::make_unique<FontAtlases>(assets);
    scene_ = std::make_unique<SceneRenderer>(*textures_, *fonts_);
    ui_ = std::make_unique<UiRenderer>(*textures_, *fonts_);
    input_ = std::make_unique<DeviceInput>();
    inspector_ = std::make_unique<Inspector>();
    inspector_->Open(window_.Handle(), window_.Context());
    sound_->Open();
    lastCounter_ = 0;
    closeAsked_ = false;
    drawn_ = false;
    const std::string& gl = window_.RendererName();
    software_ = gl.find("llvmpipe") != std::string::npos || gl.find("softpipe") != std::string::npos ||
                gl.find("SwiftShader") != std::string::npos;
    // FACILITY_RENDER_SCALE fixes the scale when the options leave it open (screenshots, benchmarks).
    float scale = options.renderScale;
    if (const char* env = std::getenv("FACILITY_RENDER_SCALE"); env && scale == 0)
        scale = std::strtof(env, nullptr);
    fixedScale_ = std::clamp(scale, 0.0f, 1.0f);
    // FACILITY_LIGHT_BAKE=0 lights everything at each pixel, as before baking (to compare pictures).
    if (const char* env = std::getenv("FACILITY_LIGHT_BAKE"); env && std::string(env) == "0")
        scene_->SetBaking(false);
    // FACILITY_OCCLUSION=0 draws what lies behind walls too (to compare pictures and frame times).
    if (const char* env = std::getenv("FACILITY_OCCLUSION"); env && std::string(env) == "0")
        scene_->SetOcclusion(false);
    scale_ = fixedScale_ > 0 ? std::max(fixedScale_, 0.1f) : 1.0f;
    drawAverage_ = 0;
    settle_ = 30;
    spikes_ = 0;
    shrunkFrom_ = 0;
    holdoff_ = 0;
    return true;
}

void DesktopFrontend::Close() {
    if (!IsOpen()) return;
    if (input_) input_->Release(nullptr, window_);
    sound_->Close();
    inspector_.reset();
    input_.reset();
    ui_.reset();
    scene_.reset();
    fonts_.reset();
    textures_.reset();
    window_.Close();
    lastWorld_ = nullptr;
}

bool DesktopFrontend::PollEvents() {
    glm::ivec2 pixels = window_.DrawableSize(), points = window_.Size();
    float ppp = points.x > 0 ? float(pixels.x) / float(points.x) : 1.0f;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
            closeAsked_ = true;
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            // Focus is the desktop's background and foreground.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && focused_) {
                focused_ = false;
                input_->Release(lastWorld_, window_);
                if (lastWorld_) AppFocusChanged(*lastWorld_, false);
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !focused_) {
                focused_ = true;
                if (lastWorld_) AppFocusChanged(*lastWorld_, true);
            }
            continue;
        }
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_F1) {
                inspector_->Toggle();
                continue;
            }
            if (k == SDLK_F11 || (k == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
                window_.ToggleFullscreen();
                continue;
            }
        }
        if (inspector_->Handle(e)) continue;
        input_->Handle(e, ppp);
    }
    return !closeAsked_;
}

bool DesktopFrontend::RunFrame(World& world) {
    if (!IsOpen() || closeAsked_) return false;
    auto start = WallClock::now();
    if (lastWorld_ && lastWorld_ != &world) input_->Release(nullptr, window_);
    lastWorld_ = &world;
    if (!PollEvents()) return false;

    uint64_t now = SDL_GetPerformanceCounter();
    float dt =
        lastCounter_ ? float(double(now - lastCounter_) / double(SDL_GetPerformanceFrequency())) : 1.0f / 60;
    lastCounter_ = now;

    glm::ivec2 pixels = window_.DrawableSize();
    Camera::SetScreenSize(vec2(pixels));
    if (UiSystem* ui = UiSystem::Of(world)) ui->SetScreenSize(vec2(pixels));
    input_->Apply(world, window_, dt, !inspector_->WantsKeyboard(), focused_ && !inspector_->Visible());

    auto tickStart = WallClock::now();
    world.Time().fixedStep = false;
    world.Tick(dt);
    auto tickEnd = WallClock::now();
    sound_->Update();

    Draw(world, true);
    bool adapt = software_ && fixedScale_ == 0;
    // Software GL draws while it is waited for: finish here so the draw time is the real cost.
    auto issued = WallClock::now();
    if (adapt) glFinish();
    auto drawEnd = WallClock::now();
    // A frame that baked light is a one-off, not the view's cost.
    if (adapt && scene_->Stats().bakedNow == 0 && scene_->Stats().rebuilt == 0)
        AdaptScale(Ms(tickEnd, drawEnd));
    window_.Swap();
    times_.tickMs = Ms(tickStart, tickEnd);
    times_.drawMs = Ms(tickEnd, drawEnd);
    times_.waitMs = Ms(issued, drawEnd);
    times_.swapMs = Ms(drawEnd, WallClock::now());
    times_.sceneMs = sceneMs_;
    times_.frameMs = Ms(start, WallClock::now());
    times_.meshes = scene_->Stats().meshes;
    times_.baked = scene_->Stats().baked;
    times_.triangles = scene_->Stats().triangles;
    times_.lights = scene_->Stats().lights;
    times_.uiPixels = ui_->ImagePixels();
    times_.scale = scale_;
    return true;
}

void DesktopFrontend::Draw(World& world, bool newOverlay) {
    glm::ivec2 pixels = window_.DrawableSize();
    UiSystem* ui = UiSystem::Of(world);
    bool covered = ui && ui_->Prepare(*ui, pixels);
    if (covered) {
        glViewport(0, 0, pixels.x, pixels.y);
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        auto start = WallClock::now();
        scene_->Draw(world, pixels, scale_);
        sceneMs_ = Ms(start, WallClock::now());
    }
    if (ui) {
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        ui_->Draw();
    }
    if (newOverlay)
        inspector_->Draw(world, times_.frameMs);
    else
        inspector_->Redraw();
    drawn_ = true;
}

void DesktopFrontend::AdaptScale(float drawMs) {
    // Drawing should leave room in a 60 Hz frame for the game and the swap. The view shrinks in steps
    // while it takes longer and grows back when it is well within; each change settles before the next.
    // The floor: the dark rooms still read at 0.4 under the sharp UI.
    // Growing by a step costs about its share of pixels more, so the view grows back only while that
    // would still be within the budget.
    constexpr float kSlow = 13, kStep = 0.85f, kFast = kSlow * kStep * kStep * 0.9f, kMin = 0.4f;
    // A lone frame far over the budget compiled a shader or loaded something: not the view's cost.
    // Three in a row are.
    if (drawMs > 3 * kSlow && ++spikes_ < 3) return;
    if (drawMs <= 3 * kSlow) spikes_ = 0;
    drawMs = std::min(drawMs, 3 * kSlow);
    drawAverage_ = drawAverage_ == 0 ? drawMs : drawAverage_ * 0.9f + drawMs * 0.1f;
    if (settle_ > 0) {
        --settle_;
        return;
    }
    if (holdoff_ > 0) --holdoff_;
    // A smaller view that is not much faster means the time goes elsewhere (the machine is busy, the
    // game's work): the pixels come back and stay for a while.
    if (shrunkFrom_ > 0) {
        float before = shrunkFrom_;
        shrunkFrom_ = 0;
        if (drawAverage_ > before * 0.85f) {
            scale_ = unshrunk_;
            settle_ = 10;
            holdoff_ = 600;
            drawAverage_ = 0;
            return;
        }
    }
    float next = scale_;
    // Far over the budget, one step by the pixels' share (a heavy scene opening after a light one reaches
    // its scale in a few frames, not seconds of slow ones).
    if (drawAverage_ > kSlow && scale_ > kMin && holdoff_ == 0)
        next = std::max(kMin, scale_ * std::min(kStep, std::sqrt(kSlow / drawAverage_)));
    if (drawAverage_ < kFast && scale_ < 1) next = std::min(1.0f, scale_ / kStep);
    if (next != scale_) {
        if (next < scale_) {
            shrunkFrom_ = drawAverage_;
            unshrunk_ = scale_;
        }
        settle_ = next < scale_ ? 20 : 60;
        scale_ = next;
        drawAverage_ = 0;
    }
}

bool DesktopFrontend::ReadPixels(std::vector<unsigned char>& rgb, glm::ivec2& size) {
    if (!IsOpen() || !drawn_ || !lastWorld_) return false;
    // The shown frame is gone from the back buffer after the swap: draw the same state again (nothing
    // has ticked since) and read that, without swapping.
    Draw(*lastWorld_, false);
    size = window_.DrawableSize();
    rgb.assign(size_t(size.x) * size_t(size.y) * 3, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    // GL's rows run from the bottom.
    size_t row = size_t(size.x) * 3;
    for (int y = 0; y < size.y / 2; ++y)
        std::swap_ranges(rgb.begin() + std::ptrdiff_t(size_t(y) * row),
                         rgb.begin() + std::ptrdiff_t(size_t(y + 1) * row),
                         rgb.begin() + std::ptrdiff_t(size_t(size.y - 1 - y) * row));
    return true;
}

bool DesktopFrontend::Screenshot(const std::string& path, std::string* error) {
    std::vector<unsigned char> rgb;
    glm::ivec2 size;
    if (!ReadPixels(rgb, size)) {
        if (error) *error = path + ": no frame has been shown yet";
        return false;
    }
    if (!stbi_write_png(path.c_str(), size.x, size.y, 3, rgb.data(), size.x * 3)) {
        if (error) *error = path + ": cannot write the PNG file";
        return false;
    }
    return true;
}

void DesktopFrontend::Finish() {
    if (IsOpen()) glFinish();
}

} // namespace eng
