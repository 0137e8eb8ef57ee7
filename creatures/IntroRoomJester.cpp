/*
 * Plays the jester's room as a chain of sequences: the trigger starts the cut-scene, the cut-scene
 * starts the run, and arrival at the door starts both the delayed chase and a per-frame distance
 * check. The chase only steers the agent; the kill belongs to the distance check, so ending the
 * chase does not make the jester harmless. isCheckingDistance and isKilling keep that check
 * single, and isKillArmed lets it kill at a time when no new death may start. SetPlayerControl is
 * shared by the cut-scene and the kill.
 */
#include "creatures/IntroRoomJester.h"

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/MenuManager.h"
#include "menus/TutorialAction.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/World.h"
#include "player/ControlCamera.h"
#include "player/ControlPlayer.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(IntroRoomJester, MissionManager) {
    d.Field("camIntro", &IntroRoomJester::camIntro);
    d.Field("aniJester", &IntroRoomJester::aniJester);
    d.Field("targetCua", &IntroRoomJester::targetCua);
    d.Field("speedMoveJester", &IntroRoomJester::speedMoveJester);
    d.Field("speedMoveRotate", &IntroRoomJester::speedMoveRotate);
    d.Field("aniDoorJester", &IntroRoomJester::aniDoorJester);
    d.Field("aniDoorRoom1", &IntroRoomJester::aniDoorRoom1);
    d.Field("navJester", &IntroRoomJester::navJester);
    d.Field("distanceJesterAttack", &IntroRoomJester::distanceJesterAttack);
    d.Field("cameraJesterAttack", &IntroRoomJester::cameraJesterAttack);
    d.Field("pianoJester", &IntroRoomJester::pianoJester);
    d.Field("audioJester", &IntroRoomJester::audioJester);
    d.Field("audioJester2", &IntroRoomJester::audioJester2);
    d.Field("jesterRun", &IntroRoomJester::jesterRun);
    d.Field("jesterAttack", &IntroRoomJester::jesterAttack);
    d.Field("musicBgRoom1", &IntroRoomJester::musicBgRoom1);
    d.Field("jesterAttack2", &IntroRoomJester::jesterAttack2);
    d.Field("isInFirstRoom", &IntroRoomJester::isInFirstRoom);
    d.Op("StopSequenceJesterChase", &IntroRoomJester::StopSequenceJesterChase);
}

void IntroRoomJester::SetPlayerControl(bool on) {
    auto* player = PlayerManager::ins;
    if (!player) return;
    if (player->controlPlayer) player->controlPlayer->isControl = on;
    if (player->controlCamera) player->controlCamera->isControl = on;
}

eng::SceneObject* IntroRoomJester::Jester() const {
    auto* animator = aniJester.Get();
    return animator ? &animator->Object() : nullptr;
}

void IntroRoomJester::OnTriggerEnter(eng::Collider& other) {
    if (!other.Object().CompareTag("Player") || isInFirstRoom) return;
    // Raised before the sequence starts, so leaving and re-entering during the cut-scene cannot
    // start a second one.
    isInFirstRoom = true;
    StartSequence(EventIntro());
}

eng::Sequence IntroRoomJester::EventIntro() {
    if (TutorialAction::ins) TutorialAction::ins->ShowTutorialAction(true, kIntroBubble);
    SetPlayerControl(false);
    if (MenuManager::ins) MenuManager::ins->ActiveCutScene(false);
    if (camIntro) camIntro->SetActive(true);
    co_await eng::WaitSeconds(kHeadTurnDelay);
    if (pianoJester) pianoJester->Pause();
    aniJester.SetTrigger("QuayDau");
    co_await eng::WaitSeconds(kRunDelay);
    // Started, not awaited, so the run goes on beside the remaining waits. Counted from the entry,
    // the run begins at 1 + 3 = 4 s, the room's door shuts at 10 s and the view returns at 13 s,
    // wherever the jester is by then.
    StartSequence(EventRun());
    co_await eng::WaitSeconds(kRoomDoorDelay);
    aniDoorRoom1.SetTrigger("Close");
    co_await eng::WaitSeconds(kHandBackDelay);
    if (camIntro) camIntro->SetActive(false);
    // A player killed during the cut-scene gets neither the controls nor the HUD back.
    if (GameManager::CanStartDeath()) {
        if (MenuManager::ins) MenuManager::ins->ActiveCutScene(true);
        SetPlayerControl(true);
    }
    // Stands outside the death test, so the music changes even for a player killed during the
    // cut-scene.
    if (AudioManager::ins) AudioManager::ins->PlayMusic(musicBgRoom1);
}

void IntroRoomJester::StartRunLoop() {
    if (!audioJester) return;
    audioJester->SetClip(jesterRun);
    audioJester->loop = true;
    audioJester->Play();
}

bool IntroRoomJester::StepToDoor(float dt) {
    auto* jester = Jester();
    if (!jester || !targetCua) return false;
    auto& t = jester->GetTransform();
    eng::vec3 position = t.Position();
    eng::vec3 target = targetCua->GetTransform().Position();
    // The door point is brought to the jester's own height, so the run never lifts or sinks it. A
    // speed of 3 and a 0.02 s frame give a step of at most 0.06 units.
    eng::vec3 flat(target.x, position.y, target.z);
    t.SetPosition(eng::MoveTowards(position, flat, speedMoveJester * dt));
    eng::vec3 toTarget = flat - t.Position();
    toTarget.y = 0;
    // On the target itself the direction has no length and normalizing it would divide by zero, so
    // the jester keeps its last heading.
    if (glm::length(toTarget) > 1e-6f) {
        eng::vec3 forward = eng::RotateTowards(t.Forward(), glm::normalize(toTarget), speedMoveRotate * dt);
        forward.y = 0;
        if (glm::length(forward) > 1e-6f) t.SetRotation(eng::LookRotation(glm::normalize(forward)));
    }
    return eng::FlatDistance(t.Position(), target) < kReachDistance;
}

eng::Sequence IntroRoomJester::EventRun() {
    aniDoorJester.SetTrigger("Open");
    StartRunLoop();
    aniJester.SetTrigger("Run");
    // StepToDoor only returns false when either object is absent, so without this test the loop
    // below would wait silently for an arrival that cannot come.
    if (!Jester() || !targetCua) {
        eng::Log::ErrorF("IntroRoomJester on ", Object().Path(), ": no ",
                         !Jester() ? "jester (aniJester)" : "door point (targetCua)",
                         "; the jester never reaches its door and never chases");
        co_return;
    }
    for (;;) {
        if (StepToDoor(GetWorld().Time().deltaTime)) {
            aniDoorJester.SetTrigger("Close");
            if (audioJester) audioJester->Pause();
            // The handle names this sequence alone, so stopping the chase leaves the distance
            // check started next running.
            sequenceJesterChase = StartSequence(CountTimeJesterChase());
            StartDistanceCheck();
            co_return;
        }
        co_await eng::NextFrame();
    }
}

eng::Sequence IntroRoomJester::CountTimeJesterChase() {
    co_await eng::WaitSeconds(kChaseDelay);
    aniDoorJester.SetTrigger("Open");
    aniJester.SetTrigger("Run");
    // Arrival paused the running sound, so the loop has to be started again for the chase.
    StartRunLoop();
    if (!navJester) {
        eng::Log::ErrorF("IntroRoomJester on ", Object().Path(),
                         ": no agent (navJester); the jester cannot chase");
        co_return;
    }
    // The run to the door moved the transform directly; from here on the agent does the moving.
    navJester->SetEnabled(true);
    for (;;) {
        if (navJester && PlayerManager::ins)
            navJester->SetDestination(PlayerManager::ins->GetTransform().Position());
        co_await eng::NextFrame();
    }
}

// Ends the wait or the steering and nothing more: the agent stays enabled if the chase had already
// enabled it, and the distance check goes on. Stopped within the 30 s wait, the jester's door
// stays shut.
void IntroRoomJester::StopSequenceJesterChase() {
    StopSequence(sequenceJesterChase);
}

void IntroRoomJester::StartDistanceCheck() {
    // The arrival and the tower room's death may both ask; one check kills once.
    if (isCheckingDistance || isKilling) return;
    isCheckingDistance = true;
    StartSequence(CheckDistancePlayer());
}

void IntroRoomJester::ArmKill() {
    // Raised before the check is requested, so even the first pass of a newly started check sees
    // it; a check already running picks it up on its next pass.
    isKillArmed = true;
    StartDistanceCheck();
}

eng::Sequence IntroRoomJester::CheckDistancePlayer() {
    for (;;) {
        auto* jester = Jester();
        if (jester && PlayerManager::ins) {
            // Measured on x and z only. With a reach of 2, a player offset by 1 in x, 5 in y and 1
            // in z is about 1.41 away and is caught, although the true distance is about 5.2.
            float d = eng::FlatDistance(jester->GetTransform().Position(),
                                        PlayerManager::ins->GetTransform().Position());
            // No kill after another death or once the chapter's end has begun, unless the tower room's
            // death already claimed this one.
            if (d <= distanceJesterAttack && (isKillArmed || GameManager::CanStartDeath())) break;
        }
        co_await eng::NextFrame();
    }
    // Nothing lowers isKilling again, so StartDistanceCheck keeps refusing after
    // isCheckingDistance is cleared, and the jester kills at most once.
    isKilling = true;
    isCheckingDistance = false;
    aniJester.SetTrigger("Attack");
    if (GameManager::ins) GameManager::ins->isGamePlay = false;
    SetPlayerControl(false);
    if (MenuManager::ins && MenuManager::ins->panelGamePlay)
        MenuManager::ins->panelGamePlay->SetActive(false);
    if (cameraJesterAttack) cameraJesterAttack->SetActive(true);
    co_await eng::WaitSeconds(kAttackSoundDelay);
    if (audioJester) {
        audioJester->SetClip(jesterAttack);
        // StartRunLoop left this source looping; unless that is cleared, the attack sound would
        // repeat behind the lose panel.
        audioJester->loop = false;
        audioJester->Play();
    }
    // Repeats the assignment made at the contact, which overrides anything that switched play back
    // on during the half second between.
    if (GameManager::ins) GameManager::ins->isGamePlay = false;
    co_await eng::WaitSeconds(kLoseDelay);
    if (MenuManager::ins && MenuManager::ins->panelLose) MenuManager::ins->panelLose->SetActive(true);
    AudioManager::PlayCue(TypeSound::Lose);
}
