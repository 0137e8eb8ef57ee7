/*
 * Runs a room's disk puzzle as a chain of small steps. TakeDisk puts the picked disk in listDisk
 * and its index in indexFoodPickNow; SortDisk swaps it for the machine model at that index and
 * counts it; CheckMission starts the machine once the count reaches finishMisiion; OpenDoor
 * records the mission. EventFinishMission jumps to the finished state without touching the
 * counters. Both ways share RunMachine and ShowNextMission, and isMachineRun_ remembers that the
 * machine has started. A missing scene link is logged and its step skipped.
 */
#include "missions/MissionSort.h"

#include <algorithm>
#include <string>

#include "core/GameManagerGame1.h"
#include "core/HintManager.h"
#include "creatures/ControlPigster.h"
#include "creatures/ControlTrain.h"
#include "creatures/KanguroChpater1.h"
#include "creatures/PigsterCantin.h"
#include "menus/PopupManager.h"
#include "menus/TutorialAction.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

FACILITY_REGISTER(MissionSort, MissionManager) {
    d.Field("listDisk", &MissionSort::listDisk);
    d.Field("finishMisiion", &MissionSort::finishMisiion);
    d.Field("countMission", &MissionSort::countMission);
    d.Field("aniMayDia", &MissionSort::aniMayDia);
    d.Field("aniButton", &MissionSort::aniButton);
    d.Field("pigIdle", &MissionSort::pigIdle);
    d.Field("pigRun", &MissionSort::pigRun);
    d.Field("door", &MissionSort::door);
    d.Field("allDisk", &MissionSort::allDisk);
    d.Field("objKeyCard", &MissionSort::objKeyCard);
    d.Field("foodOut", &MissionSort::foodOut);
    d.Field("foodIn", &MissionSort::foodIn);
    d.Field("indexFoodPickNow", &MissionSort::indexFoodPickNow);
    d.Field("diskPickUp", &MissionSort::diskPickUp);
    d.Field("pigsterCantin", &MissionSort::pigsterCantin);
    d.Op("SortDisk", &MissionSort::SortDisk);
    d.Op("CheckMission", &MissionSort::CheckMission);
    d.Op("OpenDoor", &MissionSort::OpenDoor);
    d.Op("EventFinishMission", &MissionSort::EventFinishMission);
}

namespace {

// The third and the fifth disk taken offer to freeze the canteen pig.
bool OffersFreeze(int picksBefore) {
    return picksBefore == 2 || picksBefore == 4;
}

// Accepts an unset reference, so optional scene objects need no check at the call.
void SetActive(const eng::Ref<eng::SceneObject>& o, bool active) {
    if (o) o->SetActive(active);
}

} // namespace

void MissionSort::Missing(const char* field) const {
    eng::Log::ErrorF("MissionSort on ", Object().Path(), ": no ", field);
}

void MissionSort::OnCreate() {
    ActionFinishMission.Add(this, [this] { EventFinishMission(); });
}

void MissionSort::OnFirstActivate() {
    if (door)
        door->aniDoor.SetTrigger("Close");
    else
        Missing("exit door (door)");
    // The mismatch is only logged here. With 6 disks and 5 models, TakeDisk later refuses the disk
    // at index 5.
    if (foodIn.size() != foodOut.size())
        eng::Log::ErrorF("MissionSort on ", Object().Path(), ": foodOut has ", foodOut.size(),
                         " disks but foodIn ", foodIn.size(), " machine models; they pair by index");
    // A target of 0 would let CheckMission run the machine with no disk inserted, since 0 < 0 is
    // false.
    if (finishMisiion <= 0 || finishMisiion > static_cast<int>(foodOut.size()))
        eng::Log::ErrorF("MissionSort on ", Object().Path(), ": finishMisiion ", finishMisiion, " with ",
                         foodOut.size(), " disks in foodOut");
    StartSequence(DelayShowPigIdle());
}

eng::Sequence MissionSort::DelayShowPigIdle() {
    // The flag is read after the wait, because the finished state may be restored during these
    // seconds.
    co_await eng::WaitSeconds(kShowPigIdleDelay);
    // Once the machine has run the idle pig stays hidden (the running one has taken its place).
    if (!isMachineRun_) SetActive(pigIdle, true);
}

void MissionSort::OnTriggerEnter(eng::Collider& other) {
    // No entry is remembered here, so each time the player comes in the popup and the tutorial are
    // asked for again.
    if (!other.Object().CompareTag("Player")) return;
    PopupManager::InitPopupAt(kPopupEnterRoom);
    if (TutorialAction::ins) TutorialAction::ins->ShowTutorialAction(false, kTutorialEnterRoom);
}

bool MissionSort::TakeDisk(eng::SceneObject& disk) {
    // Compares object identity, not names. The position found is also the index of the matching
    // model in foodIn.
    auto at = std::find_if(foodOut.begin(), foodOut.end(), [&](auto& d) { return d.Get() == &disk; });
    if (at == foodOut.end()) {
        eng::Log::ErrorF("MissionSort on ", Object().Path(), ": disk ", disk.Path(),
                         " is not in foodOut; it stays where it is");
        return false;
    }
    int index = static_cast<int>(at - foodOut.begin());
    // Both refusals come before the first change of state, so a refused disk leaves the hands, the
    // counter and the HUD as they were. The range test stands first to keep foodIn[index] within
    // bounds.
    if (index >= static_cast<int>(foodIn.size()) || !foodIn[index]) {
        eng::Log::ErrorF("MissionSort on ", Object().Path(), ": disk ", disk.Path(), " (foodOut[", index,
                         "]) has no machine model in foodIn; it stays where it is");
        return false;
    }
    listDisk.emplace_back(&disk);
    // Keeps the count from before this pick: on the third disk `before` is 2 and diskPickUp
    // becomes 3, so the freeze is offered.
    int before = diskPickUp++;
    if (OffersFreeze(before)) {
        PigsterCantin* pig =
            pigsterCantin ? pigsterCantin.Get() : GetWorld().FindObjectOfType<PigsterCantin>();
        if (!pig)
            eng::Log::ErrorF(
                "MissionSort on ", Object().Path(),
                ": no canteen pig (PigsterCantin) in the scene; taken as frozen, no freeze offer");
        else if (!pig->isFreeze)
            PopupManager::InitPopupAt(kPopupFreezePig);
    }
    // Shows disks picked up, not inserted, so the HUD counts a disk while it is still in the
    // hands.
    if (auto* game = GameManagerGame1::ins)
        GameManagerGame1::ShowCount(game->txtMissonSortDisk, diskPickUp, finishMisiion);
    indexFoodPickNow = index;
    return true;
}

void MissionSort::SortDisk() {
    if (listDisk.empty()) return;
    // Copies the reference out before the erase, which would leave a C++ reference to the front
    // element dangling.
    eng::Ref<eng::SceneObject> disk = listDisk.front();
    listDisk.erase(listDisk.begin());
    SetActive(disk, false);
    if (indexFoodPickNow >= 0 && indexFoodPickNow < static_cast<int>(foodIn.size()))
        SetActive(foodIn[indexFoodPickNow], true);
    else
        eng::Log::ErrorF("MissionSort on ", Object().Path(), ": indexFoodPickNow ", indexFoodPickNow,
                         " outside foodIn (", foodIn.size(), " models)");
    int before = countMission++;
    if (before == 0) PopupManager::InitPopupAt(kPopupFirstSorted);
    // Equality fires the trigger on the one insertion that reaches the target: with a target of 5,
    // on the step from 4 to 5 and not on a later one.
    if (countMission == finishMisiion) aniButton.SetTrigger("Open");
}

void MissionSort::CheckMission() {
    if (countMission < finishMisiion) {
        PopupManager::InitPopupAt(kPopupFirstSorted);
        return;
    }
    // A second press must not restart the animation or show the key card again.
    if (isMachineRun_) return;
    RunMachine();
    if (auto* game = GameManagerGame1::ins) SetActive(game->uiMissonSortDisk, false);
    // The machine hands out the key card: before it runs the door cannot be opened.
    SetActive(objKeyCard, true);
}

void MissionSort::RunMachine() {
    isMachineRun_ = true;
    aniMayDia.SetTrigger("Run");
    SetActive(pigIdle, false);
    SetActive(pigRun, true);
    // Any link from the chapter controller to the train to its pig may be absent; the chain then
    // ends in null and is logged, while the machine still runs.
    ControlTrain* train = GameManagerGame1::ins ? GameManagerGame1::ins->Train() : nullptr;
    ControlPigster* pig = train ? train->controlPigster.Get() : nullptr;
    if (pig)
        pig->ani.SetTrigger("Walk");
    else
        Missing("pig chaser (GameManagerGame1.controlTrain's ControlTrain.controlPigster); it was not set "
                "walking");
}

void MissionSort::ShowNextMission() {
    if (HintManager::ins) HintManager::ins->LoadHint("Miss_3");
    auto* game = GameManagerGame1::ins;
    // The hint above needs no chapter controller, so it is loaded even when the panel cannot be
    // shown.
    if (!game) {
        Missing("chapter-1 controller; next mission's panel not shown");
        return;
    }
    SetActive(game->uiMissionBoxWood, true);
    if (KanguroChpater1* kangaroo = game->Kangaroo("its link mesh not shown"))
        SetActive(kangaroo->linkMesh, true);
}

void MissionSort::OpenDoor() {
    if (!door) {
        Missing("exit door (door)");
        return;
    }
    // A door already marked open is not recorded again. EventFinishMission sets isOpen itself, so
    // using the reader after a restore leaves the progress alone.
    if (!door->isOpen) {
        GameManager::FinishMissionProgress();
        ShowNextMission();
    }
    door->EventOpenDoor();
}

// Unlike OpenDoor, this does not call FinishMissionProgress: it rebuilds the look of a finished
// room and does not record the mission.
void MissionSort::EventFinishMission() {
    RunMachine();
    if (door) {
        door->aniDoor.SetTrigger("Open");
        door->isOpen = true;
    } else {
        Missing("exit door (door)");
    }
    aniButton.SetTrigger("Open");
    SetActive(objKeyCard, false);
    for (auto& disk : allDisk)
        SetActive(disk, false);
    if (auto* game = GameManagerGame1::ins) SetActive(game->uiMissonSortDisk, false);
    ShowNextMission();
}
