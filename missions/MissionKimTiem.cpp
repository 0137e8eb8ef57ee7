/*
 * Runs a fetch-and-deliver mission as a queue. Entering the volume calls EventStartMission, which
 * reveals the syringes; EventCountKimTiem appends each picked one to listKimTiem, and CheckMission
 * moves the front one into the doctor's slot numbered countKimTiemPut. The delivery that brings
 * that count to Target() finishes the mission, while FinishMission reaches the end state directly
 * for the replay. Both routes set isMissionStart and isFinishMission, which keep the start and the
 * deliveries from running again.
 */
#include "missions/MissionKimTiem.h"

#include <cmath>

#include "core/GameManager2.h"
#include "core/GameManagerGame1.h"
#include "core/HintManager.h"
#include "core/MenuManager.h"
#include "menus/PopupManager.h"
#include "menus/TutorialAction.h"
#include "missions/DoctorMission.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Log.h"
#include "player/ControlFlycam.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(MissionKimTiem, MissionManager) {
    d.Field("isMissionStart", &MissionKimTiem::isMissionStart);
    d.Field("isFinishMission", &MissionKimTiem::isFinishMission);
    d.Field("aniButtonDoor", &MissionKimTiem::aniButtonDoor);
    d.Field("allFinishMission", &MissionKimTiem::allFinishMission);
    d.Field("countItemKimTiem", &MissionKimTiem::countItemKimTiem);
    d.Field("kimTiem", &MissionKimTiem::kimTiem);
    d.Field("boxStartMission", &MissionKimTiem::boxStartMission);
    d.Field("cameraStartMission", &MissionKimTiem::cameraStartMission);
    d.Field("aniDoorFlycam", &MissionKimTiem::aniDoorFlycam);
    d.Field("doctorMission", &MissionKimTiem::doctorMission);
    d.Field("listKimTiem", &MissionKimTiem::listKimTiem);
    d.Field("kimTiemPlayer", &MissionKimTiem::kimTiemPlayer);
    d.Field("countKimTiemPut", &MissionKimTiem::countKimTiemPut);
    d.Op("EventStartMission", &MissionKimTiem::EventStartMission);
    d.Op("CheckMission", &MissionKimTiem::CheckMission);
    d.Op("FinishMission", &MissionKimTiem::FinishMission);
}

namespace {

void SetActive(const eng::Ref<eng::SceneObject>& o, bool active) {
    if (o) o->SetActive(active);
}

} // namespace

void MissionKimTiem::Missing(const char* what) const {
    eng::Log::ErrorF("MissionKimTiem on ", Object().Path(), ": no ", what);
}

// The content value is a float, so it is rounded rather than cut off: 3.9999 gives 4, where a
// plain cast would give 3.
int MissionKimTiem::Target() const {
    return static_cast<int>(std::lround(allFinishMission));
}

void MissionKimTiem::OnCreate() {
    ActionFinishMission.Add(this, [this] { FinishMission(); });
}

// Only reports a mismatch and changes nothing: with 5 syringes and 4 slots it logs here, and
// CheckMission later counts the fifth without placing it in a slot.
void MissionKimTiem::OnFirstActivate() {
    DoctorMission* doctor = doctorMission.Get();
    if (!doctor) {
        Missing("doctor (doctorMission)");
        return;
    }
    int slots = doctor->SlotCount();
    if (slots < Target())
        eng::Log::ErrorF("MissionKimTiem on ", Object().Path(), ": ", Target(),
                         " syringes to deliver but the doctor's ", "posPutKimTiem has ", slots, " slots");
}

void MissionKimTiem::OnTriggerEnter(eng::Collider& other) {
    if (other.Object().CompareTag("Player")) EventStartMission();
}

void MissionKimTiem::EventStartMission() {
    // FinishMission sets this flag too, so walking into the room after a replay starts neither the
    // doors nor the talk again.
    if (isMissionStart) return;
    isMissionStart = true;
    for (auto& k : kimTiem)
        SetActive(k, true);
    for (auto& a : aniButtonDoor)
        a.SetTrigger("Open");
    aniDoorFlycam.SetTrigger("Close");
    SetActive(cameraStartMission, true);
    if (DoctorMission* doctor = doctorMission.Get())
        doctor->EventTut();
    else
        Missing("doctor (doctorMission); no talk");
}

void MissionKimTiem::EventCountKimTiem(eng::SceneObject& _kimTiem) {
    countItemKimTiem += 1;
    if (auto* game = GameManager2::ins)
        GameManagerGame1::ShowCount(game->txtMissionKimTiem, static_cast<int>(countItemKimTiem), Target());
    // Hiding the object does not end its use: the queue keeps a reference, and CheckMission shows
    // it again once it sits in a slot.
    listKimTiem.emplace_back(&_kimTiem);
    _kimTiem.SetActive(false);
    // Both sides are floats and the count moves in steps of 1, so allFinishMission must be a whole
    // number for the bubble to appear.
    if (countItemKimTiem == allFinishMission && TutorialAction::ins)
        TutorialAction::ins->ShowTutorialAction(true, kTutorialAllPicked);
}

void MissionKimTiem::CheckMission() {
    if (isFinishMission || listKimTiem.empty()) return;
    // Copied out before the erase, because a reference to the front element would no longer be
    // valid after it.
    eng::Ref<eng::SceneObject> kim = listKimTiem.front();
    listKimTiem.erase(listKimTiem.begin());
    DoctorMission* doctor = doctorMission.Get();
    // Looked up before the count goes up, so the first delivery uses slot 0 and the third uses
    // slot 2.
    eng::SceneObject* slot = doctor ? doctor->Slot(countKimTiemPut) : nullptr;
    if (kim && slot) {
        // The parent comes first because the zero position and identity rotation below are local
        // to it; together they put the syringe exactly on the slot.
        kim->SetParent(slot);
        kim->GetTransform().SetLocalPosition(eng::vec3(0));
        kim->GetTransform().SetLocalRotation(eng::IdentityQuat());
        kim->SetActive(true);
    } else if (kim) {
        // Content short of slots: the delivery still counts, the syringe just is not shown.
        eng::Log::ErrorF("MissionKimTiem on ", Object().Path(), ": no slot ", countKimTiemPut,
                         " at the doctor for syringe ", kim->Path());
    }
    countKimTiemPut += 1;
    // With a target of 3, deliveries one and two open the popup and return; the third goes on to
    // finish the mission.
    if (countKimTiemPut != Target()) {
        PopupManager::InitPopupAt(kPopupGetKimTiem);
        return;
    }
    isFinishMission = true;
    if (doctor)
        doctor->StartFinishMission();
    else
        Missing("doctor (doctorMission); no walk-off, no door");
    GameManager::FinishMissionProgress();
    if (HintManager::ins) HintManager::ins->LoadHint("Miss_5");
    // The colour mission's counter shows from here on, as it does after the replay.
    if (auto* game = GameManager2::ins) SetActive(game->uiMissionColorThuoc, true);
}

// Ends as CheckMission does, with StartFinishMission and the same hint, but leaves out
// FinishMissionProgress so a replay records nothing here. It also sets up the drone and its
// controls.
void MissionKimTiem::FinishMission() {
    isMissionStart = true;
    isFinishMission = true;
    for (auto& a : aniButtonDoor)
        a.SetTrigger("Open");
    aniDoorFlycam.SetTrigger("Close");

    if (GameManager::ins) GameManager::ins->isFlycam = true;
    if (PlayerManager::ins) SetActive(PlayerManager::ins->controlFlyCam, true);
    if (MenuManager::ins) SetActive(MenuManager::ins->btnControlFlyycam, true);
    auto* game = GameManager2::ins;
    // Null when either the chapter manager or its drone is missing, so one branch below covers
    // both cases.
    ControlFlycam* drone = game ? game->eventControlFlycam.Get() : nullptr;
    if (drone) {
        drone->Object().SetActive(true);
        drone->aniFlyCam.SetTrigger("Fly");
    } else {
        Missing("drone (GameManager2.eventControlFlycam); the drone stays away");
    }
    if (game) {
        SetActive(game->uiMissionKimTiem, false);
        SetActive(game->uiMissionColorThuoc, true);
    }
    if (DoctorMission* doctor = doctorMission.Get())
        doctor->StartFinishMission();
    else
        Missing("doctor (doctorMission); no walk-off, no door");
    if (HintManager::ins) HintManager::ins->LoadHint("Miss_5");
}
