/*
 * Runs one game world: its scenes, its objects and the schedule of a frame. Tick advances the
 * clock, runs first activations, calls frame hooks in creation order, resumes sequences, runs
 * delayed calls and tweens, steps the systems by phase and then destroys marked objects. Hooks may
 * create, switch off or destroy things on the way, so much of the code walks lists by index or
 * from a copy and queues new work. Destroyed objects stay in deadObjects_ until PurgeDestroyed,
 * and finished sequence entries stay until ResumeSequences sweeps them, so raw pointers remain
 * readable in between.
 */
#include "platform/runtime/World.h"

#include <algorithm>

#include "platform/runtime/Log.h"

namespace eng {
namespace {
World* gCurrent = nullptr;
constexpr double kTimeEpsilon = 1e-6;
} // namespace

World::World() : kept_(std::make_unique<Scene>("Kept")) {
    // The kept scene is live from the start, so objects made before a scene is activated land here
    // and count as active at once.
    kept_->live_ = true;
    // Worlds can nest: the newest becomes current, and the destructor hands that role and the log
    // clock back to the one before it.
    previous_ = gCurrent;
    gCurrent = this;
    Log::SetClock([this] { return clock_.time; });
}

World::~World() {
    // Tear down as a scene unload would, so every hook that must run does.
    DestroyAll();
    for (auto* e : sequences_) {
        // FinishSequence clears the coroutine when it destroys it, so only unfinished ones still
        // have a frame to free here.
        if (e->coroutine) e->coroutine.destroy();
        delete e;
    }
    sequences_.clear();
    if (gCurrent == this) {
        gCurrent = previous_;
        if (gCurrent) {
            World* w = gCurrent;
            Log::SetClock([w] { return w->clock_.time; });
        } else {
            Log::SetClock(nullptr);
        }
    }
}

World* World::Current() {
    return gCurrent;
}

void World::SetTimeScale(float scale) {
    clock_.timeScale = scale < 0 ? 0 : scale;
}

// ---------------------------------------------------------------------------------------------- frame

void World::Tick(float realDt) {
    // A real frame time is cut to 0..maxStep: with maxStep 0.1, a stall of 0.5 s advances the
    // world by only 0.1 s.
    float dt = clock_.fixedStep ? clock_.step : std::clamp(realDt, 0.0f, clock_.maxStep);
    clock_.frame++;
    clock_.unscaledDeltaTime = dt;
    // A time scale of 0 stops game time, and with it delayed calls and tweens, while unscaled time
    // and the frame count go on.
    clock_.deltaTime = dt * clock_.timeScale;
    clock_.unscaledTime += dt;
    clock_.time += clock_.deltaTime;

    RunPhase(Phase::Input);
    // First activations come before the merge, so components they activate still join this frame's
    // list and get their first frame hook now.
    RunPendingStarts();
    MergePendingFrameList();
    // Components activated during this loop wait in pendingFrame_ until next frame.
    for (size_t i = 0, n = frameList_.size(); i < n; ++i) {
        Component* c = frameList_[i];
        if (c->listed_ && c->started_) {
            c->OnFrame();
            // Most components have no frame hook; the list drops those at the end of the frame.
            if (c->frameless_) unlisted_ = true;
        }
    }
    ResumeSequences();
    RunDelayedCalls();
    tweens_.Step(clock_.deltaTime);
    RunPhase(Phase::Physics);
    RunPhase(Phase::Navigation);
    RunPhase(Phase::Animation);
    RunPhase(Phase::Render);
    CompactFrameList();
    DestroyMarked();
    RunPhase(Phase::Late);
}

// Ticks until the unscaled clock has moved by the given seconds. Without a fixed step each tick is
// still cut to maxStep, so 0.25 s with maxStep 0.1 takes three ticks and ends 0.05 s over. Zero or
// negative seconds run no tick. The step in use must be above zero for the loop to end.
void World::RunFor(float seconds) {
    // Three steps of 0.1 can sum to a hair under 0.3; the margin keeps that from costing a fourth
    // tick.
    double end = clock_.unscaledTime + seconds - kTimeEpsilon;
    while (clock_.unscaledTime < end)
        Tick(clock_.fixedStep ? clock_.step : seconds);
}

void World::RunPhase(Phase p) {
    auto& list = systems_[static_cast<int>(p)];
    // The size is read again on each pass, so a system added to this phase by another one's Step
    // still runs in the same frame.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->Step(*this);
}

void World::AddSystem(Phase phase, System* system) {
    systems_[static_cast<int>(phase)].push_back(system);
}

void World::RemoveSystem(System* system) {
    for (auto& list : systems_)
        list.erase(std::remove(list.begin(), list.end(), system), list.end());
}

void World::RunPendingStarts() {
    // A first activation may activate more objects; their first activations run in this same pass.
    while (!pendingStarts_.empty()) {
        auto batch = std::move(pendingStarts_);
        // A moved-from vector has no promised content, so it is cleared before hooks push into it
        // again.
        pendingStarts_.clear();
        for (auto& r : batch) {
            Component* c = r.Get();
            // Things may have changed since queueing: the component can be gone, already started
            // through a second entry, or switched off. One that is skipped for being off is queued
            // again by its next activation.
            if (!c || c->started_ || c->destroyed_ || !c->object_->ActiveInHierarchy()) continue;
            // Set before the hook, so a second entry for the same component cannot run it twice.
            c->started_ = true;
            c->OnFirstActivate();
        }
    }
}

// Moves newly activated components into frameList_, keeping it sorted by creation order. Only the
// new ones are sorted; they are appended when they all come later, and merged otherwise: 1, 4, 6
// with 3, 5 becomes 1, 3, 4, 5, 6.
void World::MergePendingFrameList() {
    if (pendingFrame_.empty()) return;
    std::vector<Component*> add;
    add.reserve(pendingFrame_.size());
    for (auto* c : pendingFrame_) {
        // Cleared even for a component that is not added, or its next activation would find the
        // flag set and never queue it.
        c->pendingInsert_ = false;
        if (c->listed_ && !c->inList_) {
            c->inList_ = true;
            add.push_back(c);
        }
    }
    pendingFrame_.clear();
    auto byOrder = [](Component* a, Component* b) { return a->creationOrder_ < b->creationOrder_; };
    std::sort(add.begin(), add.end(), byOrder);
    if (frameList_.empty() || add.empty() || byOrder(frameList_.back(), add.front())) {
        frameList_.insert(frameList_.end(), add.begin(), add.end());
    } else {
        // Kept as an index, because the insert may reallocate and invalidate iterators.
        size_t mid = frameList_.size();
        frameList_.insert(frameList_.end(), add.begin(), add.end());
        std::inplace_merge(frameList_.begin(), frameList_.begin() + mid, frameList_.end(), byOrder);
    }
}

void World::CompactFrameList() {
    // Most frames switch nothing off: skip the walk over every listed component.
    if (!unlisted_) return;
    unlisted_ = false;
    auto it = std::remove_if(frameList_.begin(), frameList_.end(), [](Component* c) {
        // The flag is read only now, so a component switched off and on again within the frame
        // keeps its place.
        if (c->listed_ && !c->frameless_) return false;
        c->inList_ = false;
        return true;
    });
    frameList_.erase(it, frameList_.end());
    // Components that were switched off before they were ever merged are waiting here instead, and
    // leave the same way.
    pendingFrame_.erase(std::remove_if(pendingFrame_.begin(), pendingFrame_.end(),
                                       [](Component* c) {
                                           if (c->listed_) return false;
                                           c->pendingInsert_ = false;
                                           return true;
                                       }),
                        pendingFrame_.end());
}

// ------------------------------------------------------------------------------------------- lifecycle

void World::CreateAndActivate(Component& c) {
    SceneObject& o = *c.object_;
    if (!c.created_) {
        c.created_ = true;
        c.creationOrder_ = nextCreationOrder_++;
        c.OnCreate();
        // The creation hook may have switched its own object off.
        if (!o.activeInHierarchy_ || c.destroyed_) return;
    }
    c.OnActivate();
    // OnActivate may also have switched the object off, and listing the component now would give
    // frame hooks to an inactive one.
    if (!o.activeInHierarchy_ || c.destroyed_) return;
    c.listed_ = true;
    // A component switched off and on within a frame can still be in one of the lists; adding it
    // again would give it two frame hooks.
    if (!c.inList_ && !c.pendingInsert_) {
        c.pendingInsert_ = true;
        pendingFrame_.push_back(&c);
    }
    if (!c.started_) pendingStarts_.emplace_back(&c);
}

// Only clears the listed flag and leaves the list entry for CompactFrameList, since this can run
// while Tick is walking the list. Sequences stop before the hook runs. A component that was never
// created gets no hook.
void World::DeactivateComponent(Component& c) {
    if (!c.created_) return;
    c.listed_ = false;
    unlisted_ = true;
    StopAllSequences(c);
    c.OnDeactivate();
}

void World::Activated(SceneObject& o) {
    // Components may be added by hooks; walk by index.
    for (size_t i = 0; i < o.components_.size() && o.activeInHierarchy_; ++i)
        CreateAndActivate(*o.components_[i]);
}

void World::Deactivated(SceneObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i)
        DeactivateComponent(*o.components_[i]);
}

void World::RefreshActive(SceneObject& o) {
    SceneObject* parent = o.Parent();
    // An object is active only if its own flag and its parent both are, and a pending destroy
    // counts as off.
    bool now = o.activeSelf_ && (!parent || parent->activeInHierarchy_) && !o.destroyPending_;
    // No change here means none below either, as the children depend on this flag, so the walk
    // ends.
    if (now == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = now;
    bool live = o.scene_ && o.scene_->live_;
    if (live) {
        if (now)
            Activated(o);
        else
            Deactivated(o);
    }
    // Parents before children; a hook may have changed the flag again, so follow the current state.
    auto children = o.transform_.Children();
    for (auto* t : children)
        RefreshActive(t->Object());
}

// Ends one component: deactivation if it is still on, then sequences, then the destroy hook.
// DestroyNow has already deactivated live objects, so the deactivation here serves a component
// destroyed on its own.
void World::DestroyComponent(Component& c) {
    if (c.destroyed_) return;
    if (c.created_ && c.object_->activeInHierarchy_ && c.listed_) DeactivateComponent(c);
    c.listed_ = false;
    unlisted_ = true;
    StopAllSequences(c);
    if (c.created_) c.OnDestroy();
    // Sequences started by the destroy hook end too.
    StopAllSequences(c);
    c.destroyed_ = true;
    c.MarkDead();
    // The frame lists drop it in one pass (PurgeDestroyed) before its memory goes.
    if (c.inList_ || c.pendingInsert_) purgeFrameLists_ = true;
}

// Frees what was destroyed. The frame lists hold raw pointers, so dead components must leave them
// before the two dead lists are cleared.
void World::PurgeDestroyed() {
    if (purgeFrameLists_) {
        auto dead = [](Component* c) { return c->destroyed_; };
        frameList_.erase(std::remove_if(frameList_.begin(), frameList_.end(), dead), frameList_.end());
        pendingFrame_.erase(std::remove_if(pendingFrame_.begin(), pendingFrame_.end(), dead),
                            pendingFrame_.end());
        purgeFrameLists_ = false;
    }
    deadObjects_.clear();
    deadComponents_.clear();
}

// ---------------------------------------------------------------------------------------------- scenes

std::unique_ptr<Scene> World::NewScene(std::string name) {
    return std::make_unique<Scene>(std::move(name));
}

void World::AddRoot(Scene& scene, SceneObject& o) {
    if (std::find(scene.roots_.begin(), scene.roots_.end(), &o) == scene.roots_.end())
        scene.roots_.push_back(&o);
}

void World::RemoveRoot(Scene& scene, SceneObject& o) {
    scene.roots_.erase(std::remove(scene.roots_.begin(), scene.roots_.end(), &o), scene.roots_.end());
}

void World::SetSceneRecursive(SceneObject& o, Scene* scene) {
    o.scene_ = scene;
    for (auto* c : o.transform_.Children())
        SetSceneRecursive(c->Object(), scene);
}

// Adds an object under a parent, or as a root. The parent's scene wins over the scene argument; a
// root without one goes to the current scene, or to the kept scene if there is none.
SceneObject& World::CreateObject(std::string name, SceneObject* parent, Scene* scene) {
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& o = *obj;
    // DestroyNow uses this index to find the owning pointer without a search, so it must always
    // match the slot in objects_.
    o.worldIndex_ = objects_.size();
    objects_.push_back(std::move(obj));
    if (parent) {
        o.scene_ = parent->scene_;
        o.transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&o.transform_);
        Transform::HierarchyChanged();
        o.activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        o.scene_ = scene ? scene : (current_ ? current_.get() : kept_.get());
        AddRoot(*o.scene_, o);
        o.activeInHierarchy_ = true;
    }
    // A scene that is not live yet computes activity when it goes live.
    if (!o.scene_->live_) o.activeInHierarchy_ = false;
    return o;
}

void World::ActivateScene(std::unique_ptr<Scene> scene) {
    // The old scene is torn down completely before the new one becomes current, so its destroy
    // hooks run before any activation hook of the new scene.
    UnloadCurrentScene();
    current_ = std::move(scene);
    // Live must be set before the refresh, which runs hooks only for live scenes.
    current_->live_ = true;
    auto roots = current_->roots_;
    for (auto* r : roots)
        RefreshActive(*r);
}

void World::UnloadCurrentScene() {
    if (!current_) return;
    // The root list goes with the scene, so nothing is taken out of it one by one.
    unloading_ = current_.get();
    auto roots = current_->roots_;
    for (auto* r : roots)
        DestroyNow(*r);
    unloading_ = nullptr;
    current_.reset();
    PurgeDestroyed();
}

void World::DestroyAll() {
    UnloadCurrentScene();
    auto roots = kept_->roots_;
    for (auto* r : roots)
        DestroyNow(*r);
    PurgeDestroyed();
}

void World::KeepAcrossLoads(SceneObject& o) {
    if (o.Parent()) {
        Log::ErrorF("object ", o.Path(), " is not a root object and cannot be kept across loads");
        return;
    }
    if (o.scene_ == kept_.get()) return;
    bool wasLive = o.scene_ && o.scene_->live_;
    if (o.scene_) RemoveRoot(*o.scene_, o);
    SetSceneRecursive(o, kept_.get());
    AddRoot(*kept_, o);
    // An object from a scene that was not live has had no activation hooks yet and gets them now;
    // one already running moves over without any.
    if (!wasLive) RefreshActive(o);
}

// Marks the object and leaves the work to DestroyMarked at the end of the frame. The flag keeps a
// second call from queueing it twice.
void World::Destroy(SceneObject& o) {
    if (o.destroyPending_) return;
    o.destroyPending_ = true;
    destroyQueue_.emplace_back(&o);
}

void World::DestroyMarked() {
    // Destroy hooks may mark more objects, so batches are taken until none is left, all within the
    // same frame.
    while (!destroyQueue_.empty()) {
        auto batch = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& r : batch)
            if (SceneObject* o = r.Get()) DestroyNow(*o);
    }
    PurgeDestroyed();
}

// Takes an object and its subtree out of the world: deactivation from the top down, then
// destruction from the leaves up, then unlinking from the parent or scene. Memory is only released
// by PurgeDestroyed, so callers must run that afterwards.
void World::DestroyNow(SceneObject& o) {
    // A copied root list may still name an object that died meanwhile; its memory is held until
    // the purge, so this test can read it.
    if (!o.IsAlive()) return;
    bool live = o.scene_ && o.scene_->live_;
    // Deactivation hooks first, top down, while the hierarchy is intact.
    if (live && o.activeInHierarchy_) {
        // Cleared before the hooks, so they see the object as inactive and DestroyComponent does
        // not deactivate it a second time.
        o.activeInHierarchy_ = false;
        Deactivated(o);
        std::function<void(SceneObject&)> down = [&](SceneObject& x) {
            for (auto* t : x.transform_.Children()) {
                SceneObject& c = t->Object();
                if (!c.activeInHierarchy_) continue;
                c.activeInHierarchy_ = false;
                Deactivated(c);
                down(c);
            }
        };
        down(o);
    }
    // Children go first, so a parent's destroy hook never sees a half-destroyed child list.
    while (!o.transform_.children_.empty())
        DestroyNow(o.transform_.children_.back()->Object());
    for (size_t i = 0; i < o.components_.size(); ++i)
        DestroyComponent(*o.components_[i]);
    o.MarkDead();
    if (o.transform_.parent_) {
        o.transform_.parent_->DetachChild(&o.transform_);
        o.transform_.parent_ = nullptr;
    } else if (o.scene_ && o.scene_ != unloading_) {
        RemoveRoot(*o.scene_, o);
    }
    // Read only after the children are gone, since destroying them can move this object: a parent
    // in the last slot, 4, moves to slot 2 when its child there is removed.
    size_t idx = o.worldIndex_;
    deadObjects_.push_back(std::move(objects_[idx]));
    // The last object fills the gap, which avoids shifting the rest but means objects_ is not in
    // creation order.
    if (idx + 1 != objects_.size()) {
        objects_[idx] = std::move(objects_.back());
        objects_[idx]->worldIndex_ = idx;
    }
    objects_.pop_back();
}

// --------------------------------------------------------------------------------------------- finding

void World::ForEachObject(Scene& scene, const std::function<void(SceneObject&)>& fn) {
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        fn(o);
        for (size_t i = 0; i < o.transform_.children_.size(); ++i)
            walk(o.transform_.children_[i]->Object());
    };
    auto roots = scene.roots_;
    for (auto* r : roots)
        walk(*r);
}

void World::ForEachObject(const std::function<void(SceneObject&)>& fn) {
    ForEachObject(*kept_, fn);
    if (current_) ForEachObject(*current_, fn);
}

// Builds a sort key from scene, root index and sibling indices: the child at index 2 of the root
// at index 1 in the current scene gives {1, 1, 2}. Compared element by element, a parent's key is
// a prefix of its child's and sorts first, and the kept scene comes before the current one as in
// ForEachObject.
std::vector<int> World::WalkPlace(const SceneObject& o) const {
    std::vector<int> place;
    const SceneObject* top = &o;
    for (; top->Parent(); top = top->Parent())
        place.push_back(top->GetTransform().SiblingIndex());
    const Scene* scene = top->GetScene();
    int root = -1;
    if (scene) {
        const auto& roots = scene->Roots();
        root = int(std::find(roots.begin(), roots.end(), top) - roots.begin());
    }
    place.push_back(root);
    place.push_back(scene == kept_.get() ? 0 : scene == current_.get() ? 1 : 2);
    std::reverse(place.begin(), place.end());
    return place;
}

SceneObject* World::Find(std::string_view name, bool includeInactive) {
    SceneObject* found = nullptr;
    ForEachObject([&](SceneObject& o) {
        // The walk cannot be stopped early, so the test on found is what keeps the first match.
        if (!found && o.name_ == name && (includeInactive || o.activeInHierarchy_)) found = &o;
    });
    return found;
}

// Splits at the first slash: A/B/C looks for a root A and asks it for B/C. Several roots may share
// a name, so a failed search moves on to the next one.
SceneObject* World::FindByPath(std::string_view path) {
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (Scene* s : {kept_.get(), current_.get()}) {
        if (!s) continue;
        for (auto* r : s->roots_) {
            if (r->name_ != rootName) continue;
            if (rest.empty()) return r;
            if (auto* f = r->FindChild(rest)) return f;
        }
    }
    return nullptr;
}

SceneObject* World::FindWithTag(std::string_view tag) {
    SceneObject* found = nullptr;
    ForEachObject([&](SceneObject& o) {
        if (!found && o.activeInHierarchy_ && o.tag_ == tag) found = &o;
    });
    return found;
}

void World::NotifyAppPause(bool paused) {
    // Targets are gathered before any hook runs, and held by Ref, so a hook may change the
    // hierarchy or destroy a later target.
    std::vector<Ref<Component>> targets;
    ForEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy_) return;
        for (auto& c : o.components_)
            if (c->created_) targets.emplace_back(c.get());
    });
    for (auto& r : targets)
        if (Component* c = r.Get()) c->OnAppPause(paused);
}

// ------------------------------------------------------------------------------------------- sequences

SequenceHandle World::StartSequence(Component& owner, Sequence sequence) {
    auto h = sequence.Release();
    if (!h) return {};
    if (!owner.IsActive()) {
        Log::ErrorF("cannot start a sequence on ", owner.TypeName(), " of ", owner.Object().Path(),
                    ": the object is inactive");
        h.destroy();
        return {};
    }
    auto* e = new SequenceEntry;
    e->id = nextSequenceId_++;
    e->owner = &owner;
    e->coroutine = h;
    h.promise().entry = e;
    sequences_.push_back(e);
    owner.sequences_.push_back(e);
    SequenceHandle handle{e->id};
    Resume(e);
    return handle;
}

void World::Resume(SequenceEntry* e) {
    e->running = true;
    // Reset before resuming, because the wait that the coroutine reaches next fills these in
    // again.
    e->wait = WaitKind::None;
    e->until = nullptr;
    e->coroutine.resume();
    e->running = false;
    // A stop requested while the coroutine was running takes effect here, once it has suspended.
    if (e->coroutine.done() || e->cancelled) FinishSequence(e);
}

// Unlinks the entry before destroying the coroutine, because destructors in its frame may call
// back into the world; the finished flag turns a repeated call into a no-op.
void World::FinishSequence(SequenceEntry* e) {
    if (e->finished) return;
    e->finished = true;
    auto h = e->coroutine;
    e->coroutine = {};
    auto& list = e->owner->sequences_;
    list.erase(std::remove(list.begin(), list.end(), e), list.end());
    // Destroying the frame runs its locals' destructors; the entry is freed by the scheduler.
    if (h) h.destroy();
}

void World::StopSequence(Component& owner, SequenceHandle handle) {
    if (!handle) return;
    for (auto* e : owner.sequences_) {
        if (e->id != handle.id) continue;
        // Destroying a coroutine that is not suspended is undefined behaviour, so a running one is
        // only flagged and Resume ends it.
        if (e->running)
            e->cancelled = true;
        else
            FinishSequence(e);
        return;
    }
}

void World::StopAllSequences(Component& owner) {
    // A copy, since FinishSequence removes entries from the owner's own list.
    auto list = owner.sequences_;
    for (auto* e : list) {
        if (e->running)
            e->cancelled = true;
        else
            FinishSequence(e);
    }
}

void World::ResumeSequences() {
    const uint64_t frame = clock_.frame;
    // Sequences started while resuming land past `n` and wait for a later frame anyway.
    for (size_t i = 0, n = sequences_.size(); i < n; ++i) {
        SequenceEntry* e = sequences_[i];
        // The running test skips a sequence that is itself further up the call stack, and
        // readyFrame holds back one whose wait must not end yet.
        if (e->finished || e->running || frame < e->readyFrame) continue;
        bool due = false;
        switch (e->wait) {
        case WaitKind::Frame:
            due = true;
            break;
        case WaitKind::GameTime:
            due = clock_.time + kTimeEpsilon >= e->wakeAt;
            break;
        case WaitKind::RealTime:
            due = clock_.unscaledTime + kTimeEpsilon >= e->wakeAt;
            break;
        case WaitKind::Until:
            // The condition is arbitrary code and may stop its own sequence, which is why finished
            // is tested again before resuming.
            due = e->until && e->until();
            break;
        case WaitKind::None:
            break;
        }
        if (due && !e->finished) Resume(e);
    }
    auto it = std::remove_if(sequences_.begin(), sequences_.end(), [](SequenceEntry* e) {
        if (!e->finished) return false;
        delete e;
        return true;
    });
    sequences_.erase(it, sequences_.end());
}

DelayedCallHandle World::ScheduleCall(Component& owner, float seconds, std::function<void()> fn) {
    // Due by game time, but not before the next frame: at time 2.0 in frame 10, a delay of 0.5 is
    // due at 2.5, and a delay of 0 runs in frame 11.
    DelayedCall call{nextCallId_++, Ref<Component>(&owner), clock_.time + seconds, clock_.frame + 1,
                     std::move(fn)};
    delayed_.push_back(std::move(call));
    return {delayed_.back().id};
}

void World::CancelCall(DelayedCallHandle handle) {
    // Only emptied, not erased, because a delayed call may cancel another while RunDelayedCalls is
    // walking the list.
    for (auto& d : delayed_)
        if (d.id == handle.id) d.fn = nullptr;
}

void World::RunDelayedCalls() {
    for (size_t i = 0, n = delayed_.size(); i < n; ++i) {
        auto& d = delayed_[i];
        if (!d.fn || clock_.frame < d.readyFrame || clock_.time + kTimeEpsilon < d.due) continue;
        // Moved out before the call, as the function may schedule another call and reallocate
        // delayed_, leaving d dangling.
        auto fn = std::move(d.fn);
        d.fn = nullptr;
        if (d.owner) fn();
    }
    delayed_.erase(
        std::remove_if(delayed_.begin(), delayed_.end(), [](auto& d) { return !d.fn || !d.owner; }),
        delayed_.end());
}

} // namespace eng
