#pragma once
// A chapter-1 scene for the disk and box missions: the player's chapter-1 scene (controller, twelve
// popups, tutorials, kangaroo), the missions' HUD panels and counters, the pig chaser behind its
// glass, the train on a straight track, and an animator controller whose every trigger leads to a
// state of its own name, so a test reads the last trigger from the state.
#include "creatures/ControlPigster.h"
#include "creatures/ControlTrain.h"
#include "creatures/PigsterCantin.h"
#include "tests/testkit/RecordingController.h"
#include "tests/player/PlayerChapter1Fixture.h"

namespace missiontest {

using eng::vec3;

inline eng::AnimatorControllerPtr MissionController() {
    static eng::AnimatorControllerPtr controller = testkit::RecordingController(
        "Start", {"Run", "Open", "Close", "Normal", "Done", "Walk", "Hello", "Idle", "Kill", "Break"});
    return controller;
}

class MissionFixture : public playertest::PlayerChapter1Fixture {
  protected:
    void SetUp() override {
        PlayerChapter1Fixture::SetUp();
        for (TypeSound t : {TypeSound::CuaSat1, TypeSound::CuaSat2, TypeSound::Lose})
            audio->allSounds.push_back({t, Clip(eng::EnumNames<TypeSound>::Names()[int(t)])});
        uiSort = game1->uiMissonSortDisk.Get();
        uiSort->SetActive(true); // as the drone mission leaves it
        txtSort = &Object("TxtMissonSortDisk", uiSort).AddComponent<eng::Text>();
        txtSort->SetText("Disks");
        uiBox = &Object("UiMissionBoxWood", nullptr, false);
        txtBox = &Object("TxtMissionBoxWood", uiBox).AddComponent<eng::Text>();
        txtBox->SetText("Boxes");
        game1->txtMissonSortDisk = txtSort;
        game1->uiMissionBoxWood = uiBox;
        game1->txtMissionBoxWood = txtBox;
        linkMesh = &Object("KangarooLinkMesh", nullptr, false);
        world->Find("Kangaroo")->GetComponent<KanguroChpater1>()->linkMesh = linkMesh;
        controlGame = &Object("ControlGame");
        menu->controlGame = controlGame;
        panelGamePlay = &Object("PanelGamePlay");
        menu->panelGamePlay = panelGamePlay;
        BuildChaserAndTrain();
        // Past the chapter start's replay, so the mission's own steps are what a test sees.
        RunFor(GameManager::kStartDelay + 0.1f);
    }

    eng::Animator& Animated(eng::SceneObject& o) {
        auto& a = o.AddComponent<eng::Animator>();
        a.controller = MissionController();
        return a;
    }

    // The pig patrolling behind its glass 20 m ahead, and the train on a track along x.
    void BuildChaserAndTrain() {
        auto point = [&](const std::string& name, const vec3& at, eng::SceneObject* parent = nullptr) {
            auto& o = Object(name, parent);
            o.GetTransform().SetPosition(at);
            return &o;
        };
        auto& p = world->CreateObject("Pig");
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
        chaser->cameraPlayer = &camera->Object();
        chaser->cameraAttack = &Object("PigAttackCamera", nullptr, false);

        auto& track = Object("Track");
        point("T0", vec3(-30, 0, 30), &track);
        point("T1", vec3(300, 0, 30), &track);
        auto& car = world->CreateObject("Car0");
        car.SetActive(false);
        train = &car.AddComponent<ControlTrain>();
        train->trackPath = &track;
        train->speedMove = 50;
        train->toaTau = {&car};
        train->controlPigster = chaser;
        chaser->controlTrain = train;
        game1->controlTrain = &car;
        p.SetActive(true);
        car.SetActive(true);
    }

    // A press of the pick button with the look ray on `item`.
    static void Use(ItemMissionManager& item) { item.ActionPick.Invoke(); }
    static std::string State(const eng::Animator* a) { return a ? a->CurrentState() : ""; }
    // Which popups have been shown so far, as a string of 12 flags ("0010..."), child 0 first.
    std::string PopupsShown() const {
        std::string s;
        for (auto* p : popupList) s += p->isShow ? '1' : '0';
        return s;
    }
    // Runs until `t` seconds of game time after `start`.
    void RunUntil(double start, double t) {
        while (world->Time().time < start + t - 1e-6) world->Tick();
    }
    double Now() const { return world->Time().time; }

    eng::SceneObject* uiSort = nullptr;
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

} // namespace missiontest
