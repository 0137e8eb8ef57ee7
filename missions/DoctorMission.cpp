/*
 * Runs the doctor's part of the syringe mission as two timed sequences. The first freezes the
 * player for the talk, hands out the syringes and returns control. The second, started at most
 * once, clears the tray, opens the door and walks him along the waypoints to a final turn. Between
 * them, the slot methods give access to the places where deliveries go. Most scene references are
 * optional: a missing one skips its step, and some are logged.
 */
#include "missions/DoctorMission.h"

#include "core/GameManager2.h"
#include "core/MenuManager.h"
#include "menus/PopupManager.h"
#include "missions/DoorManager.h"
#include "missions/MissionKimTiem.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Tween.h"
#include "platform/runtime/World.h"
#include "platform/store/PrefsStore.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(DoctorMission, eng::Component) {
    d.Field("missionKimTiem", &DoctorMission::missionKimTiem);
    d.Field("ani", &DoctorMission::ani);
    d.Field("boxPutKimTiem", &DoctorMission::boxPutKimTiem);
    d.Field("audioTut", &DoctorMission::audioTut);
    d.Field("audioFindJester", &DoctorMission::audioFindJester);
    d.Field("posPutKimTiem", &DoctorMission::posPutKimTiem);
    d.Field("doorMission", &DoctorMission::doorMission);
    d.Field("pathDoctorMove", &DoctorMission::pathDoctorMove);
    d.Field("speedMoveDoctor", &DoctorMission::speedMoveDoctor);
    d.Field("speedRotateDoctor", &DoctorMission::speedRotateDoctor);
    d.Field("countPath", &DoctorMission::countPath);
    d.Op("EventTut", &DoctorMission::EventTut);
    d.Op("StartMission", &DoctorMission::StartMission);
    d.Op("EventAudioFindJester", &DoctorMission::EventAudioFindJester);
    d.Op("ShowBoxPutKimTiem", &DoctorMission::ShowBoxPutKimTiem);
    d.Op("PlayerFinishMission", &DoctorMission::PlayerFinishMission);
    d.Op("EventFinishMissionPickKimTiem", &DoctorMission::EventFinishMissionPickKimTiem);
}

// Indexes run from 0, so with four children 3 is the last slot and 4 gives null, as does a missing
// parent object.
eng::SceneObject* DoctorMission::Slot(int index) const {
    if (!posPutKimTiem || index < 0 || index >= posPutKimTiem->GetTransform().ChildCount()) return nullptr;
    return &posPutKimTiem->GetTransform().Child(index)->Object();
}

int DoctorMission::SlotCount() const {
    return posPutKimTiem ? posPutKimTiem->GetTransform().ChildCount() : 0;
}

void DoctorMission::EventTut() {
    StartSequence(RunEventTut());
}

// Takes the controls and the HUD first, then waits out the talk. The stored mark, the camera
// switch-off and the hand-out happen even if the player died meanwhile; only the steps after the
// death check are skipped.
eng::Sequence DoctorMission::RunEventTut() {
    PlayerManager::SetControl(false);
    if (MenuManager::ins) MenuManager::ins->ActiveCutScene(false);
    if (audioTut) audioTut->Play();
    ani.SetTrigger("Talk");
    co_await eng::WaitSeconds(kTalkSeconds);
    eng::PrefsStore::Main().SetInt(kKeyStartMissionKimTiem, 1);
    if (auto* mission = missionKimTiem.Get(); mission && mission->cameraStartMission)
        mission->cameraStartMission->SetActive(false);
    StartMission();
    // After a death the lose sequence owns the HUD and the controls: nothing is handed back, and no
    // offer opens over the lose panel.
    if (!GameManager::CanStartDeath()) co_return;
    if (MenuManager::ins) MenuManager::ins->ActiveCutScene(true);
    PlayerManager::SetControl(true);
    PopupManager::InitPopupAt(kPopupGetKimTiem);
}

void DoctorMission::StartMission() {
    ani.SetTrigger("ChiaTay");
}

void DoctorMission::EventAudioFindJester() {
    if (!audioTut) {
        eng::Log::ErrorF("DoctorMission on ", Object().Path(), ": no voice source (audioTut)");
        return;
    }
    audioTut->SetClip(audioFindJester);
    audioTut->Play();
}

void DoctorMission::ShowBoxPutKimTiem() {
    if (boxPutKimTiem) boxPutKimTiem->SetActive(true);
}

void DoctorMission::StartFinishMission() {
    if (isWalkOff) return;
    // Set before the sequence starts and not reset here, so the two finish events can both fire
    // and still give one walk-off.
    isWalkOff = true;
    StartSequence(FinishMission());
}

// Moves first, then turns towards what is left of the way. At speed 1 and a 0.02 s frame he
// advances 0.02 units and, at 3 radians per second, turns by at most 0.06 radians.
bool DoctorMission::StepTowards(const eng::vec3& point, float dt) {
    auto& t = GetTransform();
    eng::vec3 position = t.Position();
    // The waypoint's height is replaced by his own, so a path placed above or below the floor
    // doesn't lift or sink him.
    eng::vec3 target(point.x, position.y, point.z);
    t.SetPosition(eng::MoveTowards(position, target, speedMoveDoctor * dt));
    eng::vec3 toTarget = target - t.Position();
    // Once he stands on the target there is no direction left to normalize, so he keeps his
    // rotation. The levelled forward vector below is checked for the same reason.
    if (glm::length(toTarget) > 1e-6f) {
        eng::vec3 forward = eng::RotateTowards(t.Forward(), glm::normalize(toTarget), speedRotateDoctor * dt);
        forward.y = 0;
        if (glm::length(forward) > 1e-6f) t.SetRotation(eng::LookRotation(glm::normalize(forward)));
    }
    return eng::FlatDistance(t.Position(), target) < kReachDistance;
}

eng::Sequence DoctorMission::FinishMission() {
    if (posPutKimTiem) posPutKimTiem->SetActive(false);
    if (boxPutKimTiem) boxPutKimTiem->SetActive(false);
    ani.SetTrigger("RutTay");
    if (doorMission)
        doorMission->EventOpenDoor();
    else
        eng::Log::ErrorF("DoctorMission on ", Object().Path(), ": no mission door (doorMission) to open");
    co_await eng::WaitSeconds(kWalkDelay);
    ani.SetTrigger("Walk");
    if (GameManager2::ins && GameManager2::ins->uiMissionKimTiem)
        GameManager2::ins->uiMissionKimTiem->SetActive(false);
    // A missing path counts as zero waypoints: the loop is skipped and he goes straight to the
    // final turn.
    const int count = pathDoctorMove ? pathDoctorMove->GetTransform().ChildCount() : 0;
    if (count == 0)
        eng::Log::ErrorF("DoctorMission on ", Object().Path(),
                         ": the walk-off path (pathDoctorMove) has no waypoints");
    // countPath comes from content and is checked before it is used as a child index. A value
    // equal to count is accepted and means there is nothing left to walk.
    if (countPath < 0 || countPath > count) {
        eng::Log::ErrorF("DoctorMission on ", Object().Path(), ": countPath ", countPath,
                         " outside the path's ", count, " waypoints; starting from the first");
        countPath = 0;
    }
    while (countPath < count) {
        eng::vec3 point = pathDoctorMove->GetTransform().Child(countPath)->Position();
        // Reaching a waypoint moves on to the next from the following frame; reaching the last one
        // leaves at once without waiting another frame. The position is read anew each frame, so a
        // moved waypoint is followed.
        if (StepTowards(point, GetWorld().Time().deltaTime) && ++countPath == count) break;
        co_await eng::NextFrame();
    }
    // The turn isn't awaited: the idle animation is triggered while he is still turning over the
    // two seconds.
    eng::TweenLocalRotate(GetTransform(), eng::EulerToQuat(eng::vec3(0, kFinalYaw, 0)), kFinalTurnSeconds);
    ani.SetTrigger("Idle");
}
