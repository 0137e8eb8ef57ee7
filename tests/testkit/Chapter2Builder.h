#pragma once
// The chapter-2 pieces of a player scene: the game core and the player built by a PlayerBuilder,
// then a GameManager2 in place of the plain controller (the two counters, the drone and its preview
// camera, the fade), the tutorials, the five popups of the chapter (2 the one-syringe offer), the
// win panel, and the syringe mission with its doctor, four syringes, the store door's button and the
// delivery point. Every trigger the doctor, the doors and the intro set leads to a state of its own
// name, so a test reads the last one.
#include <functional>
#include <string>
#include <vector>

#include "core/GameManager2.h"
#include "menus/GetKimTiemx1.h"
#include "missions/DoctorMission.h"
#include "missions/ItemMissionKimTiem.h"
#include "missions/MissionKimTiem.h"
#include "player/PlayerChapter2.h"
#include "tests/testkit/CoreBuilder.h"
#include "tests/testkit/PlayerBuilder.h"
#include "tests/testkit/RecordingController.h"

namespace testkit {

inline eng::AnimatorControllerPtr Chapter2Controller() {
    static eng::AnimatorControllerPtr controller = RecordingController(
        "Start", {"Open", "Close", "Normal", "Fly", "Talk", "ChiaTay", "RutTay", "Walk", "Idle"});
    return controller;
}

struct Chapter2Builder {
    static constexpr int kSyringes = 4;

    Chapter2Builder(CoreBuilder& core, PlayerBuilder& player) : core_(&core), player_(&player) {}

    // A second Build starts from a fresh builder's fields, so nothing points into the scene before it.
    void Build() {
        *this = Chapter2Builder(*core_, *player_);
        player_->BuildCore();
        player_->BuildPlayer();
        core_->world->Destroy(player_->game->Object());
        InfoPlayer::ins->indexChapterNow = 2;
        InfoPlayer::indexChapterPlayer = 2;

        bubble = &core_->Object("Bubble");
        tut = &core_->Make<TutorialAction>("Tutorials", [&](TutorialAction& t) {
            for (int i = 1; i <= 6; ++i)
                t.dataTuts.push_back(
                    {"Tut_2_" + std::to_string(i), player_->Clip("voice" + std::to_string(i))});
            t.bg = bubble;
        });
        for (TypeSound t : {TypeSound::Win, TypeSound::Lose})
            player_->audio->allSounds.push_back(
                {t, player_->Clip(eng::EnumNames<TypeSound>::Names()[int(t)])});
        for (int i = 0; i < 5; ++i) {
            if (i == 2) {
                auto& o = core_->Object("Popup2", player_->popups, false);
                offer = &o.AddComponent<GetKimTiemx1>();
                offer->isLoop = true;
                popupList.push_back(offer);
            } else {
                popupList.push_back(&player_->Popup("Popup" + std::to_string(i), i != 0));
            }
        }
        noti = &core_->Object("NotiShop", nullptr, false);
        player_->menu->notiShop = noti;
        panelGamePlay = &core_->Object("PanelGamePlay");
        player_->menu->panelGamePlay = panelGamePlay;
        controlGame = &core_->Object("ControlGame", panelGamePlay);
        player_->menu->controlGame = controlGame;
        panelWin = &core_->Object("PanelWin", nullptr, false);
        player_->menu->panelWin = panelWin;

        uiKim = &core_->Object("UiMissionKimTiem");
        txtKim = &core_->Object("TxtMissionKimTiem", uiKim).AddComponent<eng::Text>();
        txtKim->SetText("Syringes");
        uiColor = &core_->Object("UiMissionColorThuoc", nullptr, false);
        fade = &core_->Object("Fade", nullptr, false).AddComponent<eng::Image>();
        fade->SetAlpha(0);
        preview = &core_->Object("CameraControlFlyCam", nullptr, false);
        drone = &player_->MakeDrone(vec3(0, 1, 5), 5, false);
        drone->aniFlyCam = eng::AnimatorRef(&Animated(drone->Object()));

        BuildSyringeMission();

        game2 = &core_->Make<GameManager2>("GameManager2", [&](GameManager2& g) {
            g.popupManager = player_->popups;
            g.missionManagers = {mission};
            g.uiMissionKimTiem = uiKim;
            g.uiMissionColorThuoc = uiColor;
            g.txtMissionKimTiem = txtKim;
            g.eventControlFlycam = drone;
            g.cameraControlFlyCam = preview;
            g.fadeEndGame = fade;
        });
        offer->missionKim = mission;
        chapter2 = &player_->body->AddComponent<PlayerChapter2>();
        core_->world->Tick();
        player_->game = game2;
    }

    eng::Animator& Animated(eng::SceneObject& o) {
        auto& a = o.AddComponent<eng::Animator>();
        a.controller = Chapter2Controller();
        return a;
    }
    static std::string State(const eng::Animator* a) { return a ? a->CurrentState() : ""; }

    // The doctor at (0, 0, 20) with four slots on his tray and a two-waypoint walk-off; the
    // mission's room volume; syringes 2 m apart along x at z 10; the store door and its button;
    // the delivery point at the doctor.
    void BuildSyringeMission() {
        auto inactive = [&](const std::string& name, eng::SceneObject* parent = nullptr) {
            return &core_->Object(name, parent, false);
        };
        auto& d = *inactive("Doctor");
        d.GetTransform().SetPosition(vec3(0, 0, 20));
        doctorAnimator = &Animated(d);
        voice = &d.AddComponent<eng::AudioSource>();
        voice->clip = player_->Clip("doctor talk");
        doctor = &d.AddComponent<DoctorMission>();
        doctor->ani = eng::AnimatorRef(doctorAnimator);
        doctor->audioTut = voice;
        doctor->audioFindJester = player_->Clip("find the jester");
        tray = &core_->Object("Tray");
        doctor->boxPutKimTiem = tray;
        slots = &core_->Object("Slots");
        for (int i = 0; i < kSyringes; ++i)
            core_->Object("Slot" + std::to_string(i), slots);
        doctor->posPutKimTiem = slots;
        walkPath = &core_->Object("DoctorPath");
        core_->Object("W0", walkPath).GetTransform().SetPosition(vec3(0, 0, 24));
        core_->Object("W1", walkPath).GetTransform().SetPosition(vec3(3, 0, 24));
        doctor->pathDoctorMove = walkPath;
        doctor->speedMoveDoctor = 2;
        doctor->speedRotateDoctor = 6;
        missionDoor = &player_->Door("MissionDoor", vec3(0, 1.5f, 30));
        doctor->doorMission = missionDoor;

        auto& m = *inactive("MissionKimTiem");
        m.GetTransform().SetPosition(vec3(0, 1, 18));
        auto& volume = m.AddComponent<eng::BoxCollider>();
        volume.size = vec3(3, 3, 1);
        volume.isTrigger = true;
        mission = &m.AddComponent<MissionKimTiem>();
        mission->allFinishMission = kSyringes;
        mission->doctorMission = doctor;
        mission->posRevive = &core_->Object("ReviveKimTiem");
        mission->cameraStartMission = inactive("CameraStartMission");
        hand = inactive("KimTiemPlayer");
        mission->kimTiemPlayer = hand;
        auto& button = core_->Object("ButtonDoorAnimated");
        buttonAnimator = &Animated(button);
        mission->aniButtonDoor = {eng::AnimatorRef(buttonAnimator)};
        auto& droneDoor = core_->Object("DroneDoor");
        droneDoorAnimator = &Animated(droneDoor);
        mission->aniDoorFlycam = eng::AnimatorRef(droneDoorAnimator);
        doctor->missionKimTiem = mission;
        for (int i = 0; i < kSyringes; ++i) {
            auto& k = *inactive("KimTiem" + std::to_string(i));
            k.GetTransform().SetPosition(vec3(-3.0f + 2 * i, 1, 10));
            syringes.push_back(&SyringeItem(k, [](ItemMissionKimTiem& it) {
                it.isKimTiem = true;
                it.isItemPick = true;
            }));
            mission->kimTiem.emplace_back(&k);
        }
        storeDoor = &player_->Door("StoreDoor", vec3(-6, 1.5f, 10));
        doorButton = &SyringeItem(*inactive("DoorButton"), [&](ItemMissionKimTiem& it) {
            it.isDoor = true;
            it.door = storeDoor;
        });
        delivery = &SyringeItem(*inactive("Delivery"), [](ItemMissionKimTiem& it) { it.isMonster = true; });
        d.SetActive(true);
        m.SetActive(true);
        doorButton->Object().SetActive(true);
        delivery->Object().SetActive(true);
    }
    ItemMissionKimTiem& SyringeItem(eng::SceneObject& o, std::function<void(ItemMissionKimTiem&)> kind) {
        o.SetLayer(PlayerManager::kActionLayer);
        o.AddComponent<eng::BoxCollider>().size = vec3(0.3f);
        auto& it = o.AddComponent<ItemMissionKimTiem>();
        it.missionKimTiem = mission;
        kind(it);
        return it;
    }

    // A press of the pick button with the look ray on `item` (only active items are hooked up).
    static void Use(ItemMissionManager& item) { item.ActionPick.Invoke(); }
    void EnterRoom() { mission->OnTriggerEnter(*player_->body->GetComponent<eng::CharacterController>()); }
    // Into the room, through the doctor's talk, with the offer that follows it closed.
    void StartAndTalk() {
        EnterRoom();
        core_->RunFor(DoctorMission::kTalkSeconds + 0.1f);
        ClosePopups();
    }
    // Picks syringe i and delivers it.
    void Deliver(int i) {
        Use(*syringes[i]);
        Use(*delivery);
    }
    bool PopupOpen(int i) const { return popupList[i]->Object().ActiveSelf(); }
    void ClosePopups() {
        for (auto* p : popupList)
            if (p->Object().ActiveSelf()) p->Object().SetActive(false);
    }
    bool Controls() const { return player_->control->isControl && player_->lookArea->isControl; }
    // Kills the play as a creature's kill would.
    void Die() { game2->isGamePlay = false; }

    CoreBuilder* core_;
    PlayerBuilder* player_;
    GameManager2* game2 = nullptr;
    TutorialAction* tut = nullptr;
    eng::SceneObject* bubble = nullptr;
    std::vector<PopupManager*> popupList;
    GetKimTiemx1* offer = nullptr;
    eng::SceneObject* noti = nullptr;
    eng::SceneObject* panelGamePlay = nullptr;
    eng::SceneObject* controlGame = nullptr;
    eng::SceneObject* panelWin = nullptr;
    eng::SceneObject* uiKim = nullptr;
    eng::SceneObject* uiColor = nullptr;
    eng::Text* txtKim = nullptr;
    eng::Image* fade = nullptr;
    eng::SceneObject* preview = nullptr;
    ControlFlycam* drone = nullptr;
    PlayerChapter2* chapter2 = nullptr;

    DoctorMission* doctor = nullptr;
    eng::Animator* doctorAnimator = nullptr;
    eng::AudioSource* voice = nullptr;
    eng::SceneObject* tray = nullptr;
    eng::SceneObject* slots = nullptr;
    eng::SceneObject* walkPath = nullptr;
    DoorManager* missionDoor = nullptr;
    MissionKimTiem* mission = nullptr;
    eng::SceneObject* hand = nullptr;
    eng::Animator* buttonAnimator = nullptr;
    eng::Animator* droneDoorAnimator = nullptr;
    std::vector<ItemMissionKimTiem*> syringes;
    DoorManager* storeDoor = nullptr;
    ItemMissionKimTiem* doorButton = nullptr;
    ItemMissionKimTiem* delivery = nullptr;
};

} // namespace testkit
