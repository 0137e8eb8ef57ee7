/*
 * Fills a World with a fixed scene as soon as a DeviceScene is constructed, and keeps pointers to
 * the parts that tests change or measure. Colour makes a material, Mesh puts it on a placed shape,
 * and Box places a UI object under a parent; tests also call these to add objects of their own.
 * The World owns everything created, so the pointers are good only while it and those objects
 * live, and destroying a DeviceScene removes nothing.
 */
#pragma once
// A small lit room built in code for the device tests: a floor, a box under a warm lamp, a camera,
// dark fog, and a HUD with a translucent panel, a caption and a button.
#include <memory>

#include "platform/content/Light.h"
#include "platform/content/Material.h"
#include "platform/content/MeshRenderer.h"
#include "platform/content/RenderSettings.h"
#include "platform/content/SpriteRenderer.h"
#include "platform/media/Button.h"
#include "platform/media/Canvas.h"
#include "platform/media/Image.h"
#include "platform/media/InputState.h"
#include "platform/media/Text.h"
#include "platform/media/Text3D.h"
#include "platform/media/UiSystem.h"
#include "platform/physics/Camera.h"
#include "platform/runtime/World.h"

namespace devicetest {

using namespace eng;

// Each call makes a new material, so changing one mesh's colour later leaves the others alone.
// Without the last two arguments nothing glows.
inline MaterialPtr Colour(const vec4& c, const vec4& emissive = vec4(0), float glow = 0) {
    auto m = std::make_shared<Material>();
    m->color = c;
    m->emissive = emissive;
    m->emissiveStrength = glow;
    return m;
}

// Returns the renderer rather than the object, which callers reach through Object(). Names may
// repeat, but looking one up by name is then ambiguous.
inline MeshRenderer& Mesh(World& world, const char* name, MeshPrimitive p, const vec3& at, const vec3& scale,
                          MaterialPtr material) {
    SceneObject& o = world.CreateObject(name);
    o.GetTransform().SetPosition(at);
    o.GetTransform().SetLocalScale(scale);
    auto& r = o.AddComponent<MeshRenderer>();
    r.mesh = p;
    r.material = std::move(material);
    return r;
}

// UI object pinned by its lower-left corner, in canvas units (1920 x 1080 reference).
inline SceneObject& Box(World& world, const char* name, SceneObject& parent, const vec2& corner,
                        const vec2& size) {
    SceneObject& o = world.CreateObject(name, &parent);
    auto& r = o.AddComponent<UiRect>();
    // With the pivot at zero, the position means the lower-left corner; a centred pivot would
    // shift an 800 x 300 panel by 400 and 150. Corners count from the parent's corner: the button
    // at {250, 40} in a panel at {560, 80} starts at {810, 120} on the canvas.
    r.Pin({0, 0}, corner, size);
    r.pivot = {0, 0};
    return o;
}

struct DeviceScene {
    // Public so that tests can compare drawn pixels with it.
    static constexpr vec4 kButton{1.0f, 0.78f, 0.30f, 1}; // warm yellow
    static constexpr vec4 kPanel{0.04f, 0.04f, 0.06f, 0.8f};

    SceneObject* camera = nullptr;
    MeshRenderer* box = nullptr;
    SceneObject* canvas = nullptr;
    SceneObject* panel = nullptr;
    SceneObject* button = nullptr;
    Text* caption = nullptr;
    Text3D* label = nullptr;
    SpriteRenderer* sign = nullptr;

    explicit DeviceScene(World& world) {
        SceneObject& cam = world.CreateObject("Camera");
        cam.AddComponent<Camera>().fieldOfView = 60;
        // The view runs along +z and slightly down: 1.1 lower over 4.5 forward, about 14 degrees.
        cam.GetTransform().SetPosition({0, 1.7f, -4.5f});
        cam.GetTransform().LookAt({0, 0.6f, 0});
        camera = &cam;

        auto& settings = world.CreateObject("Settings").AddComponent<RenderSettings>();
        settings.ambientColor = {0.05f, 0.05f, 0.07f, 1};
        settings.fogMode = FogMode::Exponential;
        settings.fogDensity = 0.06f;
        settings.fogColor = {0.02f, 0.02f, 0.03f, 1};

        Mesh(world, "Floor", MeshPrimitive::Plane, {0, 0, 0}, {14, 1, 14}, Colour({0.42f, 0.42f, 0.44f, 1}));
        // Centred at height 2 and 4 high, the wall stands on the floor. Its near face is at z = 4
        // - 0.1 = 3.9, which the exit sign at 3.85 has to stay in front of.
        Mesh(world, "BackWall", MeshPrimitive::Box, {0, 2, 4}, {14, 4, 0.2f},
             Colour({0.38f, 0.38f, 0.40f, 1}));
        box = &Mesh(world, "Crate", MeshPrimitive::Box, {0, 0.6f, 0}, {1.2f, 1.2f, 1.2f},
                    Colour({0.55f, 0.5f, 0.45f, 1}));
        // This sphere only looks lit; the light falling on the room comes from the separate
        // LampLight just below it.
        Mesh(world, "Lamp", MeshPrimitive::Sphere, {1.4f, 2.6f, -0.8f}, {0.15f, 0.15f, 0.15f},
             Colour({1, 1, 1, 1}, {1, 0.85f, 0.55f, 1}, 1.5f));
        SceneObject& lamp = world.CreateObject("LampLight");
        lamp.GetTransform().SetPosition({1.4f, 2.5f, -0.8f});
        auto& light = lamp.AddComponent<Light>();
        light.color = {1, 0.85f, 0.6f, 1};
        light.intensity = 2.5f;
        light.range = 9;

        // A red countdown over the crate, read along the camera's view, and a green exit sign on the wall.
        SceneObject& countdown = world.CreateObject("Countdown");
        countdown.GetTransform().SetPosition({0, 1.65f, -0.2f});
        // Text reads the right way round when its object faces away from the viewer, so the target
        // lies beyond it, at z = 5; looking at the camera would mirror it.
        countdown.GetTransform().LookAt({0, 1.65f, 5});
        label = &countdown.AddComponent<Text3D>();
        label->text = "1:00";
        label->fontSize = 0.5f;
        label->color = {1, 0.15f, 0.1f, 1};
        SceneObject& exit = world.CreateObject("ExitSign");
        exit.GetTransform().SetPosition({-3, 2.6f, 3.85f});
        exit.GetTransform().LookAt({-3, 2.6f, 10});
        sign = &exit.AddComponent<SpriteRenderer>();
        sign->size = {1.2f, 0.5f};
        sign->color = {0.2f, 0.9f, 0.35f, 1};

        SceneObject& c = world.CreateObject("HUD");
        c.AddComponent<Canvas>();
        canvas = &c;
        // Centred across the canvas: (1920 - 800) / 2 = 560.
        panel = &Box(world, "Panel", c, {560, 80}, {800, 300});
        panel->AddComponent<Image>().color = kPanel;
        SceneObject& title = Box(world, "Caption", *panel, {40, 170}, {720, 100});
        caption = &title.AddComponent<Text>();
        caption->text = "Tiếp tục — Continue";
        caption->fontSize = 56;
        caption->alignment = TextAlign::MiddleCenter;
        button = &Box(world, "Button", *panel, {250, 40}, {300, 110});
        button->AddComponent<Image>().color = kButton;
        button->AddComponent<Button>();
        // As large as the button, so centring the text in it centres it on the button. This local
        // hides the member of the same name, which was set above and must keep pointing at the
        // countdown.
        SceneObject& label = Box(world, "Label", *button, {0, 0}, {300, 110});
        auto& t = label.AddComponent<Text>();
        t.text = "OK";
        t.fontSize = 48;
        t.color = {0.08f, 0.06f, 0.04f, 1};
        t.alignment = TextAlign::MiddleCenter;
    }
};

} // namespace devicetest
