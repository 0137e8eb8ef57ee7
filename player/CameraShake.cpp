/*
 * Offsets an object's local position at random each frame and restores it when the sequence ends.
 * Overlapping shakes of one object share a Rest record, which holds the true position and counts
 * the running sequences. EffectCamera finds or makes that record and starts a sequence that
 * co-owns it, so dropping it from the list cannot invalidate a running shake.
 */
#include "player/CameraShake.h"

#include <algorithm>

#include "platform/runtime/Random.h"
#include "platform/runtime/World.h"

CameraShake* CameraShake::ins = nullptr;

FACILITY_REGISTER(CameraShake, eng::Component) {
    d.Field("cameraNow", &CameraShake::cameraNow);
    d.Field("orignalPosition", &CameraShake::orignalPosition);
    d.Field("copyOrignalPosition", &CameraShake::copyOrignalPosition);
}

void CameraShake::OnCreate() {
    ins = this;
}

void CameraShake::OnDestroy() {
    if (ins == this) ins = nullptr;
}

// Counts records, not sequences: two shakes on one target count as one.
int CameraShake::ShakingCount() const {
    return static_cast<int>(
        std::count_if(rests_.begin(), rests_.end(), [](auto& r) { return r->running > 0 && r->target; }));
}

void CameraShake::EffectCamera(eng::SceneObject& target, float duration, float magnitude) {
    if (!IsActive()) return;
    // Must precede the search: a finished record holds an old position, and the target may have
    // moved since. Any record found afterwards is still shaking.
    std::erase_if(rests_, [](auto& r) { return r->running <= 0 || !r->target; });
    auto it = std::find_if(rests_.begin(), rests_.end(), [&](auto& r) { return r->target == &target; });
    std::shared_ptr<Rest> rest;
    if (it != rests_.end()) {
        rest = *it;
    } else {
        // Only a transform at rest records its position: one caught mid-shake would keep the offset.
        rest = std::make_shared<Rest>(Rest{&target, target.GetTransform().LocalPosition(), 0});
        rests_.push_back(rest);
    }
    cameraNow = &target;
    orignalPosition = rest->position;
    copyOrignalPosition = rest->position;
    ++rest->running;
    StartSequence(Shake(rest, duration, magnitude));
}

eng::Sequence CameraShake::Shake(std::shared_ptr<Rest> rest, float duration, float magnitude) {
    // Runs however the sequence ends (finished, stopped, or its owner switched off).
    struct Restore {
        std::shared_ptr<Rest> rest;
        ~Restore() {
            --rest->running;
            if (auto* t = rest->target.Get()) t->GetTransform().SetLocalPosition(rest->position);
        }
    } restore{rest};

    auto& random = eng::Random::Global();
    // Offsets start from this fixed centre, so they don't add up: x 2 with magnitude 0.5 stays
    // within 1.5 to 2.5.
    const eng::vec3 centre = rest->position;
    float elapsed = 0;
    while (elapsed < duration) {
        auto* t = rest->target.Get();
        // The target may be destroyed between frames; returning still runs Restore, which skips
        // the missing object.
        if (!t) co_return;
        t->GetTransform().SetLocalPosition(eng::vec3(random.Range(centre.x - magnitude, centre.x + magnitude),
                                                     random.Range(centre.y - magnitude, centre.y + magnitude),
                                                     centre.z));
        elapsed += GetWorld().Time().deltaTime;
        co_await eng::NextFrame();
    }
}
