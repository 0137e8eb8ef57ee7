/*
 * Walks the object round the children of a path and, on contact with the player, swaps the walk
 * for a timed kill. indexPath and target hold the circuit's state between frames: each arrival
 * advances the index and reloads the position. Killing and freezing both stop every sequence, and
 * since only the first activation starts the circuit, the pig does not walk again after either.
 * isKilling shuts out a later freeze, and isFreeze shuts out later contact kills.
 */
#include "creatures/PigsterCantin.h"

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/MenuManager.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/World.h"
#include "player/CameraShake.h"

FACILITY_REGISTER(PigsterCantin, eng::Component) {
    d.Field("path", &PigsterCantin::path);
    d.Field("ani", &PigsterCantin::ani);
    d.Field("cameraAttack", &PigsterCantin::cameraAttack);
    d.Field("audioPig", &PigsterCantin::audioPig);
    d.Field("freeze", &PigsterCantin::freeze);
    d.Field("speedMove", &PigsterCantin::speedMove);
    d.Field("SpeedRotate", &PigsterCantin::SpeedRotate);
    d.Field("isFreeze", &PigsterCantin::isFreeze);
    d.Field("target", &PigsterCantin::target);
    d.Field("indexPath", &PigsterCantin::indexPath);
    d.Op("EventFreeze", &PigsterCantin::EventFreeze);
    d.Op("EventAttack", &PigsterCantin::EventAttack);
}

void PigsterCantin::OnFirstActivate() {
    StartSequence(RunEventFollowPath());
    ani.SetTrigger("Walk");
}

eng::SceneObject* PigsterCantin::Waypoint(int index) const {
    if (!path) {
        eng::Log::ErrorF("PigsterCantin on ", Object().Path(), ": no path set; the pig stands still");
        return nullptr;
    }
    int count = path->GetTransform().ChildCount();
    // This also covers a path without children, where even index 0 is out of range.
    if (index < 0 || index >= count) {
        eng::Log::ErrorF("PigsterCantin on ", Object().Path(), ": waypoint ", index, " of path ",
                         path->Path(), " which has ", count, " children; the pig stands still");
        return nullptr;
    }
    return &path->GetTransform().Child(index)->Object();
}

bool PigsterCantin::StepTowardsTarget(float dt) {
    auto& t = GetTransform();
    eng::vec3 position = t.Position();
    // The waypoint is brought to the pig's own height, so walking never changes y. At speed 2 a
    // 0.05 s frame moves the pig at most 0.1 units.
    eng::vec3 flatTarget(target.x, position.y, target.z);
    t.SetPosition(eng::MoveTowards(position, flatTarget, speedMove * dt));

    eng::vec3 toTarget = flatTarget - t.Position();
    // Standing exactly on the waypoint leaves no direction to normalize, so the heading stays as
    // it was.
    if (glm::length(toTarget) > 1e-6f) {
        eng::vec3 forward = eng::RotateTowards(t.Forward(), glm::normalize(toTarget), SpeedRotate * dt);
        // Upright only: a waypoint above or below never tips the pig.
        forward.y = 0;
        if (glm::length(forward) > 1e-6f) t.SetRotation(eng::LookRotation(glm::normalize(forward)));
    }
    return eng::FlatDistance(t.Position(), target) < kReachDistance;
}

eng::Sequence PigsterCantin::RunEventFollowPath() {
    eng::SceneObject* waypoint = Waypoint(indexPath);
    if (!waypoint) co_return;
    target = waypoint->GetTransform().Position();
    for (;;) {
        if (StepTowardsTarget(GetWorld().Time().deltaTime)) {
            int count = path ? path->GetTransform().ChildCount() : 0;
            // With 4 waypoints, index 3 leads to (3 + 1) % 4 = 0 and the circuit starts over. The
            // count is read afresh at each arrival; a count of 0 skips the modulo, which would
            // divide by zero, and Waypoint then logs the problem and the circuit ends.
            indexPath = count > 0 ? (indexPath + 1) % count : 0;
            waypoint = Waypoint(indexPath);
            if (!waypoint) co_return;
            target = waypoint->GetTransform().Position();
        }
        co_await eng::NextFrame();
    }
}

void PigsterCantin::OnTriggerEnter(eng::Collider& other) {
    if (!other.Object().CompareTag("Player") || isFreeze || isKilling || !GameManager::CanStartDeath())
        return;
    EventAttack();
    GameManager::ins->isGamePlay = false;
}

void PigsterCantin::EventAttack() {
    if (isKilling) return;
    isKilling = true;
    if (MenuManager::ins && MenuManager::ins->panelGamePlay)
        MenuManager::ins->panelGamePlay->SetActive(false);
    // Stops the circuit so the pig stays where it made contact. It has to precede the start of
    // DelayKill, which it would otherwise stop as well.
    StopAllSequences();
    if (cameraAttack) cameraAttack->SetActive(true);
    ani.SetTrigger("Idle");
    StartSequence(DelayKill());
}

eng::Sequence PigsterCantin::DelayKill() {
    co_await eng::WaitSeconds(kCameraDelay);
    StartSequence(EventCameraAttack());
}

eng::Sequence PigsterCantin::EventCameraAttack() {
    co_await eng::WaitSeconds(kKillDelay);
    ani.SetTrigger("Kill");
    if (audioPig) audioPig->Play();
    co_await eng::WaitSeconds(kShakeDelay);
    // Only the shake depends on these two; without them the timeline still goes on to the lose
    // panel.
    if (CameraShake::ins && cameraAttack)
        CameraShake::ins->EffectCamera(*cameraAttack, kShakeSeconds, kShakeMagnitude);
    ani.SetTrigger("Idle");
    co_await eng::WaitSeconds(kLoseDelay);
    if (MenuManager::ins && MenuManager::ins->panelLose) MenuManager::ins->panelLose->SetActive(true);
    AudioManager::PlayCue(TypeSound::Lose);
}

void PigsterCantin::EventFreeze() {
    // Stopping the sequences mid-kill would leave the player dead with no lose panel.
    if (isKilling) return;
    if (freeze) freeze->SetActive(true);
    isFreeze = true;
    StopAllSequences();
    ani.SetTrigger("Idle");
}
