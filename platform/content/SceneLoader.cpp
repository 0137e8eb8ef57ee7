/*
 * Takes a scene name through fixed stages: find the file, read and plan it, build its objects,
 * resolve, then swap the scene in. LoadAsync only queues a Pending, which Step moves on a little
 * each frame, while LoadNow runs the same helpers back to back. Fail and Activate are the two ends
 * of a prepared load, and both drop the builder before the scene goes anywhere. A scene that never
 * went live passes through Discard and may wait in the graveyard until the world has removed its
 * objects.
 */
#include "platform/content/SceneLoader.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/content/JsonDoc.h"
#include "platform/content/SceneBuilder.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/PerWorld.h"

namespace eng {

// The working state of one load. A null builder means the file has not been read and planned yet,
// which is how Step recognises the first stage.
struct SceneLoader::Pending {
    std::shared_ptr<SceneLoad> handle;
    std::string file;
    JsonDoc doc;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SceneBuilder> builder; // declared after the scene: it goes first
};

SceneLoader::SceneLoader(World& world, AssetCache& assets) : world_(world), assets_(assets) {
    PerWorld<SceneLoader>::Add(world, this);
    world_.AddSystem(Phase::Late, this);
}

SceneLoader::~SceneLoader() {
    world_.RemoveSystem(this);
    PerWorld<SceneLoader>::Remove(this);
    // Discard may add scenes to the graveyard, so this loop has to finish before the graveyard is
    // emptied below.
    for (auto& p : loads_) {
        p->builder.reset();
        if (p->scene) Discard(std::move(p->scene));
    }
    loads_.clear();
    // Objects marked but not yet removed still point at their scene. Hand them to an inactive
    // holder in the kept scene (no hooks run: they were never live) so the world removes them alone.
    SceneObject* holder = nullptr;
    for (auto& s : graveyard_) {
        if (s->Roots().empty()) continue;
        if (!holder) {
            holder = &world_.CreateObject("(unloaded scene)", nullptr, &world_.KeptScene());
            holder->SetActive(false);
        }
        // Copied, because an object that gets a parent stops being a root and the list would
        // change under the loop.
        auto roots = s->Roots();
        for (SceneObject* o : roots)
            o->SetParent(holder, false);
    }
    if (holder) world_.Destroy(*holder);
    graveyard_.clear();
}

SceneLoader* SceneLoader::Of(const World& world) {
    return PerWorld<SceneLoader>::Of(world);
}

std::string SceneLoader::CurrentName() const {
    Scene* s = world_.CurrentScene();
    return s ? s->Name() : std::string();
}

std::string SceneLoader::SceneFile(const std::string& name, std::string& error) const {
    // Keeps a name to one file directly under scenes/: "Hall" becomes scenes/Hall.json, while
    // "a/b" is refused before Resolve is asked.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
        error = "\"" + name + "\" is not a scene name (a file name under scenes/, without \".json\")";
        return "";
    }
    std::string resolveError;
    std::string file = assets_.Resolve("scenes/" + name + ".json", resolveError);
    if (file.empty()) error = "there is no scene file " + assets_.Root() + "/scenes/" + name + ".json";
    return file;
}

// ------------------------------------------------------------------------------------------ loading

std::shared_ptr<SceneLoad> SceneLoader::LoadAsync(const std::string& name) {
    auto handle = std::make_shared<SceneLoad>(name);
    std::string error;
    std::string file = SceneFile(name, error);
    if (file.empty()) {
        handle->state_ = SceneLoad::State::Failed;
        handle->errors_.push_back({assets_.Root() + "/scenes/" + name + ".json", "", error, 0, 0});
        Log::ErrorF("scene \"", name, "\" not loaded: ", error);
        return handle;
    }
    auto p = std::make_unique<Pending>();
    p->handle = handle;
    p->file = std::move(file);
    // Nothing is read until Step runs. The queue and the caller now share the handle, and Step
    // later uses its count to see whether the caller let go.
    loads_.push_back(std::move(p));
    return handle;
}

// Works on a local Pending that never enters loads_, so neither Step nor PendingCount sees it, and
// allowed_ plays no part.
bool SceneLoader::LoadNow(const std::string& name) {
    std::string error;
    Pending p;
    p.handle = std::make_shared<SceneLoad>(name);
    p.file = SceneFile(name, error);
    if (p.file.empty()) {
        Log::ErrorF("scene \"", name, "\" not loaded: ", error);
        return false;
    }
    if (!Prepare(p)) {
        Fail(p);
        return false;
    }
    p.builder->Build(INT_MAX);
    p.builder->Resolve();
    if (p.builder->Failed()) {
        Fail(p);
        return false;
    }
    Activate(p);
    return true;
}

// On false the builder is still null and the read errors are in the handle, where Fail expects
// them. Errors from a read that succeeded go to the builder instead, so planning and building
// continue and can gather more before the load is judged.
bool SceneLoader::Prepare(Pending& p) {
    std::vector<ContentError> errors;
    if (!JsonDoc::Read(p.file, p.doc, errors)) {
        p.handle->errors_ = std::move(errors);
        return false;
    }
    p.scene = world_.NewScene(p.handle->SceneName());
    p.builder = std::make_unique<SceneBuilder>(&world_, assets_, SceneBuilder::Mode::Scene);
    for (auto& e : errors)
        p.builder->AddError(e);
    p.builder->PlanScene(p.doc, p.file, *p.scene);
    return true;
}

void SceneLoader::Fail(Pending& p) {
    SceneLoad& h = *p.handle;
    // Copied out before the builder is reset below. Without a builder, the handle keeps the read
    // errors Prepare gave it.
    if (p.builder) h.errors_ = p.builder->Errors();
    for (auto& e : h.errors_)
        Log::Error(e.Text());
    Log::ErrorF("scene \"", h.SceneName(), "\" not loaded: ", h.errors_.size(), " error(s) in ", p.file);
    h.state_ = SceneLoad::State::Failed;
    failures_.push_back({h.SceneName(), h.errors_});
    p.builder.reset();
    if (p.scene) Discard(std::move(p.scene));
}

void SceneLoader::Activate(Pending& p) {
    p.builder.reset();
    // Set before the swap, so hooks that run during it already find the handle done.
    p.handle->state_ = SceneLoad::State::Activated;
    p.handle->progress_ = 1;
    // The old scene goes first (its objects, sequences, tweens and pending calls with it); the new
    // scene's objects are created and activated now and first activated at the start of next frame.
    world_.ActivateScene(std::move(p.scene));
}

// Destroy only marks objects, and they still point at their scene until the world removes them. A
// scene with roots left is therefore kept in the graveyard, and one without is freed on return.
void SceneLoader::Discard(std::unique_ptr<Scene> scene) {
    auto roots = scene->Roots();
    for (SceneObject* o : roots)
        world_.Destroy(*o);
    if (!scene->Roots().empty()) graveyard_.push_back(std::move(scene));
}

void SceneLoader::Step(World&) {
    // One budget for all loads, spent in queue order: with 256 and two loads of 200 objects, the
    // first takes 200 and the second gets 56 this frame.
    int budget = objectsPerFrame_;
    // Indexed because activating a scene can run hooks that call LoadAsync and grow loads_. The
    // Pending behind p stays where it is, and a load added that way is planned in this same pass.
    for (size_t i = 0; i < loads_.size(); ++i) {
        Pending& p = *loads_[i];
        SceneLoad& h = *p.handle;
        if (h.state_ != SceneLoad::State::Loading && h.state_ != SceneLoad::State::Ready) continue;
        if (!p.builder) {
            // Reading and planning is this load's work for the frame it was asked in.
            if (!Prepare(p)) Fail(p);
            continue;
        }
        if (h.state_ == SceneLoad::State::Loading) {
            int before = p.builder->Built();
            bool built = p.builder->Build(budget);
            budget -= p.builder->Built() - before;
            // The + 1 avoids dividing by zero for an empty scene and keeps the value below 1 until
            // the load is ready: 99 of 99 built gives 0.99.
            h.progress_ = static_cast<float>(p.builder->Built()) / static_cast<float>(p.builder->Total() + 1);
            if (!built) continue;
            p.builder->Resolve();
            if (p.builder->Failed()) {
                Fail(p);
                continue;
            }
            h.state_ = SceneLoad::State::Ready;
            h.progress_ = 1;
        }
        // A load allowed early swaps in during the Step that finishes it; a held one comes back
        // here each frame.
        if (h.allowed_) Activate(p);
    }
    // A held load nobody holds any more can never be released.
    loads_.erase(std::remove_if(loads_.begin(), loads_.end(),
                                [this](std::unique_ptr<Pending>& p) {
                                    SceneLoad& h = *p->handle;
                                    if (h.state_ == SceneLoad::State::Activated ||
                                        h.state_ == SceneLoad::State::Failed)
                                        return true;
                                    // A count of 1 means only the queue holds the handle, so a
                                    // load not yet allowed is dropped, even half built. An allowed
                                    // one is kept, which lets a caller allow a load and forget it.
                                    if (p->handle.use_count() > 1 || h.allowed_) return false;
                                    p->builder.reset();
                                    if (p->scene) Discard(std::move(p->scene));
                                    return true;
                                }),
                 loads_.end());
    // Runs after the loads are swept, since that can add scenes. Those discarded in this Step
    // still had roots and wait for a later one.
    graveyard_.erase(std::remove_if(graveyard_.begin(), graveyard_.end(),
                                    [](const std::unique_ptr<Scene>& s) { return s->Roots().empty(); }),
                     graveyard_.end());
}

} // namespace eng
