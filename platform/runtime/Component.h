#pragma once
// The base of every component. Hooks are empty; the engine calls them in this fixed order:
//   OnCreate        once, when the object is first active in the hierarchy of a live scene
//   OnActivate      right after OnCreate, then on every later activation (active-in-hierarchy false -> true)
//   OnFirstActivate once, before the first OnFrame; for a freshly loaded scene, after every OnCreate and
//                   OnActivate of the scene; for an object activated during play, before its next frame
//   OnFrame         each frame while active (in creation order), after input, before sequences resume
//   OnDeactivate    on every deactivation, and before an active object is destroyed; ends its sequences
//   OnTriggerEnter/Exit, OnCollisionEnter  after the physics step, while active
//   OnDrag          from a drag area while active
//   OnAppPause      when the app is paused or resumed
//   OnDestroy       once, when the object is destroyed (end of frame, or scene unload)
// docs/engine.md has the whole frame.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/Assert.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Sequence.h"

namespace eng {

class SceneObject;
class Transform;
class World;
class Collider;

// A pointer drag over a drag area: delta in screen pixels since the previous event.
struct DragEvent {
    vec2 delta{0};
    vec2 position{0};
};

// Names one pending delayed call; cancelling a stale or empty one does nothing.
struct DelayedCallHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class Component : public Referenceable {
  public:
    Component() = default;
    ~Component() override;

    SceneObject& Object() const {
        FACILITY_ASSERT(object_, "component ", TypeName(), " used before it was added to an object");
        return *object_;
    }
    Transform& GetTransform() const;
    World& GetWorld() const;
    // Active in hierarchy and created: the state in which frame, trigger and drag hooks run.
    bool IsActive() const;
    bool IsCreated() const { return created_; }
    bool IsStarted() const { return started_; }
    // The class name from its content declaration ("ControlPlayer"); "Component" when undeclared.
    virtual const char* TypeName() const { return "Component"; }

    virtual void OnCreate() {}
    virtual void OnActivate() {}
    virtual void OnFirstActivate() {}
    // Reached only by a class without a frame hook of its own, which the frame list then drops.
    virtual void OnFrame() { frameless_ = true; }
    virtual void OnDeactivate() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(Collider& other) {}
    virtual void OnDrag(const DragEvent& drag) {}
    virtual void OnAppPause(bool paused) {}
    virtual void OnDestroy() {}

    // Starts a sequence owned by this component: its first step runs now, inside this call, up to its
    // first wait. On an inactive object nothing runs and an error is logged.
    SequenceHandle StartSequence(Sequence sequence);
    // Ends one sequence of this component; a stale or empty handle does nothing. From inside the
    // sequence itself, the current step finishes and nothing resumes.
    void StopSequence(SequenceHandle handle);
    // Ends every sequence of this component (from inside one of them too).
    void StopAllSequences();
    bool IsRunning(SequenceHandle handle) const;
    int SequenceCount() const { return static_cast<int>(sequences_.size()); }

    // Calls `fn` after `seconds` of game time, unless cancelled or this component is destroyed first.
    DelayedCallHandle ScheduleCall(float seconds, std::function<void()> fn);
    void CancelCall(DelayedCallHandle handle);

  private:
    friend class SceneObject;
    friend class World;
    SceneObject* object_ = nullptr;
    bool created_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    // Per-frame list bookkeeping (see World).
    bool listed_ = false;
    bool inList_ = false;
    bool pendingInsert_ = false;
    bool frameless_ = false; // its class has no OnFrame: once seen, it is not listed again
    uint64_t creationOrder_ = 0;
    std::vector<SequenceEntry*> sequences_;
};

} // namespace eng
