#pragma once
// The world: every loaded scene, the frame loop, the clock, the sequence scheduler, delayed calls and
// tweens. One thread. The frame order is fixed (docs/engine.md):
//   input, first activations due, per-frame hooks, sequences, delayed calls, tweens, physics, navigation,
//   animation, render, destruction of objects marked this frame, late work (a released scene load).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Clock.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneObject.h"
#include "platform/runtime/Tween.h"

namespace eng {

enum class Phase { Input, Physics, Navigation, Animation, Render, Late, Count };

// Engine work that runs once a frame at its phase (physics world, animators, renderer, loader).
class System {
  public:
    virtual ~System() = default;
    virtual void Step(World& world) = 0;
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world the game runs in: the most recently constructed one still alive.
    static World* Current();

    Clock& Time() { return clock_; }
    const Clock& Time() const { return clock_; }
    // Scale applied to game time from the next frame on (0 pauses; per-frame hooks still run).
    void SetTimeScale(float scale);
    float TimeScale() const { return clock_.timeScale; }

    // Runs one frame. In fixed-step mode `realDt` is ignored; otherwise it is capped at maxStep.
    void Tick(float realDt = 0);
    // Runs frames until `seconds` of unscaled time have passed.
    void RunFor(float seconds);

    // Scenes.
    Scene& KeptScene() { return *kept_; }
    Scene* CurrentScene() { return current_.get(); }
    // A new scene that is not live yet: its objects get no hooks until it is activated.
    std::unique_ptr<Scene> NewScene(std::string name);
    // Makes `scene` the current scene: the old current scene is unloaded (its objects destroyed now,
    // with their hooks), then every object of the new scene is created and activated, parents before
    // children, and first activations are queued for the start of the next frame.
    void ActivateScene(std::unique_ptr<Scene> scene);
    // Destroys every object of the current scene now; the kept scene stays.
    void UnloadCurrentScene();
    // Destroys every object of both scenes now, with their hooks (before the systems they use go).
    void DestroyAll();

    // Creates an object. With a parent it joins the parent's scene; otherwise `scene`, or the current
    // scene (the kept scene when there is none).
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr, Scene* scene = nullptr);
    // Marks an object and its descendants for destruction at the end of this frame.
    void Destroy(SceneObject& object);
    // Moves a root object into the kept scene so it survives later scene loads.
    void KeepAcrossLoads(SceneObject& object);

    // Finding. Active objects only unless includeInactive; kept scene first, then the current scene.
    SceneObject* Find(std::string_view name, bool includeInactive = false);
    // By path from a root ("HUD/PanelGamePlay"), active or not.
    SceneObject* FindByPath(std::string_view path);
    SceneObject* FindWithTag(std::string_view tag);
    template <class T> T* FindObjectOfType(bool includeInactive = false) {
        T* found = nullptr;
        ForEachObject([&](SceneObject& o) {
            if (found || (!includeInactive && !o.ActiveInHierarchy())) return;
            found = o.GetComponent<T>();
        });
        return found;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        ForEachObject([&](SceneObject& o) {
            if (!includeInactive && !o.ActiveInHierarchy()) return;
            for (auto* c : o.GetComponents<T>())
                out.push_back(c);
        });
        return out;
    }
    // Visits every object of the kept and current scenes, depth first in scene order.
    void ForEachObject(const std::function<void(SceneObject&)>& fn);
    // Where `object` comes in that walk, as a key that sorts in walk order (for the few objects of a
    // list that must come in scene order).
    std::vector<int> WalkPlace(const SceneObject& object) const;
    void ForEachObject(Scene& scene, const std::function<void(SceneObject&)>& fn);

    Tweens& GetTweens() { return tweens_; }

    // Engine systems run at their phase each frame, in the order added.
    void AddSystem(Phase phase, System* system);
    void RemoveSystem(System* system);
    // Sends the app pause/resume notification to every active component.
    void NotifyAppPause(bool paused);

    int ObjectCount() const { return static_cast<int>(objects_.size()); }
    int FrameComponentCount() const { return static_cast<int>(frameList_.size()); }

    // Sequence scheduling, used by Component and the awaiters.
    SequenceHandle StartSequence(Component& owner, Sequence sequence);
    void StopSequence(Component& owner, SequenceHandle handle);
    void StopAllSequences(Component& owner);
    DelayedCallHandle ScheduleCall(Component& owner, float seconds, std::function<void()> fn);
    void CancelCall(DelayedCallHandle handle);
    int WaitingSequenceCount() const { return static_cast<int>(sequences_.size()); }

  private:
    friend class SceneObject;
    struct DelayedCall {
        uint64_t id;
        Ref<Component> owner;
        double due;
        uint64_t readyFrame;
        std::function<void()> fn;
    };

    void RunPhase(Phase p);
    void RunPendingStarts();
    void MergePendingFrameList();
    void CompactFrameList();
    void ResumeSequences();
    void RunDelayedCalls();
    void DestroyMarked();
    void DestroyNow(SceneObject& object);
    // Active-in-hierarchy recomputation with hooks, from `object` down.
    void RefreshActive(SceneObject& object);
    void Activated(SceneObject& object);
    void Deactivated(SceneObject& object);
    void CreateAndActivate(Component& c);
    void DeactivateComponent(Component& c);
    void DestroyComponent(Component& c);
    // Drops destroyed components from the frame lists in one pass, then frees what was destroyed.
    void PurgeDestroyed();
    // A component removed from its object waits here until the purge.
    void Bury(std::unique_ptr<Component> c) { deadComponents_.push_back(std::move(c)); }
    void Resume(SequenceEntry* e);
    void FinishSequence(SequenceEntry* e);
    void AddRoot(Scene& scene, SceneObject& o);
    void RemoveRoot(Scene& scene, SceneObject& o);
    void SetSceneRecursive(SceneObject& o, Scene* scene);

    Clock clock_;
    std::unique_ptr<Scene> kept_;
    std::unique_ptr<Scene> current_;
    std::vector<std::unique_ptr<SceneObject>> objects_; // owner of every object
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<std::unique_ptr<SceneObject>> deadObjects_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    bool purgeFrameLists_ = false;
    Scene* unloading_ = nullptr;
    std::vector<Component*> frameList_; // creation order
    std::vector<Component*> pendingFrame_;
    bool unlisted_ = false; // a component left the frame lists since the last compaction
    std::vector<Ref<Component>> pendingStarts_;
    uint64_t nextCreationOrder_ = 1;
    std::vector<SequenceEntry*> sequences_;
    uint64_t nextSequenceId_ = 1;
    std::vector<DelayedCall> delayed_;
    uint64_t nextCallId_ = 1;
    Tweens tweens_;
    std::vector<System*> systems_[static_cast<int>(Phase::Count)];
    World* previous_ = nullptr;
};

} // namespace eng
