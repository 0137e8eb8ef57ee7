/*
 * Forwards a component's sequence and delayed-call requests to the world its object lives in,
 * passing itself as owner where the world needs one. Those calls go through Object(), so the
 * component must already be attached.
 */
#include "platform/runtime/Component.h"

#include <algorithm>

#include "platform/runtime/SceneObject.h"
#include "platform/runtime/World.h"

namespace eng {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return Object().GetTransform();
}
World& Component::GetWorld() const {
    return Object().GetWorld();
}
bool Component::IsActive() const {
    // Tests object_ directly, so an unattached component answers false instead of failing the
    // assertion in Object().
    return created_ && !destroyed_ && object_ && object_->ActiveInHierarchy();
}

SequenceHandle Component::StartSequence(Sequence sequence) {
    return GetWorld().StartSequence(*this, std::move(sequence));
}
void Component::StopSequence(SequenceHandle handle) {
    GetWorld().StopSequence(*this, handle);
}
void Component::StopAllSequences() {
    GetWorld().StopAllSequences(*this);
}

bool Component::IsRunning(SequenceHandle handle) const {
    // An entry can still be listed after it finished or was cancelled, so both flags are checked.
    return handle && std::any_of(sequences_.begin(), sequences_.end(), [&](SequenceEntry* e) {
               return e->id == handle.id && !e->finished && !e->cancelled;
           });
}

DelayedCallHandle Component::ScheduleCall(float seconds, std::function<void()> fn) {
    return GetWorld().ScheduleCall(*this, seconds, std::move(fn));
}
void Component::CancelCall(DelayedCallHandle handle) {
    GetWorld().CancelCall(handle);
}

} // namespace eng
