/*
 * Routes a pick on a lab object to its MissionColor by role flag and runs a monster's side of an
 * injection. A picked monster goes to the mission's EventTiemMonster, which calls back
 * EventCountTime; the countdown then ends in EndCountTime, where the light index is compared with
 * the monster's colour. A match goes to the mission's CountMonster, a mismatch ends play and
 * starts the body's attack. EventLight turns the light meanwhile, and AutoTiem reaches
 * CountMonster without any countdown.
 */
#include "missions/ItemMissionColor.h"

#include "core/GameManager.h"
#include "creatures/YeuTinhXanh.h"
#include "menus/PopupManager.h"
#include "missions/ColorSymbol.h"
#include "missions/MissionColor.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

FACILITY_REGISTER(ItemMissionColor, ItemMissionManager) {
    d.Field("missionColor", &ItemMissionColor::missionColor);
    d.Field("idColor", &ItemMissionColor::idColor);
    d.Field("idColumn", &ItemMissionColor::idColumn);
    d.Field("isButton", &ItemMissionColor::isButton);
    d.Field("isButtonReset", &ItemMissionColor::isButtonReset);
    d.Field("isMonster", &ItemMissionColor::isMonster);
    d.Field("isLight", &ItemMissionColor::isLight);
    d.Field("isBinhThuoc", &ItemMissionColor::isBinhThuoc);
    d.Field("isKeyCard", &ItemMissionColor::isKeyCard);
    d.Field("aniButton", &ItemMissionColor::aniButton);
    d.Field("kimTiem", &ItemMissionColor::kimTiem);
    d.Field("idColorMonster", &ItemMissionColor::idColorMonster);
    d.Field("aniMonster", &ItemMissionColor::aniMonster);
    d.Field("txtTime", &ItemMissionColor::txtTime);
    d.Field("meshLight", &ItemMissionColor::meshLight);
    d.Field("materialLightMonster", &ItemMissionColor::materialLightMonster);
    d.Field("indexLight", &ItemMissionColor::indexLight);
    d.Field("isDaTiem", &ItemMissionColor::isDaTiem);
    d.Field("isFinish", &ItemMissionColor::isFinish);
    d.Field("yeuTinhXanh", &ItemMissionColor::yeuTinhXanh);
    d.Field("symbolLight", &ItemMissionColor::symbolLight);
    d.Op("EventAction", &ItemMissionColor::EventAction);
    d.Op("EventCountTime", &ItemMissionColor::EventCountTime);
    d.Op("EventLight", &ItemMissionColor::EventLight);
    d.Op("AutoTiem", &ItemMissionColor::AutoTiem);
}

// The cast drops the fraction, so the label reads 00:00 during the last second while the countdown
// still runs. The fixed zero in front fits values below 10.
std::string ItemMissionColor::CountdownText(float seconds) {
    return "00:0" + std::to_string(static_cast<int>(seconds));
}

void ItemMissionColor::OnCreate() {
    if (!isMonster) return;
    // Valid colours run from 0 to size - 1, the same range EventLight wraps indexLight into; with
    // 3 materials that is 0 to 2. The check only logs, and the monster stays usable.
    if (materialLightMonster.empty() || idColorMonster < 0 ||
        idColorMonster >= static_cast<int>(materialLightMonster.size()))
        eng::Log::ErrorF("ItemMissionColor on ", Object().Path(), ": idColorMonster ", idColorMonster,
                         " with ", materialLightMonster.size(),
                         " light colours (materialLightMonster); its light can never be right");
}

void ItemMissionColor::OnActivate() {
    // The handler is keyed by this object and removed in OnDeactivate, so an inactive object does
    // not react to picks.
    ActionPick.Add(this, [this] { EventAction(); });
}

void ItemMissionColor::OnDeactivate() {
    ActionPick.Remove(this);
}

void ItemMissionColor::OnFirstActivate() {
    if (!isMonster) return;
    MissionColor* mission = missionColor.Get();
    // Without a mission the monster lies down as if the mission were still open.
    aniMonster.SetTrigger(mission && mission->isFinishMission ? "NgoiDay" : "Nam");
    if (symbolLight) symbolLight->SetColor(indexLight);
}

void ItemMissionColor::EventAction() {
    // The key card is handled before the mission is looked up, so it needs no missionColor and
    // still works after the mission is finished.
    if (isKeyCard) {
        Object().SetActive(false);
        if (GameManager::ins) GameManager::ins->isKeyCard = true;
        return;
    }
    MissionColor* mission = missionColor.Get();
    if (!mission) {
        eng::Log::ErrorF("ItemMissionColor on ", Object().Path(),
                         ": no mission (missionColor); nothing happens");
        return;
    }
    if (mission->isFinishMission) return;
    if (isButton) {
        mission->MakeColor(idColumn, idColor);
    } else if (isButtonReset) {
        mission->EventReset();
    } else if (isMonster) {
        // EventGetKimTiem grants isCanTiem and EventTiemMonster takes it away again, so one filled
        // syringe serves one monster.
        if (!mission->isCanTiem) return;
        mission->EventTiemMonster(true, *this);
        isDaTiem = true;
    } else if (isBinhThuoc) {
        // EventGetKimTiem reports nothing back, so the popup opens whether or not a potion was
        // ready to take.
        mission->EventGetKimTiem();
        PopupManager::InitPopupAt(MissionColor::kPopupAutoTiem);
    }
}

void ItemMissionColor::EventCountTime() {
    // A second injection starts the countdown again rather than running two of them.
    StopSequence(countTime_);
    countTime_ = StartSequence(runCountTime());
}

eng::Sequence ItemMissionColor::runCountTime() {
    MissionColor* mission = missionColor.Get();
    // Without a mission the time is 0, and the loop ends on its first pass.
    float time = mission ? mission->timeSelectLight : 0;
    for (;;) {
        // The time is reduced before it is tested and shown, so the label never gets a negative
        // value. Starting from 5 with a frame of 0.02 s, the first label is made from 4.98 and
        // reads 00:04.
        time -= GetWorld().Time().deltaTime;
        if (time <= 0) break;
        if (txtTime) txtTime->SetText(CountdownText(time));
        co_await eng::NextFrame();
    }
    EndCountTime();
}

void ItemMissionColor::EndCountTime() {
    isFinish = true;
    aniMonster.SetTrigger("NgoiDay");
    // After a death (or the chapter's end) the countdown neither counts nor attacks.
    if (!GameManager::CanStartDeath()) return;
    MissionColor* mission = missionColor.Get();
    // Only the light is judged here; the potion was already compared in EventTiemMonster. A
    // monster with idColorMonster 2 needs the light resting on index 2.
    if (indexLight == idColorMonster) {
        if (mission) mission->CountMonster(*this);
        return;
    }
    // Ending play also makes the mission's CountMonster turn down the other monsters, because it
    // counts only while isGamePlay is set.
    GameManager::ins->isGamePlay = false;
    if (YeuTinhXanh* body = yeuTinhXanh.Get())
        body->EventAttack();
    else
        eng::Log::ErrorF("ItemMissionColor on ", Object().Path(),
                         ": no monster body (yeuTinhXanh); no attack");
}

void ItemMissionColor::EventLight() {
    if (!isDaTiem) return;
    int count = static_cast<int>(materialLightMonster.size());
    if (count == 0) {
        eng::Log::ErrorF("ItemMissionColor on ", Object().Path(),
                         ": no light colours (materialLightMonster)");
        return;
    }
    // The index wraps, so with 3 colours the light goes 0, 1, 2, 0; the return above keeps the
    // remainder from dividing by zero. The mesh and the symbol take the same index and so stay in
    // step.
    indexLight = (indexLight + 1) % count;
    if (meshLight) meshLight->SetMaterial(materialLightMonster[indexLight]);
    if (symbolLight) symbolLight->SetColor(indexLight);
}

// The caller, MissionColor::AutoTiem, has already set isDaTiem. CountMonster skips a monster that
// is counted already.
void ItemMissionColor::AutoTiem() {
    aniMonster.SetTrigger("NgoiDay");
    if (MissionColor* mission = missionColor.Get()) mission->CountMonster(*this);
}
