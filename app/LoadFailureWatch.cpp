/*
 * Once a frame, in the Late phase, compares the loader's list of failures with the number already
 * handled. A new failure becomes one sentence, which is logged and kept; a headless run then
 * prints it to standard error and asks the app to quit, while a windowed run shows it on a panel
 * across the screen. The panel is built from ordinary scene objects and held only by reference, so
 * it may vanish before a later failure replaces it. The world and the loader are held by reference
 * too and must outlive the watch.
 */
#include "app/LoadFailureWatch.h"

#include <cstdio>
#include <functional>

#include "platform/content/SceneLoader.h"
#include "platform/media/Button.h"
#include "platform/media/Canvas.h"
#include "platform/media/Image.h"
#include "platform/media/Text.h"
#include "platform/media/UiRect.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Log.h"

using namespace eng;

namespace {
SceneObject& Child(World& w, const std::string& name, SceneObject& parent, vec2 anchorMin, vec2 anchorMax,
                   vec2 size = vec2(0)) {
    SceneObject& o = w.CreateObject(name, &parent);
    auto& r = o.AddComponent<UiRect>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.sizeDelta = size;
    return o;
}

Text& Label(SceneObject& o, const std::string& text, float size) {
    auto& t = o.AddComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.alignment = TextAlign::MiddleCenter;
    return t;
}
} // namespace

LoadFailureWatch::LoadFailureWatch(World& world, SceneLoader& loader, bool headless)
    : world_(world), loader_(loader), headless_(headless) {
    // Pairs with the removal in the destructor, without which the world would go on stepping a
    // watch that no longer exists.
    world_.AddSystem(Phase::Late, this);
}

LoadFailureWatch::~LoadFailureWatch() {
    world_.RemoveSystem(this);
}

void LoadFailureWatch::Step(World&) {
    const auto& failures = loader_.Failures();
    if (failures.size() == seen_) return;
    // `seen_` doubles as the index of the first failure not yet handled. With one seen and three
    // listed, entry 1 is reported and `seen_` becomes 3, so one step raises one message at most.
    const auto& f = failures[seen_];
    seen_ = failures.size();
    std::string what =
        f.errors.empty() ? std::string("its file is missing or unreadable") : f.errors.front().Text();
    if (f.errors.size() > 1) what += " (and " + std::to_string(f.errors.size() - 1) + " more in the log)";
    std::string message = "the scene \"" + f.scene + "\" cannot be loaded: " + what;
    Log::ErrorF(message);
    if (message_.empty()) message_ = message;
    if (headless_) {
        std::fprintf(stderr, "facility: %s\n", message.c_str());
        App::RequestQuit();
        return;
    }
    // With no scene running but the boot screen, there is nothing to go back to.
    std::string current = SceneLoader::Of(world_) ? SceneLoader::Of(world_)->CurrentName() : "";
    message_ = message;
    ShowPanel(!current.empty() && current != "Boot");
}

void LoadFailureWatch::ShowPanel(bool canGoOn) {
    // Null when the player has already closed the earlier panel with the Back button.
    if (SceneObject* old = panel_.Get()) world_.Destroy(*old);
    SceneObject& root = world_.CreateObject("LoadFailure");
    // Otherwise a scene load that follows would take the panel away with the old scene's objects.
    world_.KeepAcrossLoads(root);
    panel_ = &root;
    auto& canvas = root.AddComponent<Canvas>();
    // Above every panel, ads and the consent form too: nothing else can be done once a scene is broken.
    canvas.sortOrder = 4000;
    SceneObject& back = Child(world_, "Panel", root, vec2(0), vec2(1));
    back.AddComponent<Image>().color = vec4(0.05f, 0.05f, 0.07f, 0.96f);
    Label(Child(world_, "Title", back, vec2(0.1f, 0.62f), vec2(0.9f, 0.8f)),
          "This part of the game cannot be loaded", 52)
        .color = vec4(1, 0.75f, 0.3f, 1);
    Label(Child(world_, "Message", back, vec2(0.08f, 0.32f), vec2(0.92f, 0.62f)), message_, 30);
    auto button = [&](const std::string& name, const std::string& text, float x, std::function<void()> fn) {
        SceneObject& b = Child(world_, name, back, vec2(x, 0.14f), vec2(x, 0.14f), vec2(360, 110));
        b.AddComponent<Image>().color = vec4(0.16f, 0.2f, 0.28f, 1);
        auto& click = b.AddComponent<Button>();
        click.clicked.Add(&click, std::move(fn));
        Label(Child(world_, "Label", b, vec2(0), vec2(1)), text, 40);
    };
    // Alone, Quit stands in the middle (0.5); with a way back it moves left to 0.35 and leaves
    // 0.65 to the second button.
    button("Quit", "Quit", canGoOn ? 0.35f : 0.5f, [] { App::RequestQuit(); });
    if (canGoOn) {
        // The click may come many frames later, so the handler holds a reference it can test
        // rather than a bare pointer to the panel.
        Ref<SceneObject> self = &root;
        button("Back", "Back to the game", 0.65f, [this, self] {
            if (SceneObject* p = self.Get()) world_.Destroy(*p);
        });
    }
}
