/*
 * Runs the potion puzzle from colour choice to closing scene. MakeColor collects one colour per
 * column and starts a timed mix, ShowPotion makes the result available, EventGetKimTiem moves it
 * into the hand syringe and EventTiemMonster uses it on a monster, which later reports back to
 * CountMonster. When the count reaches allFinishMission, the finish scene plays and FinishMission
 * records the progress. idColorNow carries the colour across these steps, while isPotionReady_ and
 * isCanTiem say which step may come next. FinishMissionRevive sets up the finished state without
 * the scene.
 */
#include "missions/MissionColor.h"

#include <algorithm>
#include <string>

#include "core/AudioManager.h"
#include "core/GameManager2.h"
#include "core/HintManager.h"
#include "core/MenuManager.h"
#include "creatures/YeuTinhXanh.h"
#include "missions/ColorSymbol.h"
#include "missions/DoctorMission.h"
#include "missions/DoorManager.h"
#include "missions/ItemMissionColor.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Log.h"
#include "platform/store/PrefsStore.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(MissionColor, MissionManager) {
    d.Field("dataColors", &MissionColor::dataColors);
    d.Field("color1", &MissionColor::color1);
    d.Field("color2", &MissionColor::color2);
    d.Field("spriteColor", &MissionColor::spriteColor);
    d.Field("meshBinhThuoc", &MissionColor::meshBinhThuoc);
    d.Field("meshVoiThuoc", &MissionColor::meshVoiThuoc);
    d.Field("aniBinhThuoc", &MissionColor::aniBinhThuoc);
    d.Field("aniButtonSelect1", &MissionColor::aniButtonSelect1);
    d.Field("aniButtonSelect2", &MissionColor::aniButtonSelect2);
    d.Field("isFinishMakeColor", &MissionColor::isFinishMakeColor);
    d.Field("kimTiemColor", &MissionColor::kimTiemColor);
    d.Field("idColorNow", &MissionColor::idColorNow);
    d.Field("isCanTiem", &MissionColor::isCanTiem);
    d.Field("timeSelectLight", &MissionColor::timeSelectLight);
    d.Field("countItemKimTiem", &MissionColor::countItemKimTiem);
    d.Field("allFinishMission", &MissionColor::allFinishMission);
    d.Field("camTut", &MissionColor::camTut);
    d.Field("aniDoor", &MissionColor::aniDoor);
    d.Field("cameraFinishMission", &MissionColor::cameraFinishMission);
    d.Field("doctorMission", &MissionColor::doctorMission);
    d.Field("jesterStartMission3", &MissionColor::jesterStartMission3);
    d.Field("lightHanhLang", &MissionColor::lightHanhLang);
    d.Field("lightHanhLangNhay", &MissionColor::lightHanhLangNhay);
    d.Field("chuotTuiHanhLang1", &MissionColor::chuotTuiHanhLang1);
    d.Field("keyCard", &MissionColor::keyCard);
    d.Field("isFinishMission", &MissionColor::isFinishMission);
    d.Field("aniMonster", &MissionColor::aniMonster);
    d.Field("itemMissionColorIsMonster", &MissionColor::itemMissionColorIsMonster);
    d.Field("isStartMission", &MissionColor::isStartMission);
    d.Field("symbolBinhThuoc", &MissionColor::symbolBinhThuoc);
    d.Op("EventReset", &MissionColor::EventReset);
    d.Op("EventGetKimTiem", &MissionColor::EventGetKimTiem);
    d.Op("AutoTiem", &MissionColor::AutoTiem);
    d.Op("EventFinishMission", &MissionColor::EventFinishMission);
    d.Op("FinishMissionRevive", &MissionColor::FinishMissionRevive);
}

namespace {

// Lets a scene reference stay unset: an empty one is skipped.
void SetActive(const eng::Ref<eng::SceneObject>& o, bool active) {
    if (o) o->SetActive(active);
}

// A missing GameManager counts as play being over, which stops both the counting and the finish
// scene.
bool IsPlayOn() {
    return GameManager::ins && GameManager::ins->isGamePlay;
}

} // namespace

// Two equal colours keep their own id and a mix gets a higher one: 0+1 gives 3, 0+2 gives 4 and
// 1+2 gives 5. The order does not matter, and the ids are distinct while the colours run from 0 to
// 2.
int MissionColor::PotionColor(int c1, int c2) {
    return c1 == c2 ? c1 : c1 + c2 + 2;
}

bool MissionColor::IsPotionColor(int id) const {
    if (id >= 0 && id < static_cast<int>(dataColors.size())) return true;
    eng::Log::ErrorF("MissionColor on ", Object().Path(), ": potion colour ", id, " is not one of the ",
                     dataColors.size(), " colours of dataColors");
    return false;
}

// An id outside dataColors is logged and gives nullptr, which the callers pass straight on to
// SetMaterial.
eng::MaterialPtr MissionColor::PotionMaterial(int id) const {
    return IsPotionColor(id) ? dataColors[id].materialColor : nullptr;
}

void MissionColor::OnCreate() {
    ActionFinishMission.Add(this, [this] { FinishMissionRevive(); });
}

void MissionColor::OnFirstActivate() {
    // The highest potion mixes the two highest colours of a column: 3 colours a column need 6 potions.
    int columns = static_cast<int>(std::max(aniButtonSelect1.size(), aniButtonSelect2.size()));
    if (columns >= 2) {
        // For 3 colours the top mix is 2+1, id 5, and the + 1 turns that id into a size of 6. A
        // single colour has no partner to mix with, so the check starts at two.
        int needed = PotionColor(columns - 1, columns - 2) + 1;
        if (static_cast<int>(dataColors.size()) < needed)
            eng::Log::ErrorF("MissionColor on ", Object().Path(), ": ", columns,
                             " colours a column mix into ", needed, " potions but dataColors has ",
                             dataColors.size());
    }
    if (allFinishMission <= 0)
        eng::Log::ErrorF("MissionColor on ", Object().Path(), ": allFinishMission is ", allFinishMission,
                         "; the mission can never end");
}

void MissionColor::OnTriggerEnter(eng::Collider& other) {
    if (!other.Object().CompareTag("Player")) return;
    auto& store = eng::PrefsStore::Main();
    if (store.GetInt(kKeyTutorial, 0) != 0) return;
    // The flag is stored before the preview starts, so an interrupted preview is not shown again.
    store.SetInt(kKeyTutorial, 1);
    StartSequence(RunPreview());
}

eng::Sequence MissionColor::RunPreview() {
    SetActive(camTut, true);
    co_await eng::WaitSeconds(kPreviewSeconds);
    SetActive(camTut, false);
}

void MissionColor::SelectColumn(std::vector<eng::AnimatorRef>& buttons, int selected) {
    // Each button is set, not just the chosen one, so the previous choice is cleared in the same
    // pass. A selection of -1 matches no index and clears the whole column.
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i].SetBool("Select", static_cast<int>(i) == selected);
}

void MissionColor::MakeColor(int _column, int _idColor) {
    // From the second choice on, the buttons are locked until EventReset clears this flag.
    if (isFinishMakeColor) return;
    int& chosen = _column == 1 ? color1 : color2;
    // -1 means no choice. Pressing the chosen colour again takes it back: with color1 at 2,
    // another 2 in column 1 gives -1, while a 0 replaces it.
    chosen = chosen == _idColor ? -1 : _idColor;
    SelectColumn(_column == 1 ? aniButtonSelect1 : aniButtonSelect2, chosen);
    if (color1 == -1 || color2 == -1) return;
    isFinishMakeColor = true;
    // The colours are passed by value, so the running mix has its own copies. The handle is kept
    // so that EventReset can stop it.
    mixing_ = StartSequence(RunMakeColor(color1, color2));
}

eng::Sequence MissionColor::RunMakeColor(int c1, int c2) {
    co_await eng::WaitSeconds(kMixSeconds);
    ShowPotion(PotionColor(c1, c2));
}

void MissionColor::ShowPotion(int id) {
    // A bad id leaves isPotionReady_ unset, so there is nothing to take, and the buttons stay
    // locked until a reset.
    if (!IsPotionColor(id)) return;
    eng::MaterialPtr material = dataColors[id].materialColor;
    idColorNow = id;
    isPotionReady_ = true;
    for (auto* mesh : {meshBinhThuoc.Get(), meshVoiThuoc.Get()}) {
        if (!mesh) continue;
        mesh->enabled = true;
        mesh->SetMaterial(material);
    }
    if (spriteColor) {
        spriteColor->sprite = dataColors[id].sprColors;
        spriteColor->enabled = true;
    }
    if (symbolBinhThuoc) symbolBinhThuoc->SetColor(id);
    aniBinhThuoc.SetBool("Run", true);
    AudioManager::PlayCue(TypeSound::DoorReady);
}

// Returns the bottle and both columns to the empty state. idColorNow and isCanTiem are left alone
// on purpose of use: a syringe already filled still needs them after the bottle is emptied.
void MissionColor::EventReset() {
    // A mix under way is called off with the colours it was started with.
    StopSequence(mixing_);
    color1 = color2 = -1;
    SelectColumn(aniButtonSelect1, -1);
    SelectColumn(aniButtonSelect2, -1);
    if (meshBinhThuoc) meshBinhThuoc->enabled = false;
    if (meshVoiThuoc) meshVoiThuoc->enabled = false;
    if (spriteColor) {
        spriteColor->sprite = eng::TexturePath();
        spriteColor->enabled = false;
    }
    if (symbolBinhThuoc) symbolBinhThuoc->SetColor(-1);
    aniBinhThuoc.SetBool("Run", false);
    isFinishMakeColor = false;
    isPotionReady_ = false;
}

void MissionColor::ShowHandSyringe(bool shown) {
    // The object switched on and off is the mesh's parent, so everything under it appears and
    // disappears with the syringe.
    eng::SceneObject* hand = kimTiemColor ? kimTiemColor->Object().Parent() : nullptr;
    if (hand) hand->SetActive(shown);
}

void MissionColor::EventGetKimTiem() {
    // Only a potion that has finished mixing can be taken.
    if (!isPotionReady_) return;
    if (kimTiemColor) kimTiemColor->SetMaterial(PotionMaterial(idColorNow));
    ShowHandSyringe(true);
    isCanTiem = true;
    // Emptying the bottle clears isPotionReady_, so a second pick gives nothing until another mix
    // is done. The injection still finds its colour in idColorNow, which the reset keeps.
    EventReset();
}

void MissionColor::EventTiemMonster(bool isTiem, ItemMissionColor& monster) {
    ShowHandSyringe(false);
    if (monster.kimTiem) {
        monster.kimTiem->SetMaterial(PotionMaterial(idColorNow));
        if (eng::SceneObject* stuck = monster.kimTiem->Object().Parent()) stuck->SetActive(true);
    }
    // A wrong potion starts the attack only when the call is a real injection and a death may
    // begin. With idColorNow 3, a monster that needs 4 attacks.
    if (isTiem && monster.idColorMonster != idColorNow && GameManager::CanStartDeath())
        StartSequence(RunWrongColor(&monster));
    isCanTiem = false;
    // The countdown starts after a wrong potion too; CountMonster will not count that monster
    // while play is ended.
    monster.EventCountTime();
}

eng::Sequence MissionColor::RunWrongColor(eng::Ref<ItemMissionColor> monster) {
    // Play ends before the first wait, so nothing is counted during the delay. The lose panel
    // follows the attack by kWrongLoseDelay and comes up even if the monster has gone.
    GameManager::ins->isGamePlay = false;
    co_await eng::WaitSeconds(kWrongAttackDelay);
    if (monster) {
        monster->aniMonster.SetTrigger("NgoiDay");
        if (YeuTinhXanh* body = monster->yeuTinhXanh.Get())
            body->EventAttack();
        else
            eng::Log::ErrorF("MissionColor on ", Object().Path(), ": monster ", monster->Object().Path(),
                             " has no body (yeuTinhXanh); no attack");
    }
    co_await eng::WaitSeconds(kWrongLoseDelay);
    if (MenuManager::ins && MenuManager::ins->panelLose) MenuManager::ins->panelLose->SetActive(true);
    AudioManager::PlayCue(TypeSound::Lose);
}

void MissionColor::CountMonster(ItemMissionColor& monster) {
    // The countdown and the offer can both report the same monster, so the counted mark lets only
    // the first one through. A report made while play is off is dropped without setting the mark.
    if (monster.IsCounted() || !IsPlayOn()) return;
    monster.SetCounted();
    countItemKimTiem += 1;
    if (GameManager2* game = GameManager2::ins; game && game->txtMissionColorThuoc)
        game->txtMissionColorThuoc->SetText(std::to_string(countItemKimTiem) + "/" +
                                            std::to_string(allFinishMission));
    // The count has just gone up by one, so equality holds once, on the last monster needed: with
    // a target of 3 the HUD reads 3/3 and the scene starts.
    if (countItemKimTiem == allFinishMission) EventFinishMission();
}

void MissionColor::AutoTiem() {
    ShowHandSyringe(false);
    for (auto& ref : itemMissionColorIsMonster) {
        ItemMissionColor* monster = ref.Get();
        // Takes the first monster in list order that has not been injected, then returns. If the
        // first of three was done by hand, the offer uses the second, and the next offer the
        // third.
        if (!monster || monster->isDaTiem) continue;
        isCanTiem = false;
        monster->isDaTiem = true;
        monster->AutoTiem();
        return;
    }
}

void MissionColor::EventFinishMission() {
    // The flag is also set by FinishMissionRevive, so a mission restored as finished does not play
    // the scene.
    if (isFinishMission) return;
    StartSequence(RunEventFinishMission());
}

eng::Sequence MissionColor::RunEventFinishMission() {
    // Set before the first wait, so the lab's buttons, bottle and monsters stop answering picks
    // while the scene is still to come.
    isFinishMission = true;
    co_await eng::WaitSeconds(kFinishStartDelay);
    // A death during the scene ends it where it stands: nothing is handed back, nothing is saved.
    if (FinishSceneCut()) co_return;
    PlayerManager::SetControl(false);
    if (MenuManager::ins) MenuManager::ins->ActiveCutScene(false);
    SetActive(cameraFinishMission, true);
    co_await eng::WaitSeconds(kFinishCameraDelay);
    if (FinishSceneCut()) co_return;
    DoctorMission* doctor = doctorMission.Get();
    if (doctor) {
        doctor->ani.SetTrigger("Talk");
        doctor->EventAudioFindJester();
    } else {
        eng::Log::ErrorF("MissionColor on ", Object().Path(), ": no doctor (doctorMission); no closing talk");
    }
    co_await eng::WaitSeconds(kFinishTalkSeconds);
    if (FinishSceneCut()) co_return;
    // The doctor is looked up again after each wait, because the object behind the reference may
    // have gone in the meantime.
    doctor = doctorMission.Get();
    if (doctor) doctor->ani.SetTrigger("ChiaTay");
    SetActive(keyCard, true);
    co_await eng::WaitSeconds(kFinishCardSeconds);
    if (FinishSceneCut()) co_return;
    SetActive(cameraFinishMission, false);
    doctor = doctorMission.Get();
    if (doctor) SetActive(doctor->boxPutKimTiem, false);
    SetActive(jesterStartMission3, true);
    PlayerManager::SetControl(true);
    if (MenuManager::ins) MenuManager::ins->ActiveCutScene(true);
    // Comes last, so progress is recorded only when the scene has run to its end with play still
    // on.
    FinishMission();
}

// Called after each wait of the finish scene; true tells the caller to stop, and the scene camera
// is already off by then.
bool MissionColor::FinishSceneCut() {
    if (IsPlayOn()) return false;
    // The death's own view takes over.
    SetActive(cameraFinishMission, false);
    return true;
}

// Shared by the played finish and the restored one, so the corridor and the HUD end up the same in
// both.
void MissionColor::ShowFinishedLab() {
    for (auto& light : lightHanhLang)
        SetActive(light, true);
    SetActive(lightHanhLangNhay, false);
    SetActive(chuotTuiHanhLang1, false);
    if (GameManager2::ins) SetActive(GameManager2::ins->uiMissionColorThuoc, false);
}

void MissionColor::FinishMission() {
    ShowFinishedLab();
    // Progress moves on only along this path; FinishMissionRevive leaves it untouched.
    GameManager::FinishMissionProgress();
    if (HintManager::ins) HintManager::ins->LoadHint("Miss_6");
}

void MissionColor::FinishMissionRevive() {
    isFinishMission = true;
    // The restored state skips the scene that brings out the key card, so the card is granted
    // directly.
    if (GameManager::ins) GameManager::ins->isKeyCard = true;
    for (auto& monster : aniMonster)
        monster.SetTrigger("NgoiDay");
    ShowFinishedLab();
    if (HintManager::ins) HintManager::ins->LoadHint("Miss_6");
}
