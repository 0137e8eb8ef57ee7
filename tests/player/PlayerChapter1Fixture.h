#pragma once
// A chapter-1 scene built in code: the player scene with a GameManagerGame1 in place of the plain
// controller (HUD counters, fade, kangaroo), the tutorials, twelve popups, the drone, the remote,
// the drone mission with two batteries, and tagged volumes for the player's chapter-1 triggers.
#include "core/GameManagerGame1.h"
#include "creatures/KanguroChpater1.h"
#include "missions/ItemMissionFlycam.h"
#include "missions/MissionFlycam.h"
#include "platform/media/BlendShapes.h"
#include "player/ItemControlFycam.h"
#include "player/PlayerChapter1.h"
#include "tests/player/PlayerFixture.h"

namespace playertest {

class PlayerChapter1Fixture : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        BuildCore();
        BuildPlayer();
        world->Destroy(game->Object());

        bubble = &Object("Bubble");
        tut = &Make<TutorialAction>("Tutorials", [&](TutorialAction& t) {
            for (int i = 1; i <= 6; ++i) t.dataTuts.push_back({"Tut_1_" + std::to_string(i), Clip("voice" + std::to_string(i))});
            t.bg = bubble;
            t.tutControlFlycam = &Object("TutControlFlycam", nullptr, false);
            t.cameraTutControlFlycam = &Object("CameraTutControlFlycam", nullptr, false);
        });
        audio->allSounds.push_back({TypeSound::PigIdle, Clip("PigIdle")});
        for (int i = 0; i < 12; ++i) popupList.push_back(&Popup("Popup" + std::to_string(i)));
        noti = &Object("NotiShop", nullptr, false);
        menu->notiShop = noti;

        auto& kangarooObject = Object("Kangaroo");
        auto& kangarooModel = Object("KangarooModel", &kangarooObject);
        kangarooShapes = &kangarooModel.AddComponent<eng::BlendShapes>();
        kangarooShapes->weights = {100};
        kangarooObject.AddComponent<KanguroChpater1>().skinnedMesh = kangarooShapes;

        uiFlycam = &Object("UiMissionFlycam");
        uiSort = &Object("UiMissionSortDisk", nullptr, false);
        counter = &Object("TxtMissionFlycam", uiFlycam).AddComponent<eng::Text>();
        counter->SetText("Batteries");
        fade = &Object("Fade", nullptr, false).AddComponent<eng::Image>();
        fade->SetAlpha(0);

        drone = &MakeDrone(vec3(0, 1, 5));
        remote = &Object("Remote");
        finishVolume = &Volume("FinishMission1");
        mission = &Make<MissionFlycam>("MissionFlycam", [&](MissionFlycam& m) {
            m.controlFlycam = drone;
            m.finishMission = 2;
            m.itemControlFlycam = remote;
            m.boxFinishMission = finishVolume;
            m.posRevive = &Object("ReviveFlycam");
        });
        for (int i = 0; i < 2; ++i) {
            auto& b = Object("Battery" + std::to_string(i), nullptr, false);
            auto& item = b.AddComponent<ItemMissionFlycam>();
            item.isItemPick = true;
            item.missionFlycam = mission;
            batteries.push_back(&item);
            mission->pin.emplace_back(&b);
        }

        game1 = &Make<GameManagerGame1>("GameManagerGame1", [&](GameManagerGame1& g) {
            g.popupManager = popups;
            g.missionManagers = {mission};
            g.uiMissionFlycam = uiFlycam;
            g.uiMissonSortDisk = uiSort;
            g.txtMissionFlycam = counter;
            g.fadeEndGame = fade;
            g.kanguroChpater1 = &kangarooModel;
        });
        chapter1 = &body->AddComponent<PlayerChapter1>();
        world->Tick();
        game = game1;
    }

    // A trigger volume tagged `tag` (its own name too).
    eng::SceneObject& Volume(const std::string& tag) {
        auto& v = Box(tag, vec3(0, 0, 50), vec3(2), 0, true);
        v.SetTag(tag);
        return v;
    }
    void Enter(eng::SceneObject& v) { chapter1->OnTriggerEnter(*v.GetComponent<eng::BoxCollider>()); }
    void Leave(eng::SceneObject& v) { chapter1->OnTriggerExit(*v.GetComponent<eng::BoxCollider>()); }

    bool PopupOpen(int i) const { return popupList[i]->Object().ActiveSelf(); }
    // Closes every open popup as its continue button would.
    void ClosePopups() {
        for (auto* p : popupList)
            if (p->Object().ActiveSelf()) p->EventContinue();
    }
    bool BubbleSeen(int n) const { return Stored(InfoPlayer::TutActionKey(1, n)) != 0; }
    std::string Hint() const { return hint->localizeStringEvent->entry; }
    bool DroneTutorialShown() const { return tut->cameraTutControlFlycam->ActiveSelf(); }
    std::string Voice() const {
        auto& m = *audio->audioMission;
        return m.clip ? m.clip->Name() : "";
    }
    bool KangarooChasing() const { return kangarooShapes->GetWeight(0) == 0; }
    std::string DroneState() const {
        auto& a = drone->aniFlyCam;
        return a ? a.CurrentState() : "";
    }

    GameManagerGame1* game1 = nullptr;
    TutorialAction* tut = nullptr;
    eng::SceneObject* bubble = nullptr;
    std::vector<PopupManager*> popupList;
    eng::SceneObject* noti = nullptr;
    eng::BlendShapes* kangarooShapes = nullptr;
    eng::SceneObject* uiFlycam = nullptr;
    eng::SceneObject* uiSort = nullptr;
    eng::Text* counter = nullptr;
    eng::Image* fade = nullptr;
    ControlFlycam* drone = nullptr;
    eng::SceneObject* remote = nullptr;
    eng::SceneObject* finishVolume = nullptr;
    MissionFlycam* mission = nullptr;
    std::vector<ItemMissionFlycam*> batteries;
    PlayerChapter1* chapter1 = nullptr;
};

}  // namespace playertest
