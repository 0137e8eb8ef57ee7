#pragma once
// A chapter-2 scene built in code around the player: a GameManager2 in place of the plain
// controller (the two counters, the drone and its preview camera, the fade), the tutorials, the five
// popups of the chapter (2 the one-syringe offer), the win panel, and the syringe mission with its
// doctor, four syringes, the store door's button and the delivery point. Every trigger the doctor,
// the doors and the intro set leads to a state of its own name, so a test reads the last one.
#include "core/GameManager2.h"
#include "menus/GetKimTiemx1.h"
#include "missions/DoctorMission.h"
#include "missions/ItemMissionKimTiem.h"
#include "missions/MissionKimTiem.h"
#include "player/PlayerChapter2.h"
#include "tests/player/PlayerFixture.h"

namespace ch2test {

using eng::vec3;

inline eng::AnimatorControllerPtr Chapter2Controller() {
    static eng::AnimatorControllerPtr controller = [] {
        std::string error;
        const char* names[] = {"Open", "Close", "Normal", "Fly", "Talk", "ChiaTay", "RutTay", "Walk", "Idle"};
        eng::Json params = eng::Json::object();
        eng::Json states = eng::Json::array({eng::Json{{"name", "Start"}}});
        eng::Json transitions = eng::Json::array();
        for (const char* n : names) {
            params[n] = "trigger";
            states.push_back(eng::Json{{"name", n}});
            transitions.push_back(eng::Json{{"from", "any"}, {"to", n}, {"trigger", n}});
        }
        auto c = eng::AnimatorController::Parse(
            eng::Json{{"parameters", params}, {"states", states}, {"transitions", transitions}}, "chapter 2 test controller",
            error);
        EXPECT_TRUE(c) << error;
        return c;
    }();
    return controller;
}

class Chapter2Fixture : public playertest::PlayerFixture {
  protected:
    static constexpr int kSyringes = 4;

    void SetUp() override {
        PlayerFixture::SetUp();
        BuildCore();
        BuildPlayer();
        world->Destroy(game->Object());
        InfoPlayer::ins->indexChapterNow = 2;
        InfoPlayer::indexChapterPlayer = 2;

        bubble = &Object("Bubble");
        tut = &Make<TutorialAction>("Tutorials", [&](TutorialAction& t) {
            for (int i = 1; i <= 6; ++i) t.dataTuts.push_back({"Tut_2_" + std::to_string(i), Clip("voice" + std::to_string(i))});
            t.bg = bubble;
        });
        for (TypeSound t : {TypeSound::Win, TypeSound::Lose})
            audio->allSounds.push_back({t, Clip(eng::EnumNames<TypeSound>::Names()[int(t)])});
        for (int i = 0; i < 5; ++i) {
            if (i == 2) {
                auto& o = Object("Popup2", popups, false);
                offer = &o.AddComponent<GetKimTiemx1>();
                offer->isLoop = true;
                popupList.push_back(offer);
            } else {
                popupList.push_back(&Popup("Popup" + std::to_string(i), i != 0));
            }
        }
        noti = &Object("NotiShop", nullptr, false);
        menu->notiShop = noti;
        panelGamePlay = &Object("PanelGamePlay");
        menu->panelGamePlay = panelGamePlay;
        controlGame = &Object("ControlGame", panelGamePlay);
        menu->controlGame = controlGame;
        panelWin = &Object("PanelWin", nullptr, false);
        menu->panelWin = panelWin;

        uiKim = &Object("UiMissionKimTiem");
        txtKim = &Object("TxtMissionKimTiem", uiKim).AddComponent<eng::Text>();
        txtKim->SetText("Syringes");
        uiColor = &Object("UiMissionColorThuoc", nullptr, false);
        fade = &Object("Fade", nullptr, false).AddComponent<eng::Image>();
        fade->SetAlpha(0);
        preview = &Object("CameraControlFlyCam", nullptr, false);
        drone = &MakeDrone(vec3(0, 1, 5), 5, false);
        drone->aniFlyCam = eng::AnimatorRef(&Animated(drone->Object()));

        BuildSyringeMission();

        game2 = &Make<GameManager2>("GameManager2", [&](GameManager2& g) {
            g.popupManager = popups;
            g.missionManagers = {mission};
            g.uiMissionKimTiem = uiKim;
            g.uiMissionColorThuoc = uiColor;
            g.txtMissionKimTiem = txtKim;
            g.eventControlFlycam = drone;
            g.cameraControlFlyCam = preview;
            g.fadeEndGame = fade;
        });
        offer->missionKim = mission;
        chapter2 = &body->AddComponent<PlayerChapter2>();
        world->Tick();
        game = game2;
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
            return &Object(name, parent, false);
        };
        auto& d = *inactive("Doctor");
        d.GetTransform().SetPosition(vec3(0, 0, 20));
        doctorAnimator = &Animated(d);
        voice = &d.AddComponent<eng::AudioSource>();
        voice->clip = Clip("doctor talk");
        doctor = &d.AddComponent<DoctorMission>();
        doctor->ani = eng::AnimatorRef(doctorAnimator);
        doctor->audioTut = voice;
        doctor->audioFindJester = Clip("find the jester");
        tray = &Object("Tray");
        doctor->boxPutKimTiem = tray;
        slots = &Object("Slots");
        for (int i = 0; i < kSyringes; ++i) Object("Slot" + std::to_string(i), slots);
        doctor->posPutKimTiem = slots;
        walkPath = &Object("DoctorPath");
        Object("W0", walkPath).GetTransform().SetPosition(vec3(0, 0, 24));
        Object("W1", walkPath).GetTransform().SetPosition(vec3(3, 0, 24));
        doctor->pathDoctorMove = walkPath;
        doctor->speedMoveDoctor = 2;
        doctor->speedRotateDoctor = 6;
        missionDoor = &Door("MissionDoor", vec3(0, 1.5f, 30));
        doctor->doorMission = missionDoor;

        auto& m = *inactive("MissionKimTiem");
        m.GetTransform().SetPosition(vec3(0, 1, 18));
        auto& volume = m.AddComponent<eng::BoxCollider>();
        volume.size = vec3(3, 3, 1);
        volume.isTrigger = true;
        mission = &m.AddComponent<MissionKimTiem>();
        mission->allFinishMission = kSyringes;
        mission->doctorMission = doctor;
        mission->posRevive = &Object("ReviveKimTiem");
        mission->cameraStartMission = inactive("CameraStartMission");
        hand = inactive("KimTiemPlayer");
        mission->kimTiemPlayer = hand;
        auto& button = Object("ButtonDoorAnimated");
        buttonAnimator = &Animated(button);
        mission->aniButtonDoor = {eng::AnimatorRef(buttonAnimator)};
        auto& droneDoor = Object("DroneDoor");
        droneDoorAnimator = &Animated(droneDoor);
        mission->aniDoorFlycam = eng::AnimatorRef(droneDoorAnimator);
        doctor->missionKimTiem = mission;
        for (int i = 0; i < kSyringes; ++i) {
            auto& k = *inactive("KimTiem" + std::to_string(i));
            k.GetTransform().SetPosition(vec3(-3.0f + 2 * i, 1, 10));
            syringes.push_back(&Item(k, [](ItemMissionKimTiem& it) {
                it.isKimTiem = true;
                it.isItemPick = true;
            }));
            mission->kimTiem.emplace_back(&k);
        }
        storeDoor = &Door("StoreDoor", vec3(-6, 1.5f, 10));
        doorButton = &Item(*inactive("DoorButton"), [&](ItemMissionKimTiem& it) {
            it.isDoor = true;
            it.door = storeDoor;
        });
        delivery = &Item(*inactive("Delivery"), [](ItemMissionKimTiem& it) { it.isMonster = true; });
        d.SetActive(true);
        m.SetActive(true);
        doorButton->Object().SetActive(true);
        delivery->Object().SetActive(true);
    }
    ItemMissionKimTiem& Item(eng::SceneObject& o, std::function<void(ItemMissionKimTiem&)> kind) {
        o.SetLayer(PlayerManager::kActionLayer);
        o.AddComponent<eng::BoxCollider>().size = vec3(0.3f);
        auto& it = o.AddComponent<ItemMissionKimTiem>();
        it.missionKimTiem = mission;
        kind(it);
        return it;
    }

    // A press of the pick button with the look ray on `item` (only active items are hooked up).
    static void Use(ItemMissionManager& item) { item.ActionPick.Invoke(); }
    void EnterRoom() { mission->OnTriggerEnter(*body->GetComponent<eng::CharacterController>()); }
    // Into the room, through the doctor's talk, with the offer that follows it closed.
    void StartAndTalk() {
        EnterRoom();
        RunFor(DoctorMission::kTalkSeconds + 0.1f);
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
    std::string Hint() const { return hint->localizeStringEvent->entry; }
    bool Controls() const { return control->isControl && lookArea->isControl; }
    // Kills the play as a creature's kill would.
    void Die() { game2->isGamePlay = false; }
    double Now() const { return world->Time().time; }
    // Runs until `t` seconds of game time after `start`, or until a popup's pause has held the
    // clock for a second of frames.
    void RunUntil(double start, double t) {
        int frozen = 0;
        while (world->Time().time < start + t - 1e-6 && frozen < 60) {
            double before = world->Time().time;
            world->Tick();
            frozen = world->Time().time == before ? frozen + 1 : 0;
        }
    }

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

} // namespace ch2test
