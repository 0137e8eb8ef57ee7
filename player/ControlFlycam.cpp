#include "player/ControlFlycam.h"

#include <algorithm>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/InfoPlayer.h"
#include "platform/media/Animator.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(ControlFlycam, eng::Component) {
    d.Field("aniFlyCam", &ControlFlycam::aniFlyCam);
    d.Field("target", &ControlFlycam::target);
    d.Field("rb", &ControlFlycam::rb);
    d.Field("moveSpeed", &ControlFlycam::moveSpeed);
    d.Field("layerControl", &ControlFlycam::layerControl);
    d.Field("audioFly", &ControlFlycam::audioFly);
    d.Field("allAniFlycam", &ControlFlycam::allAniFlycam);
    d.Op("LoadFlyCam", &ControlFlycam::LoadFlyCam);
    d.Op("EventControl", &ControlFlycam::EventControl);
    d.Op("EventCallBack", &ControlFlycam::EventCallBack);
}

void ControlFlycam::OnFirstActivate() {
    LoadFlyCam();
}

void ControlFlycam::LoadFlyCam() {
    const int chosen = InfoPlayer::DronePlayer;
    eng::SceneObject* models = allAniFlycam.Get();
    if (!models) {
        eng::Log::ErrorF("ControlFlycam on ", Object().Path(), ": no drone models (allAniFlycam)");
        aniFlyCam = eng::AnimatorRef();
        return;
    }
    for (int i = 0; i < models->ChildCount(); ++i)
        models->Child(i)->SetActive(i == chosen);
    eng::SceneObject* model = models->Child(chosen); // null when out of range
    if (!model) {
        eng::Log::ErrorF("ControlFlycam on ", Object().Path(), ": drone id ", chosen, " is past the ",
                         models->ChildCount(), " drone models; none is shown");
        aniFlyCam = eng::AnimatorRef();
        return;
    }
    aniFlyCam = eng::AnimatorRef(model->GetComponentInChildren<eng::Animator>(true));
    aniFlyCam.SetTrigger("Fly");
}

void ControlFlycam::EventControl() {
    if (!IsActive()) return;
    auto* player = PlayerManager::ins;
    auto* physics = eng::PhysicsWorld::Of(GetWorld());
    if (!player || !player->mainCamera || !physics) {
        eng::Log::ErrorF("ControlFlycam on ", Object().Path(), ": no player camera to aim from");
        return;
    }
    eng::Ray ray = player->mainCamera->ViewportPointToRay(eng::vec2(0.5f));
    eng::RaycastHit hit = physics->Raycast(ray, kAimDistance, layerControl);
    target = hit ? hit.point : ray.GetPoint(kAimDistance);
    // A flight already under way is left running: every flight reads the newest target.
    StartSequence(MovetoTarget());
    AudioManager::PlayCue(TypeSound::ClickUI);
}

eng::Sequence ControlFlycam::MovetoTarget() {
    if (audioFly) audioFly->Play();
    for (;;) {
        eng::vec3 to = target - GetTransform().Position();
        float distance = glm::length(to);
        eng::vec3 direction = distance < kZeroDirection ? eng::vec3(0) : to / distance;
        float speed = moveSpeed;
        // The last step covers only what is left, so a long frame cannot carry the drone back and forth
        // across the target without ever arriving.
        float dt = GetWorld().Time().deltaTime;
        if (dt > 0) speed = std::min(speed, distance / dt);
        if (rb) rb->SetVelocity(direction * speed);
        bool inPlay = GameManager::ins && GameManager::ins->isGamePlay;
        if (distance <= kArriveDistance || !inPlay) {
            // Arrived means stopped: left at speed it would sail on past the spot. When play ends
            // the velocity is left to the physics.
            if (distance <= kArriveDistance && rb) rb->SetVelocity(eng::vec3(0));
            if (audioFly) audioFly->Stop();
            co_return;
        }
        co_await eng::NextFrame();
    }
}

void ControlFlycam::OnCollisionEnter(eng::Collider&) {
    StopAllSequences();
    if (audioFly) audioFly->Stop();
}

void ControlFlycam::EventCallBack() {
    StopAllSequences();
    // The flight is over, so is its sound.
    if (audioFly) audioFly->Stop();
    auto* player = PlayerManager::ins;
    eng::SceneObject* volume = player ? player->posCallBackFlycam.Get() : nullptr;
    eng::SceneObject* point = volume ? volume->Child(0) : nullptr;
    if (!point) {
        eng::Log::ErrorF("ControlFlycam on ", Object().Path(),
                         ": no recall point (child 0 of the last recall volume)");
    } else {
        GetTransform().SetPosition(point->GetTransform().Position());
        // Recalled means parked: the flight's last velocity must not carry it off again.
        if (rb) rb->SetVelocity(eng::vec3(0));
    }
    AudioManager::PlayCue(TypeSound::ClickUI);
}
