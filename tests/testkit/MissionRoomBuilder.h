#pragma once
// A chapter-1 room for the disk and box missions, in a Chapter1Builder's scene: the missions' HUD
// panels and counters, the pig chaser behind its glass, the train on a straight track, and an
// animator controller whose every trigger leads to a state of its own name, so a test reads the
// last trigger from the state. It runs past the chapter start's replay, so the mission's own steps
// are what a test sees.
#include <string>

#include "creatures/ControlPigster.h"
#include "creatures/ControlTrain.h"
#include "creatures/PigsterCantin.h"
#include "tests/testkit/Chapter1Builder.h"
#include "tests/testkit/CoreBuilder.h"
#include "tests/testkit/PlayerBuilder.h"
#include "tests/testkit/RecordingController.h"

namespace testkit {

inline eng::AnimatorControllerPtr MissionController() {
    static eng::AnimatorControllerPtr controller = RecordingController(
        "Start", {"Run", "Open", "Close", "Normal", "Done", "Walk", "Hello", "Idle", "Kill", "Break"});
    return controller;
}

struct MissionRoomBuilder {
    MissionRoomBuilder(CoreBuilder& core, PlayerBuilder& player, Chapter1Builder& chapter1)
        : core_(&core), player_(&player), chapter1_(&chapter1) {}

    // A second Build starts from a fresh builder's fields, so nothing points into the scene before it.
    void Build() {
        *this = MissionRoomBuilder(*core_, *player_, *chapter1_);
        for (TypeSound t : {TypeSound::CuaSat1, TypeSound::CuaSat2, TypeSound::Lose})
            player_->audio->allSounds.push_back(
                {t, player_->Clip(eng::EnumNames<TypeSound>::Names()[int(t)])});
        chapter1_->uiSort->SetActive(true); // as the drone mission leaves it
        txtSort = &core_->Object("TxtMissonSortDisk", chapter1_->uiSort).AddComponent<eng::Text>();
        txtSort->SetText("Disks");
        uiBox = &core_->Object("UiMissionBoxWood", nullptr, false);
        txtBox = &core_->Object("TxtMissionBoxWood", uiBox).AddComponent<eng::Text>();
        txtBox->SetText("Boxes");
        chapter1_->game1->txtMissonSortDisk = txtSort;
        chapter1_->game1->uiMissionBoxWood = uiBox;
        chapter1_->game1->txtMissionBoxWood = txtBox;
        linkMesh = &core_->Object("KangarooLinkMesh", nullptr, false);
        core_->world->Find("Kangaroo")->GetComponent<KanguroChpater1>()->linkMesh = linkMesh;
        controlGame = &core_->Object("ControlGame");
        player_->menu->controlGame = controlGame;
        panelGamePlay = &core_->Object("PanelGamePlay");
        player_->menu->panelGamePlay = panelGamePlay;
        BuildChaserAndTrain();
        // Past the chapter start's replay, so the mission's own steps are what a test sees.
        core_->RunFor(GameManager::kStartDelay + 0.1f);
    }

    eng::Animator& Animated(eng::SceneObject& o) {
        auto& a = o.AddComponent<eng::Animator>();
        a.controller = MissionController();
        return a;
    }

    // The pig patrolling behind its glass 20 m ahead, and the train on a track along x.
    void BuildChaserAndTrain() {
        auto point = [&](const std::string& name, const vec3& at, eng::SceneObject* parent = nullptr) {
            auto& o = core_->Object(name, parent);
            o.GetTransform().SetPosition(at);
            return &o;
        };
        auto& p = core_->world->CreateObject("Pig");
        p.SetActive(false);
        p.GetTransform().SetPosition(vec3(10, 0, 20));
        pigAnimator = &Animated(p);
        chaser = &p.AddComponent<ControlPigster>();
        chaser->ani = eng::AnimatorRef(pigAnimator);
        chaser->posStart = point("PigStart", vec3(8, 0, 20));
        chaser->posEnd = point("PigEnd", vec3(12, 0, 20));
        chaser->posRunKinhVo1 = point("PigGlass", vec3(10, 0, 16));
        chaser->posRunKinhVo2 = point("PigOut", vec3(10, 0, 14));
        chaser->speedMove = 2;
        chaser->speedRotate = 6;
        chaser->cameraPlayer = &player_->camera->Object();
        chaser->cameraAttack = &core_->Object("PigAttackCamera", nullptr, false);

        auto& track = core_->Object("Track");
        point("T0", vec3(-30, 0, 30), &track);
        point("T1", vec3(300, 0, 30), &track);
        auto& car = core_->world->CreateObject("Car0");
        car.SetActive(false);
        train = &car.AddComponent<ControlTrain>();
        train->trackPath = &track;
        train->speedMove = 50;
        train->toaTau = {&car};
        train->controlPigster = chaser;
        chaser->controlTrain = train;
        chapter1_->game1->controlTrain = &car;
        p.SetActive(true);
        car.SetActive(true);
    }

    // A press of the pick button with the look ray on `item`.
    static void Use(ItemMissionManager& item) { item.ActionPick.Invoke(); }
    static std::string State(const eng::Animator* a) { return a ? a->CurrentState() : ""; }
    // Which popups have been shown so far, as a string of 12 flags ("0010..."), child 0 first.
    std::string PopupsShown() const {
        std::string s;
        for (auto* p : chapter1_->popupList)
            s += p->isShow ? '1' : '0';
        return s;
    }

    CoreBuilder* core_;
    PlayerBuilder* player_;
    Chapter1Builder* chapter1_;
    eng::SceneObject* uiBox = nullptr;
    eng::Text* txtSort = nullptr;
    eng::Text* txtBox = nullptr;
    eng::SceneObject* linkMesh = nullptr;
    eng::SceneObject* controlGame = nullptr;
    eng::SceneObject* panelGamePlay = nullptr;
    eng::Animator* pigAnimator = nullptr;
    ControlPigster* chaser = nullptr;
    ControlTrain* train = nullptr;
};

} // namespace testkit
