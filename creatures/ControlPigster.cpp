/*
 * Runs the pig as sequences that replace one another: MoveLoop patrols, a peaceful contact
 * interrupts it with a greeting, EventBreakGlass switches to the glass run and then the chase, and
 * EventAttack switches to the kill timeline. Each of these interruptions first stops the running
 * sequences, so two of them do not move the pig against each other. isHello, isTargetPlayer and
 * isKilling decide what a contact does. Patrol and glass run step the model directly, while the
 * chase hands the player's position to navAgent.
 */
#include "creatures/ControlPigster.h"

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/GameManagerGame1.h"
#include "core/MenuManager.h"
#include "creatures/ControlTrain.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Tween.h"
#include "platform/runtime/World.h"
#include "player/CameraShake.h"
#include "player/ControlPlayer.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(ControlPigster, eng::Component) {
    d.Field("ani", &ControlPigster::ani);
    d.Field("modelPig", &ControlPigster::modelPig);
    d.Field("posStart", &ControlPigster::posStart);
    d.Field("posEnd", &ControlPigster::posEnd);
    d.Field("posRunKinhVo1", &ControlPigster::posRunKinhVo1);
    d.Field("posRunKinhVo2", &ControlPigster::posRunKinhVo2);
    d.Field("speedMove", &ControlPigster::speedMove);
    d.Field("speedRotate", &ControlPigster::speedRotate);
    d.Field("allManhVo", &ControlPigster::allManhVo);
    d.Field("navAgent", &ControlPigster::navAgent);
    d.Field("controlTrain", &ControlPigster::controlTrain);
    d.Field("cameraPlayer", &ControlPigster::cameraPlayer);
    d.Field("cameraAttack", &ControlPigster::cameraAttack);
    d.Field("audioPig", &ControlPigster::audioPig);
    d.Field("audioPigRun", &ControlPigster::audioPigRun);
    d.Field("clipRun", &ControlPigster::clipRun);
    d.Field("clipAttack", &ControlPigster::clipAttack);
    d.Field("clipHuHet", &ControlPigster::clipHuHet);
    d.Field("target", &ControlPigster::target);
    d.Field("isMoveFirt", &ControlPigster::isMoveFirt);
    d.Field("isHello", &ControlPigster::isHello);
    d.Field("isTargetPlayer", &ControlPigster::isTargetPlayer);
    d.Op("EventBreakGlass", &ControlPigster::EventBreakGlass);
    d.Op("EventAttack", &ControlPigster::EventAttack);
}

eng::SceneObject& ControlPigster::Model() {
    return modelPig ? *modelPig : Object();
}

void ControlPigster::OnFirstActivate() {
    StartSequence(MoveLoop());
}

// The position is copied, so a patrol point moved during a leg counts from the next selection. On
// failure target keeps its old value and MoveLoop ends.
bool ControlPigster::SelectTarget() {
    eng::SceneObject* point = isMoveFirt ? posStart.Get() : posEnd.Get();
    if (!point) {
        eng::Log::ErrorF("ControlPigster on ", Object().Path(), ": no patrol point (",
                         isMoveFirt ? "posStart" : "posEnd", "); the patrol stops");
        return false;
    }
    target = point->GetTransform().Position();
    return true;
}

// The goal takes the model's own height, so a point above or below never lifts it, and the reach
// test is flat as well. With speedMove 2 and dt 0.02 a step is at most 0.04 units.
bool ControlPigster::StepTowards(const eng::vec3& point, float dt) {
    auto& t = Model().GetTransform();
    eng::vec3 position = t.Position();
    eng::vec3 flat(point.x, position.y, point.z);
    t.SetPosition(eng::MoveTowards(position, flat, speedMove * dt));
    return eng::FlatDistance(t.Position(), point) < kReachDistance;
}

void ControlPigster::RotateToTarget(const eng::vec3& point) {
    auto& t = Model().GetTransform();
    eng::vec3 position = t.Position();
    eng::vec3 toPoint(point.x - position.x, 0, point.z - position.z);
    // Standing on the point leaves no direction, and normalizing a zero vector would give NaN, so
    // the old heading stays.
    if (glm::length(toPoint) < 1e-6f) return;
    float dt = GetWorld().Time().deltaTime;
    // At speedRotate 3 and a 0.02 s frame the turn is at most 0.06 radians, about 3.4 degrees, so
    // a full reversal at a patrol point takes about a second.
    eng::vec3 forward = eng::RotateTowards(t.Forward(), glm::normalize(toPoint), speedRotate * dt);
    // Upright only: a point above or below never tips the pig.
    forward.y = 0;
    if (glm::length(forward) > 1e-6f) t.SetRotation(eng::LookRotation(glm::normalize(forward)));
}

// After a greeting isHello stays true through the wait, so contacts in that time start no new one.
// The target is picked after the wait because the greeting has overwritten it with the player's
// position; isMoveFirt is untouched by that, so the pig resumes the leg it left.
eng::Sequence ControlPigster::MoveLoop() {
    co_await eng::WaitSeconds(kPatrolWait);
    isHello = false;
    if (!SelectTarget()) co_return;
    ani.SetTrigger("Walk");
    for (;;) {
        bool reached = StepTowards(target, GetWorld().Time().deltaTime);
        RotateToTarget(target);
        if (reached) {
            isMoveFirt = !isMoveFirt;
            if (!SelectTarget()) co_return;
        }
        co_await eng::NextFrame();
    }
}

// The turn aims at the position OnTriggerEnter stored in target, so a player who moves on
// meanwhile is not followed. The stop comes before the isHello test, so the caller checks the flag
// first: a call during a greeting would end the MoveLoop that clears it.
void ControlPigster::RotateToPlayer() {
    StopAllSequences();
    if (isHello) return;
    isHello = true;
    auto& t = Model().GetTransform();
    eng::vec3 toTarget(target.x - t.Position().x, 0, target.z - t.Position().z);
    eng::quat facing =
        glm::length(toTarget) > 1e-6f ? eng::LookRotation(glm::normalize(toTarget)) : t.Rotation();
    // The tween may finish after the component is gone, so its callback holds a Ref it can test.
    eng::Ref<ControlPigster> self(this);
    helloTurn = eng::TweenRotate(t, facing, kHelloTurnSeconds).OnComplete([self] {
        // A pig made hostile or killing meanwhile keeps to what it does now.
        if (!self || self->isTargetPlayer || self->isKilling) return;
        self->ani.SetTrigger("Hello");
        self->StartSequence(self->MoveLoop());
    });
}

void ControlPigster::EventBreakGlass() {
    // The cut-scene may reach here after the player died to the pig: the kill timeline must run on.
    if (isKilling) return;
    isTargetPlayer = true;
    StopAllSequences();
    // A greeting turn would fight the run's own turning.
    helloTurn.Kill();
    StartSequence(BreakGlass());
}

// A kinematic body does not respond to impulses, so each shard is released before it is pushed.
// Empty entries are skipped.
void ControlPigster::ThrowShards() {
    for (auto& shard : allManhVo) {
        if (!shard) continue;
        shard->isKinematic = false;
        shard->AddImpulse(shard->GetTransform().Forward() * kShardImpulse);
    }
    isGlassBroken = true;
}

void ControlPigster::StopRunSound() {
    if (audioPigRun) audioPigRun->Stop();
}

eng::Sequence ControlPigster::BreakGlass() {
    if (audioPigRun) {
        audioPigRun->SetClip(clipRun);
        audioPigRun->loop = true;
        audioPigRun->Play();
    }
    ani.SetTrigger("Run");
    if (!posRunKinhVo1 || !posRunKinhVo2) {
        eng::Log::ErrorF("ControlPigster on ", Object().Path(), ": no ",
                         !posRunKinhVo1 ? "posRunKinhVo1" : "posRunKinhVo2",
                         "; the pig skips the glass run and chases from where it stands");
        ani.SetTrigger("Idle");
        StopRunSound();
        StartSequence(StartFollowPlayer());
        co_return;
    }
    eng::vec3 runPoint = posRunKinhVo1->GetTransform().Position();
    for (;;) {
        // With the points standing still, the first arrival finds runPoint different from end, so
        // the shards fly and runPoint becomes end. At the second arrival the distance is 0, below
        // kSamePoint, and the run finishes. Two points at one place finish at the first arrival
        // with no break.
        if (StepTowards(runPoint, GetWorld().Time().deltaTime)) {
            if (!posRunKinhVo2) co_return;
            eng::vec3 end = posRunKinhVo2->GetTransform().Position();
            if (glm::length(runPoint - end) < kSamePoint) {
                ani.SetTrigger("Idle");
                // StartFollowPlayer waits kChasePause before it plays the loop, so the stop below
                // does not silence the chase.
                StartSequence(StartFollowPlayer());
                StopRunSound();
                co_return;
            }
            ThrowShards();
            AudioManager::PlayCue(TypeSound::KinhTuongVo);
            if (CameraShake::ins && cameraPlayer)
                CameraShake::ins->EffectCamera(*cameraPlayer, kGlassShakeSeconds, kGlassShakeMagnitude);
            runPoint = end;
        }
        RotateToTarget(runPoint);
        co_await eng::NextFrame();
    }
}

eng::Sequence ControlPigster::StartFollowPlayer() {
    co_await eng::WaitSeconds(kChasePause);
    if (audioPigRun) {
        audioPigRun->SetClip(clipRun);
        audioPigRun->loop = true;
        audioPigRun->Play();
    }
    ani.SetTrigger("Run");
    if (!navAgent) {
        eng::Log::ErrorF("ControlPigster on ", Object().Path(),
                         ": no navigation agent (navAgent); the pig cannot chase");
        co_return;
    }
    for (;;) {
        if (navAgent && PlayerManager::ins)
            navAgent->SetDestination(PlayerManager::ins->GetTransform().Position());
        co_await eng::NextFrame();
    }
}

void ControlPigster::OnTriggerEnter(eng::Collider& other) {
    if (!other.Object().CompareTag("Player")) return;
    if (!isHello && !isTargetPlayer) {
        target = other.GetTransform().Position();
        RotateToPlayer();
    }
    if (!isTargetPlayer || isKilling || !GameManager::CanStartDeath()) return;
    EventAttack();
    // With isGamePlay false, TrainRun stops advancing the cars and the train ignores its end
    // volume.
    GameManager::ins->isGamePlay = false;
    StopRunSound();
    if (controlTrain && controlTrain->audioRun) controlTrain->audioRun->Stop();
    if (PlayerManager::ins && PlayerManager::ins->controlPlayer &&
        PlayerManager::ins->controlPlayer->audioPlayer)
        PlayerManager::ins->controlPlayer->audioPlayer->Stop();
}

void ControlPigster::EventAttack() {
    if (isKilling) return;
    isKilling = true;
    // This ends a running chase, so the agent gets no further destinations, and killing the turn
    // keeps a greeting from rotating the pig during the kill.
    StopAllSequences();
    helloTurn.Kill();
    if (cameraPlayer) cameraPlayer->SetActive(false);
    if (cameraAttack) cameraAttack->SetActive(true);
    ani.SetTrigger("Idle");
    StartSequence(DelayKill());
}

eng::Sequence ControlPigster::DelayKill() {
    co_await eng::WaitSeconds(kCameraDelay);
    StartSequence(EventCameraAttack());
}

eng::Sequence ControlPigster::EventCameraAttack() {
    co_await eng::WaitSeconds(kKillDelay);
    ani.SetTrigger("Kill");
    co_await eng::WaitSeconds(kBiteDelay);
    if (audioPig) {
        audioPig->SetClip(clipAttack);
        audioPig->loop = false;
        audioPig->Play();
    }
    if (CameraShake::ins && cameraAttack)
        CameraShake::ins->EffectCamera(*cameraAttack, kBiteShakeSeconds, kBiteShakeMagnitude);
    ani.SetTrigger("Idle");
    co_await eng::WaitSeconds(kLoseDelay);
    if (MenuManager::ins && MenuManager::ins->panelLose) MenuManager::ins->panelLose->SetActive(true);
    AudioManager::PlayCue(TypeSound::Lose);
}
