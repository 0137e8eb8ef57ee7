/*
 * Moves a row of cars by a single number: TrainRun adds speed times frame time to
 * distanceTravelled while isMove and isGamePlay hold, and SetPosFirst turns that distance into a
 * position and heading for each car. The track has to be built before cars can be placed. The
 * short run and the boarded run both pass through EventRun, which keeps one TrainRun at a time.
 * isBoarded and isCrashed are never cleared here, so boarding and crash happen once.
 */
#include "creatures/ControlTrain.h"

#include <cmath>
#include <limits>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/MenuManager.h"
#include "creatures/ControlPigster.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/World.h"
#include "player/CameraShake.h"
#include "player/ControlPlayer.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(ControlTrain, eng::Component) {
    d.Field("trackPath", &ControlTrain::trackPath);
    d.Field("speedMove", &ControlTrain::speedMove);
    d.Field("toaTau", &ControlTrain::toaTau);
    d.Field("offset", &ControlTrain::offset);
    d.Field("controlPigster", &ControlTrain::controlPigster);
    d.Field("audioRun", &ControlTrain::audioRun);
    d.Field("clipBreak", &ControlTrain::clipBreak);
    d.Field("distanceTravelled", &ControlTrain::distanceTravelled);
    d.Field("isMove", &ControlTrain::isMove);
    d.Field("ani", &ControlTrain::ani);
    d.Field("cameraTrain", &ControlTrain::cameraTrain);
    d.Field("carMass", &ControlTrain::carMass);
    d.Op("EventRunShort", &ControlTrain::EventRunShort);
    d.Op("PlayerOnTrain", &ControlTrain::PlayerOnTrain);
}

void ControlTrain::OnFirstActivate() {
    BuildTrack();
    distanceTravelled = 0;
    SetPosFirst();
}

// The children's positions are copied, so moving them later does not bend the track. A list that
// is too short is logged and still stored; SetPosFirst then sees fewer than two points and leaves
// the cars alone.
void ControlTrain::BuildTrack() {
    std::vector<eng::vec3> points;
    if (trackPath) {
        auto& t = trackPath->GetTransform();
        for (int i = 0; i < t.ChildCount(); ++i)
            points.push_back(t.Child(i)->Position());
    }
    if (points.size() < 2)
        eng::Log::ErrorF("ControlTrain on ", Object().Path(), ": the track (trackPath ",
                         trackPath ? trackPath->Path() : std::string("not set"), ") has ", points.size(),
                         " point(s), at least 2 needed; the cars stay where they are");
    track.SetPoints(std::move(points));
}

void ControlTrain::SetPosFirst() {
    // Without a track there is nowhere to put the cars: they keep their content placement.
    if (track.Points().size() < 2) return;
    for (size_t i = 0; i < toaTau.size(); ++i) {
        eng::SceneObject* car = toaTau[i].Get();
        if (!car) continue;
        // With distanceTravelled 12 and offset -5 the first three cars stand at 12, 7 and 2. At
        // distance 0 they ask for 0, -5 and -10, so PointAt also receives negative distances.
        float d = distanceTravelled + offset * static_cast<float>(i);
        auto& t = car->GetTransform();
        eng::vec3 p = track.PointAt(d);
        t.SetPosition(eng::vec3(p.x, t.Position().y, p.z));
        if (carPoses.size() < toaTau.size()) carPoses.resize(toaTau.size());
        CarPose& memo = carPoses[i];
        const eng::quat read = t.Rotation();
        const eng::quat along = track.RotationAt(d);
        // The angles are converted again when the rotation differs from the one read last time. A
        // car that has just been turned is therefore converted once more on the next call, and
        // reuses the result while it stays unturned.
        if (!memo.known || read != memo.read) memo.own = eng::QuatToEuler(read);
        if (!memo.known || along != memo.track) memo.heading = eng::QuatToEuler(along).y;
        const eng::vec3 angles(memo.own.x, memo.heading, memo.own.z);
        const eng::quat parent = t.Parent() ? t.Parent()->Rotation() : eng::quat(1, 0, 0, 0);
        // The same angles under the same parent onto the same rotation would change nothing.
        const bool same =
            memo.known && angles == memo.set && parent == memo.parent && t.LocalRotation() == memo.local;
        memo.known = true;
        memo.read = read;
        memo.track = along;
        if (same) continue;
        t.SetEulerAngles(angles);
        memo.set = angles;
        // The local rotation is read back after the set, so a car turned by other code fails the
        // comparison next time and is set again.
        memo.local = t.LocalRotation();
        memo.parent = parent;
    }
}

// distanceTravelled is not reset, so a new run goes on from where the cars stand.
void ControlTrain::EventRun(float time, float speed) {
    if (isCrashed) return;
    // Two runs at once would advance the cars twice per frame.
    StopSequence(runSequence);
    runSequence = StartSequence(TrainRun(time, speed));
}

void ControlTrain::EventRunShort() {
    // With speedMove 10 this is 7 units per second, about 21 units in 3 seconds.
    EventRun(kShortRunSeconds, speedMove * kShortRunSpeedShare);
}

eng::Sequence ControlTrain::TrainRun(float time, float speed) {
    float remaining = time;
    isMove = true;
    ani.SetBool("Run", true);
    if (audioRun) audioRun->Play();
    for (;;) {
        // Time is counted in the same branch as the movement, so a halt in play uses up none of
        // the run. Clearing isMove from outside suspends the loop without ending it.
        if (isMove && GameManager::ins && GameManager::ins->isGamePlay) {
            float dt = GetWorld().Time().deltaTime;
            distanceTravelled += speed * dt;
            SetPosFirst();
            // An infinite time stays infinite after the subtraction, so the boarded run never ends
            // here. The check follows the move: with 0.01 s left, a 0.02 s frame still moves the
            // cars for the full 0.02 s.
            remaining -= dt;
            if (remaining <= 0) {
                isMove = false;
                ani.SetBool("Run", false);
                AudioManager::PlayCue(TypeSound::TauHu);
                if (audioRun) audioRun->Stop();
                co_return;
            }
        }
        co_await eng::NextFrame();
    }
}

void ControlTrain::PlayerOnTrain() {
    // Picking a car after the video (or the reverse) would start a second run.
    if (isBoarded || isCrashed) return;
    PlayerManager* player = PlayerManager::ins;
    eng::SceneObject* firstCar = toaTau.empty() ? nullptr : toaTau[0].Get();
    if (!player || !firstCar) {
        eng::Log::ErrorF("ControlTrain on ", Object().Path(), ": ",
                         !player ? "no player" : "no first car (toaTau)", "; the player cannot board");
        return;
    }
    // Set after the checks, so a call that found no player or no first car can be repeated.
    isBoarded = true;
    for (auto& car : toaTau)
        if (car) car->SetLayer(0);

    ControlPlayer* control = player->controlPlayer.Get();
    float halfHeight = 0;
    if (control) {
        control->canMove = false;
        if (control->characterController) halfHeight = control->characterController->height * 0.5f;
    }
    auto& body = player->GetTransform();
    // As a child of the car the player travels with it when SetPosFirst moves it. A controller 2
    // units tall puts the player 1 unit above the car's position; without a controller the offset
    // is 0.
    body.SetParent(&firstCar->GetTransform(), true);
    body.SetPosition(firstCar->GetTransform().Position() + eng::vec3(0, halfHeight, 0));

    SetPigSpeed(kBoardedPigSpeed);
    if (ControlPigster* pig = controlPigster.Get(); pig && pig->audioPig) {
        pig->audioPig->SetClip(pig->clipHuHet);
        pig->audioPig->Play();
    }
    if (MenuManager::ins && MenuManager::ins->btnJump) MenuManager::ins->btnJump->SetActive(false);
    StartSequence(DelayMove());
}

eng::Sequence ControlTrain::DelayMove() {
    co_await eng::WaitSeconds(kBoardDelay);
    if (PlayerManager::ins && PlayerManager::ins->controlPlayer)
        PlayerManager::ins->controlPlayer->canMove = true;
    EventRun(std::numeric_limits<float>::infinity(), speedMove);
}

void ControlTrain::SetPigSpeed(float unitsPerSecond) {
    ControlPigster* pig = controlPigster.Get();
    if (!pig || !pig->navAgent) {
        eng::Log::ErrorF("ControlTrain on ", Object().Path(), ": ",
                         !pig ? "no pig (controlPigster)" : "the pig has no navAgent", "; its speed stays");
        return;
    }
    pig->navAgent->SetSpeed(unitsPerSecond);
}

void ControlTrain::StopForEnd() {
    isMove = false;
    SetPigSpeed(0);
    if (audioRun) audioRun->Stop();
    if (ControlPigster* pig = controlPigster.Get()) {
        if (pig->audioPig) pig->audioPig->Stop();
        if (pig->audioPigRun) pig->audioPigRun->Stop();
    }
}

void ControlTrain::OnTriggerEnter(eng::Collider& other) {
    if (!other.Object().CompareTag("BoxEndGame") || isCrashed) return;
    // A train halted by a death does not end the chapter over the lose panel.
    if (!GameManager::ins || !GameManager::ins->isGamePlay) return;
    Crash();
}

void ControlTrain::Crash() {
    isCrashed = true;
    // Ends TrainRun, which would otherwise keep placing the cars on the track against the physics,
    // and a DelayMove still waiting.
    StopAllSequences();
    if (MenuManager::ins && MenuManager::ins->panelGamePlay)
        MenuManager::ins->panelGamePlay->SetActive(false);
    if (audioRun) {
        audioRun->SetClip(clipBreak);
        audioRun->loop = false;
        audioRun->Play();
    }
    ani.SetTrigger("Break");

    auto& random = eng::Random::Global();
    for (auto& carRef : toaTau) {
        eng::SceneObject* car = carRef.Get();
        if (!car) continue;
        // Physics engines commonly need a convex shape for a mesh on a dynamic body, and a trigger
        // would not collide, so both are changed before the body is released.
        if (auto* mesh = car->GetComponent<eng::MeshCollider>()) {
            mesh->convex = true;
            mesh->isTrigger = false;
        }
        auto* body = car->GetComponent<eng::Rigidbody>();
        // A car that already has a body keeps its own mass. An impulse of 200 gives mass 1 a speed
        // of 200 units per second, and mass 20 a speed of 10.
        if (!body) {
            body = &car->AddComponent<eng::Rigidbody>();
            body->mass = carMass;
        }
        body->isKinematic = false;
        body->AddImpulse(random.UnitVector() * random.Range(kCrashImpulseMin, kCrashImpulseMax));
    }

    if (eng::SceneObject* camera = cameraTrain.Get()) {
        // Detached with its world pose kept, so that a parent flung away does not take the camera
        // along.
        camera->GetTransform().SetParent(nullptr, true);
        if (CameraShake::ins)
            CameraShake::ins->EffectCamera(*camera, kCrashShakeSeconds, kCrashShakeMagnitude);
        camera->SetActive(true);
    }
    if (GameManager::ins) GameManager::ins->actionEndGame.Invoke();
}
