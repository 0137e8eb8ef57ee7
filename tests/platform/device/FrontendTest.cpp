// The window end to end: a lit room and a HUD drawn, read back and checked pixel by pixel; mouse and
// keys reaching the UI through SDL events. Runs on a real display, under xvfb-run, or on SDL's
// offscreen driver when no display is set; skipped only when no OpenGL 3.3 context can be made.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/content/AssetCache.h"
#include "platform/device/DesktopFrontend.h"
#include "platform/device/DeviceInput.h"
#include "platform/device/Inspector.h"
#include "platform/device/SceneRenderer.h"
#include "platform/media/DragArea.h"
#include "platform/runtime/Log.h"
#include "tests/platform/device/DeviceScene.h"

using namespace eng;
using devicetest::DeviceScene;

// The software GL driver is loaded with dlopen, and at exit the leak checker can misread the bounds
// of the thread-local blocks that brings, depending on how memory was laid out, and crash instead of
// reporting. It skips thread-local storage here; what the loader, GLib and SDL keep only there (a
// few blocks, the same in every run) is then taken for leaked, so those are left out. Under X11, SDL
// also asks libdbus for a session bus that xvfb-run does not start; libdbus keeps one buffer of that
// failed attempt until exit.
extern "C" const char* __lsan_default_options() {
    return "use_tls=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libSDL2-2.0.so\n"
           "leak:add_to_global_resize\n"
           "leak:_dl_map_object_deps\n";
}

namespace {
class DeviceProbe : public Component {
    FACILITY_DECLARE(DeviceProbe)
  public:
    int clicks = 0;
    int closes = 0;
    int pauses = 0;
    void EventClick() { ++clicks; }
    void ActivePanel(bool open) { closes += open ? 0 : 1; }
    void ActivePause(bool open) { pauses += open ? 1 : 0; }
};
} // namespace

FACILITY_REGISTER(DeviceProbe, Component) {
    d.Op("EventClick", &DeviceProbe::EventClick);
    d.Op("ActivePanel", &DeviceProbe::ActivePanel);
    d.Op("ActivePause", &DeviceProbe::ActivePause);
}

namespace {
OpBinding Bind(Component& target, const char* op, OpArg arg = {}) {
    OpBinding b;
    b.target = Ref<Component>(&target);
    b.className = "DeviceProbe";
    b.op = ComponentRegistry::Get().Find("DeviceProbe")->FindOp(op);
    b.arg = std::move(arg);
    return b;
}

struct Rgb {
    int r, g, b;
};

struct Picture {
    std::vector<unsigned char> rgb;
    glm::ivec2 size{0};
    Rgb At(vec2 p) const {
        int x = std::clamp(int(p.x), 0, size.x - 1), y = std::clamp(int(p.y), 0, size.y - 1);
        const unsigned char* q = &rgb[(size_t(y) * size_t(size.x) + size_t(x)) * 3];
        return {q[0], q[1], q[2]};
    }
    int Brightness(vec2 p) const {
        Rgb c = At(p);
        return c.r + c.g + c.b;
    }
};

bool Near(Rgb c, vec4 want, int tolerance = 12) {
    return std::abs(c.r - int(want.r * 255)) <= tolerance && std::abs(c.g - int(want.g * 255)) <= tolerance &&
           std::abs(c.b - int(want.b * 255)) <= tolerance;
}

std::string OutDir() {
    std::string dir = "device-screenshots";
    std::filesystem::create_directories(dir);
    return dir;
}

class FrontendTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // No display: SDL's offscreen driver still gives a GL context and read-back.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 0);
        AssetCache::Main().SetRoot(FACILITY_SOURCE_DIR "/content");
    }

    void SetUp() override {
        WindowOptions options;
        options.vsync = false;
        options.renderScale = 1; // the same picture whatever the machine's speed
        std::string error;
        if (!front.Open(options, &error))
            GTEST_SKIP() << "no OpenGL 3.3 context can be created here: " << error;
        // The game's controls, as the app hands them to the device.
        KeyBindings bindings;
        std::vector<ContentError> errors;
        ASSERT_TRUE(KeyBindings::Load(FACILITY_SOURCE_DIR "/content/input/bindings.json", bindings, errors))
            << JoinErrors(errors);
        front.Input().SetBindings(std::move(bindings));
        probe = &world.CreateObject("Probe").AddComponent<DeviceProbe>();
    }

    Picture Frames(int n) {
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(front.RunFrame(world));
        Picture p;
        EXPECT_TRUE(front.ReadPixels(p.rgb, p.size));
        return p;
    }

    // Pushes a left click at a framebuffer point, as the window system would report it.
    void Click(vec2 pixel) {
        glm::ivec2 points = front.GetWindow().Size(), pixels = front.GetWindow().DrawableSize();
        vec2 at = pixel * vec2(points) / vec2(pixels);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(at.x);
        e.button.y = int(at.y);
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
    }

    void Key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
    }

    World world;
    InputState input{world};
    UiSystem ui{world, input};
    DeviceProbe* probe = nullptr;
    DesktopFrontend front;
};

TEST_F(FrontendTest, DrawsTheLitSceneAndTheHud) {
    DeviceScene scene(world);
    Picture p = Frames(3);
    ASSERT_EQ(p.size, front.GetWindow().DrawableSize());
    std::string path = OutDir() + "/scene_and_hud.png";
    std::string error;
    ASSERT_TRUE(front.Screenshot(path, &error)) << error;

    // The file holds the same picture the window showed.
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr) << path;
    EXPECT_EQ(glm::ivec2(w, h), p.size);
    EXPECT_TRUE(std::equal(p.rgb.begin(), p.rgb.end(), png));
    stbi_image_free(png);

    // Not blank, not one colour.
    std::set<int> colours;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3 * 97)
        colours.insert(p.rgb[i] << 16 | p.rgb[i + 1] << 8 | p.rgb[i + 2]);
    EXPECT_GT(colours.size(), 50u);

    // The button in its own colour where the UI lays it out (away from its label).
    ScreenRect b = *ui.RectOf(*scene.button);
    EXPECT_TRUE(Near(p.At({b.min.x + 12, b.Center().y}), DeviceScene::kButton))
        << "button pixel " << p.At({b.min.x + 12, b.Center().y}).r;
    // Its label is dark on it.
    int labelDark = 0;
    for (float x = b.min.x; x < b.max.x; x += 1)
        if (p.Brightness({x, b.Center().y}) < 200) ++labelDark;
    EXPECT_GT(labelDark, 3);

    // The crate faces the lamp: lit well above the dark background and the fogged distance.
    Camera* cam = Camera::Main(world);
    vec3 crate = cam->WorldToScreenPoint(vec3(0, 0.9f, -0.5f));
    EXPECT_GT(p.Brightness(vec2(crate)), 3 * 35) << "crate too dark";
    EXPECT_LT(p.Brightness({4, 4}), 3 * 35) << "the top corner should stay dark";

    // The countdown "1:00" reads left to right, not mirrored: the thin "1:" left of its centre holds
    // less red than the "00" right of it.
    vec3 labelAt = cam->WorldToScreenPoint(vec3(0, 1.65f, -0.2f));
    int redLeft = 0, redRight = 0;
    for (int dy = -20; dy <= 20; dy += 2)
        for (int dx = -120; dx <= 120; dx += 2) {
            Rgb px = p.At(vec2(labelAt) + vec2(dx, dy));
            if (px.r > 150 && px.g < 90 && px.b < 90) (dx < 0 ? redLeft : redRight)++;
        }
    EXPECT_GT(redLeft, 10) << "3D label not drawn";
    EXPECT_GT(redRight, redLeft * 3 / 2) << "3D label mirrored";
    // The sprite's plain green quad.
    vec3 signAt = cam->WorldToScreenPoint(vec3(-3, 2.6f, 3.85f));
    Rgb sign = p.At(vec2(signAt));
    EXPECT_TRUE(sign.g > 150 && sign.r < 120)
        << "sprite not drawn: " << sign.r << "," << sign.g << "," << sign.b;

    // Caption text: bright glyph pixels inside the caption's rectangle.
    ScreenRect c = *ui.RectOf(scene.caption->Object());
    int bright = 0;
    for (float y = c.min.y; y < c.max.y; y += 2)
        for (float x = c.min.x; x < c.max.x; x += 2)
            if (p.Brightness({x, y}) > 600) ++bright;
    EXPECT_GT(bright, 50) << "caption not drawn";
}

// A spot's cone and a directional light over a grey floor, with linear fog closing the far end: each
// kind of light and each fog mode takes the shaders' one shared path.
// How far two pictures of the same view are apart: the mean difference and the share of pixels off
// by more than a few 8-bit steps.
struct Difference {
    double mean = 0;
    double over = 0;
};
Difference Compare(const Picture& a, const Picture& b, int steps) {
    Difference d;
    size_t n = a.rgb.size() / 3, off = 0;
    for (size_t i = 0; i < n; ++i) {
        int worst = 0;
        for (int k = 0; k < 3; ++k)
            worst = std::max(worst, std::abs(int(a.rgb[i * 3 + k]) - int(b.rgb[i * 3 + k])));
        d.mean += worst;
        off += worst > steps;
    }
    d.mean /= double(n);
    d.over = double(off) / double(n);
    return d;
}

TEST_F(FrontendTest, BakedLightLooksAsLightAtEachPixel) {
    // The lit room without its HUD, a second lamp close over the floor, drawn with the still meshes'
    // light baked and again lit at each pixel: the same picture within a couple of steps. Then the
    // lamps move and the crate is carried off: the bake follows on the next frame.
    DeviceScene scene(world);
    scene.canvas->SetActive(false);
    SceneObject& low = world.CreateObject("LowLamp");
    low.GetTransform().SetPosition({-1.5f, 0.4f, 0.5f});
    auto& light = low.AddComponent<Light>();
    light.color = {0.4f, 0.8f, 1, 1};
    light.range = 4;
    struct View {
        const char* what;
        std::function<void()> change;
    } views[] = {
        {"as built", [] {}},
        {"the low lamp moved and the crate carried off",
         [&] {
             low.GetTransform().SetPosition({1, 0.3f, -1});
             scene.box->GetTransform().SetPosition({-2, 1.5f, 1});
         }},
        {"the warm lamp switched off",
         [&] { world.Find("LampLight")->GetComponent<Light>()->enabled = false; }},
    };
    for (const View& v : views) {
        v.change();
        front.Scene().SetBaking(true);
        Picture baked = Frames(2);
        EXPECT_GT(front.Scene().Stats().baked, 0) << v.what;
        front.Scene().SetBaking(false);
        Picture lit = Frames(2);
        EXPECT_EQ(front.Scene().Stats().baked, 0) << v.what;
        Difference d = Compare(baked, lit, 6);
        EXPECT_LT(d.mean, 1.0) << v.what;
        EXPECT_LT(d.over, 0.002) << v.what;
    }
    // Within one world the bake follows a change without starting over: the crate moved while baked.
    front.Scene().SetBaking(true);
    Frames(2);
    scene.box->GetTransform().SetPosition({0.5f, 0.6f, 0});
    low.GetTransform().SetPosition({-1.5f, 0.4f, 0.5f});
    Picture followed = Frames(1);
    front.Scene().SetBaking(false);
    Picture lit = Frames(2);
    Difference d = Compare(followed, lit, 6);
    EXPECT_LT(d.mean, 1.0);
    EXPECT_LT(d.over, 0.002);
}

TEST_F(FrontendTest, WhatLiesBehindTheWallIsLeftOutAndThePictureStaysTheSame) {
    // Crates in the cube of world space behind the back wall, and one high enough to show over it: with
    // the walls' depth worked out on the CPU the hidden ones are not drawn, and the picture is the one
    // drawn without that, to the last step. Baked and lit at each pixel alike.
    DeviceScene scene(world);
    scene.canvas->SetActive(false);
    for (float x : {1.5f, 3.0f, 4.5f})
        devicetest::Mesh(world, "Hidden", MeshPrimitive::Box, {x, 0.8f, 10}, {1, 1.6f, 1},
                         devicetest::Colour({0.9f, 0.2f, 0.2f, 1}));
    SceneObject& over = devicetest::Mesh(world, "OverTheWall", MeshPrimitive::Box, {-3, 6.2f, 10}, {2, 1, 1},
                                         devicetest::Colour({0.2f, 0.9f, 0.2f, 1}))
                            .Object();
    for (bool baking : {true, false}) {
        front.Scene().SetBaking(baking);
        front.Scene().SetOcclusion(true);
        Picture culled = Frames(2);
        SceneStats on = front.Scene().Stats();
        front.Scene().SetOcclusion(false);
        Picture whole = Frames(2);
        SceneStats off = front.Scene().Stats();
        EXPECT_GT(on.occluded, 0) << "baking " << baking;
        EXPECT_EQ(off.occluded, 0) << "baking " << baking;
        EXPECT_EQ(on.meshes + on.occluded, off.meshes) << "baking " << baking;
        EXPECT_LT(on.triangles, off.triangles) << "baking " << baking;
        EXPECT_EQ(Compare(culled, whole, 0).over, 0) << "baking " << baking;
    }
    // The one over the wall shows: the picture without it is not the same.
    over.SetActive(false);
    front.Scene().SetOcclusion(true);
    Picture without = Frames(2);
    over.SetActive(true);
    EXPECT_GT(Compare(without, Frames(2), 6).over, 0.001);
}

TEST_F(FrontendTest, ALampThatFlickersInPlaceIsBakedOnce) {
    // The warm lamp and its bulb go off, come back dimmer, then as bright as built: after its first
    // change the lamp is baked apart and scaled and the bulb drawn on its own, so no state of them
    // bakes or builds anything again, and each looks as the same lamp lit at each pixel. Moved, the
    // lamp is lit at each pixel again.
    DeviceScene scene(world);
    scene.canvas->SetActive(false);
    Light& lamp = *world.Find("LampLight")->GetComponent<Light>();
    // Its fitting, a box in the floor's cube, so that hiding it would build that cube's batch again.
    SceneObject& bulb = devicetest::Mesh(world, "Fitting", MeshPrimitive::Box, {1.4f, 2.8f, -0.8f},
                                         {0.3f, 0.1f, 0.3f}, devicetest::Colour({0.3f, 0.3f, 0.3f, 1}))
                            .Object();
    const float built = lamp.intensity;
    struct State {
        const char* what;
        bool on;
        float intensity;
    } states[] = {{"off", false, 1}, {"dimmed", true, 0.4f}, {"as built", true, 1}};
    Picture previous;
    for (const State& st : states) {
        lamp.enabled = true;
        lamp.intensity = built;
        front.Scene().SetBaking(true);
        Frames(2);
        // The first change: baked again with the lamp apart; its bulb, hidden with it, leaves its
        // batch and is drawn on its own from then on.
        lamp.enabled = false;
        bulb.SetActive(false);
        Frames(1);
        lamp.enabled = true;
        bulb.SetActive(true);
        Frames(1);
        lamp.enabled = st.on;
        bulb.SetActive(st.on);
        lamp.intensity = built * st.intensity;
        // The frame itself, not the read-back's drawing again.
        ASSERT_TRUE(front.RunFrame(world));
        SceneStats stats = front.Scene().Stats();
        EXPECT_EQ(stats.bakedNow, 0) << st.what;
        EXPECT_EQ(stats.rebuilt, 0) << st.what;
        EXPECT_GT(stats.baked, 0) << st.what;
        EXPECT_EQ(stats.bakedLit, 0) << st.what << ": no light added at each pixel";
        Picture baked = Frames(0);
        front.Scene().SetBaking(false);
        Picture lit = Frames(2);
        Difference d = Compare(baked, lit, 6);
        EXPECT_LT(d.mean, 1.0) << st.what;
        EXPECT_LT(d.over, 0.002) << st.what;
        if (!previous.rgb.empty()) {
            EXPECT_GT(Compare(previous, lit, 6).over, 0.01) << st.what << ": the lamp shows";
        }
        previous = lit;
    }
    // Moved, it leaves its slot: the meshes it reached are baked again without it, and it is lit at
    // each pixel; the picture still matches.
    front.Scene().SetBaking(true);
    bulb.SetActive(true);
    Frames(2);
    lamp.intensity = built * 0.5f;
    Frames(1);
    world.Find("LampLight")->GetTransform().SetPosition({-1, 2.2f, 0.5f});
    Picture moved = Frames(2);
    EXPECT_GT(front.Scene().Stats().bakedLit, 0);
    front.Scene().SetBaking(false);
    Picture lit = Frames(2);
    Difference d = Compare(moved, lit, 6);
    EXPECT_LT(d.mean, 1.0);
    EXPECT_LT(d.over, 0.002);
}

TEST_F(FrontendTest, SpotConeDirectionalLightAndLinearFog) {
    using devicetest::Colour;
    using devicetest::Mesh;
    SceneObject& cam = world.CreateObject("Camera");
    cam.AddComponent<Camera>().fieldOfView = 60;
    cam.GetTransform().SetPosition({0, 5, -5});
    cam.GetTransform().LookAt({0, 0, 0});
    auto& settings = world.CreateObject("Settings").AddComponent<RenderSettings>();
    settings.ambientColor = {0, 0, 0, 1};
    settings.fogMode = FogMode::Off;
    settings.fogColor = {0.2f, 0.6f, 0.2f, 1};
    Mesh(world, "Floor", MeshPrimitive::Plane, {0, 0, 0}, {40, 1, 40}, Colour({0.5f, 0.5f, 0.5f, 1}));
    SceneObject& spotAt = world.CreateObject("Spot");
    spotAt.GetTransform().SetPosition({-2, 3, 0});
    spotAt.GetTransform().LookAt({-2, 0, 0.5f});
    auto& spot = spotAt.AddComponent<Light>();
    spot.type = LightType::Spot;
    spot.spotAngle = 30;
    spot.range = 10;
    spot.intensity = 2;
    SceneObject& sunAt = world.CreateObject("Sun");
    sunAt.GetTransform().SetPosition({0, 3, 0});
    sunAt.GetTransform().LookAt({0, 0, 0.5f});
    auto& sun = sunAt.AddComponent<Light>();
    sun.type = LightType::Directional;
    sun.enabled = false;

    Camera* c = Camera::Main(world);
    vec2 inCone = vec2(c->WorldToScreenPoint({-2, 0, 0.5f})),
         outside = vec2(c->WorldToScreenPoint({2, 0, 0}));
    Picture p = Frames(2);
    EXPECT_GT(p.Brightness(inCone), 3 * 90) << "under the spot";
    EXPECT_LT(p.Brightness(outside), 3 * 8) << "beside its cone, well within its range";

    spot.enabled = false;
    sun.enabled = true;
    p = Frames(2);
    int a = p.Brightness(inCone), b = p.Brightness(outside);
    EXPECT_GT(a, 3 * 90) << "the sun lights the floor";
    EXPECT_NEAR(a, b, 12) << "evenly, wherever it falls";

    // Fog from 6 to 9 away: the near floor as lit, the far floor the fog's own colour.
    settings.fogMode = FogMode::Linear;
    settings.fogStart = 6;
    settings.fogEnd = 9;
    p = Frames(2);
    Rgb far = p.At(vec2(c->WorldToScreenPoint({0, 0, 8})));
    EXPECT_TRUE(Near(far, settings.fogColor, 6)) << far.r << "," << far.g << "," << far.b;
    EXPECT_NEAR(p.Brightness(vec2(c->WorldToScreenPoint({0, 0, -3.5f}))), a, 12) << "inside the fog's start";
}

TEST_F(FrontendTest, ButtonTintsShowPressedAndDisabled) {
    DeviceScene scene(world);
    Button& button = *scene.button->GetComponent<Button>();
    ScreenRect b = *ui.RectOf(*scene.button);
    vec2 spot{b.min.x + 12, b.Center().y};

    Rgb normal = Frames(1).At(spot);
    button.interactable = false;
    Rgb disabled = Frames(1).At(spot);
    EXPECT_LT(disabled.r + disabled.g + disabled.b, normal.r + normal.g + normal.b - 30);

    button.interactable = true;
    input.PressPointer(b.Center()); // held down: the pressed tint
    Rgb pressed = Frames(1).At(spot);
    EXPECT_TRUE(button.IsPressed());
    EXPECT_TRUE(Near(pressed, DeviceScene::kButton * button.pressedTint, 14));
}

TEST_F(FrontendTest, MouseClickReachesTheButton) {
    DeviceScene scene(world);
    scene.button->GetComponent<Button>()->onClick = Bind(*probe, "EventClick");
    Frames(1);
    Click(ui.RectOf(*scene.button)->Center());
    Frames(2);
    EXPECT_EQ(probe->clicks, 1);

    // A click on the panel beside the button reaches nothing.
    Click(ui.RectOf(*scene.panel)->min + vec2(10));
    Frames(2);
    EXPECT_EQ(probe->clicks, 1);
}

TEST_F(FrontendTest, EscapeClosesThePanelBeforeItPauses) {
    DeviceScene scene(world);
    SceneObject& pause = devicetest::Box(world, "Pause", *scene.canvas, {1780, 940}, {100, 100});
    pause.AddComponent<Image>();
    // Stands in for the game's pause button: bound as the key table names it.
    OpBinding pauseCall = Bind(*probe, "ActivePause", true);
    pauseCall.className = "SettingControler";
    pause.AddComponent<Button>().onClick = pauseCall;
    scene.button->GetComponent<Button>()->onClick = Bind(*probe, "ActivePanel", false);
    Frames(1);

    Key(SDLK_ESCAPE);
    Frames(2);
    EXPECT_EQ(probe->closes, 1);
    EXPECT_EQ(probe->pauses, 0);

    scene.panel->SetActive(false);
    Key(SDLK_ESCAPE);
    Frames(2);
    EXPECT_EQ(probe->closes, 1);
    EXPECT_EQ(probe->pauses, 1);
}

TEST_F(FrontendTest, KeysMoveTheJoystickAxesOnlyWhilePushed) {
    DeviceScene scene(world);
    Frames(1);
    input.SetJoystick({0.5f, 0.5f}); // as the on-screen stick would
    Frames(1);
    EXPECT_EQ(input.Joystick(), vec2(0.5f, 0.5f)) << "an idle keyboard must not centre the on-screen stick";
}

TEST_F(FrontendTest, RadialFillCoversItsQuarter) {
    DeviceScene scene(world);
    scene.panel->SetActive(false);
    SceneObject& ring = devicetest::Box(world, "Ring", *scene.canvas, {760, 340}, {400, 400});
    auto& image = ring.AddComponent<Image>();
    image.color = {1, 1, 1, 1};
    image.fillMethod = FillMethod::Radial;
    image.fillOrigin = 2; // top, clockwise: a quarter fills the upper-right quadrant
    image.fillAmount = 0.25f;
    Picture p = Frames(1);
    ScreenRect r = *ui.RectOf(ring);
    vec2 c = r.Center(), q = r.Size() * 0.25f;
    EXPECT_GT(p.Brightness(c + vec2(q.x, -q.y)), 700) << "upper right";
    EXPECT_LT(p.Brightness(c + vec2(-q.x, -q.y)), 700) << "upper left";
    EXPECT_LT(p.Brightness(c + vec2(q.x, q.y)), 700) << "lower right";
    EXPECT_LT(p.Brightness(c + vec2(-q.x, q.y)), 700) << "lower left";
    front.Screenshot(OutDir() + "/radial_fill.png");
}

TEST_F(FrontendTest, InspectorOverlayDraws) {
    DeviceScene scene(world);
    Picture before = Frames(1);
    front.GetInspector().SetVisible(true);
    Picture after = Frames(2);
    front.Screenshot(OutDir() + "/inspector.png");
    // The overlay covers the top-left of the window with its own panel.
    int changed = 0;
    for (int y = 40; y < 300; y += 7)
        for (int x = 20; x < 400; x += 7)
            if (std::abs(before.Brightness({x, y}) - after.Brightness({x, y})) > 30) ++changed;
    EXPECT_GT(changed, 100);
    EXPECT_FALSE(front.Input().MouseCaptured());
}

TEST_F(FrontendTest, EveryShaderVariantCompiles) {
    // Programs are compiled when first drawn with, and the shipped rooms never draw some of them.
    Log::ClearRecent();
    EXPECT_EQ(front.Scene().BuildEveryProgram(), 0);
    EXPECT_EQ(Log::Count(LogLevel::Error, "shader"), 0);
}

TEST_F(FrontendTest, ScreenshotBeforeAnyFrameFails) {
    std::string error;
    EXPECT_FALSE(front.Screenshot(OutDir() + "/none.png", &error));
    EXPECT_NE(error.find("none.png"), std::string::npos);
}

TEST_F(FrontendTest, ScreenshotToAnUnwritablePathNamesIt) {
    DeviceScene scene(world);
    Frames(1);
    std::string error;
    EXPECT_FALSE(front.Screenshot("/nonexistent-folder/shot.png", &error));
    EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos);
}

} // namespace
