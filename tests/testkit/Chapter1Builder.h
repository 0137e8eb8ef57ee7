/*
 * Sets up a chapter-1 scene for a test, then lets the test fire triggers, close popups and read
 * back what happened. Build must come first: it fills the fields with pointers into the scene, and
 * Enter, Leave and the state readers go through them. The builder shares the PlayerBuilder's
 * objects and swaps that builder's controller for its own. Triggers are called directly on the
 * player's component, so a test needs no walking or physics contact.
 */
#pragma once
// The chapter-1 pieces of a player scene: the game core and the player built by a PlayerBuilder,
// then a GameManagerGame1 in place of the plain controller (HUD counters, fade, kangaroo), the
// tutorials, twelve popups, the drone, the remote, the drone mission with two batteries, and tagged
// volumes for the player's chapter-1 triggers.
#include <string>
#include <vector>

#include "core/GameManagerGame1.h"
#include "creatures/KanguroChpater1.h"
#include "missions/ItemMissionFlycam.h"
#include "missions/MissionFlycam.h"
#include "platform/media/BlendShapes.h"
#include "player/ItemControlFycam.h"
#include "player/PlayerChapter1.h"
#include "tests/testkit/CoreBuilder.h"
#include "tests/testkit/PlayerBuilder.h"

namespace testkit {

struct Chapter1Builder {
    Chapter1Builder(CoreBuilder& core, PlayerBuilder& player) : core_(&core), player_(&player) {}

    // A second Build starts from a fresh builder's fields, so nothing points into the scene before it.
    void Build() {
        *this = Chapter1Builder(*core_, *player_);
        player_->BuildCore();
        player_->BuildPlayer();
        // The plain controller goes before GameManagerGame1 is made, so the scene ends up with one
        // controller. player_->game is not repointed until the end of Build, so don't use it in
        // between.
        core_->world->Destroy(player_->game->Object());

        bubble = &core_->Object("Bubble");
        tut = &core_->Make<TutorialAction>("Tutorials", [&](TutorialAction& t) {
            // Keys run from Tut_1_1 to Tut_1_6, each paired with the clip voice1 to voice6 that
            // Voice can later report.
            for (int i = 1; i <= 6; ++i)
                t.dataTuts.push_back(
                    {"Tut_1_" + std::to_string(i), player_->Clip("voice" + std::to_string(i))});
            t.bg = bubble;
            t.tutControlFlycam = &core_->Object("TutControlFlycam", nullptr, false);
            t.cameraTutControlFlycam = &core_->Object("CameraTutControlFlycam", nullptr, false);
        });
        player_->audio->allSounds.push_back({TypeSound::PigIdle, player_->Clip("PigIdle")});
        for (int i = 0; i < 12; ++i)
            popupList.push_back(&player_->Popup("Popup" + std::to_string(i)));
        noti = &core_->Object("NotiShop", nullptr, false);
        player_->menu->notiShop = noti;

        auto& kangarooObject = core_->Object("Kangaroo");
        auto& kangarooModel = core_->Object("KangarooModel", &kangarooObject);
        kangarooShapes = &kangarooModel.AddComponent<eng::BlendShapes>();
        // Full weight is the resting state here; KangarooChasing reports a chase once shape 0 has
        // dropped to 0.
        kangarooShapes->weights = {100};
        kangarooObject.AddComponent<KanguroChpater1>().skinnedMesh = kangarooShapes;

        uiFlycam = &core_->Object("UiMissionFlycam");
        uiSort = &core_->Object("UiMissionSortDisk", nullptr, false);
        counter = &core_->Object("TxtMissionFlycam", uiFlycam).AddComponent<eng::Text>();
        counter->SetText("Batteries");
        fade = &core_->Object("Fade", nullptr, false).AddComponent<eng::Image>();
        fade->SetAlpha(0);

        drone = &player_->MakeDrone(vec3(0, 1, 5));
        remote = &core_->Object("Remote");
        finishVolume = &Volume("FinishMission1");
        mission = &core_->Make<MissionFlycam>("MissionFlycam", [&](MissionFlycam& m) {
            m.controlFlycam = drone;
            // Matches the two batteries made below; change both together.
            m.finishMission = 2;
            m.itemControlFlycam = remote;
            m.boxFinishMission = finishVolume;
            m.posRevive = &core_->Object("ReviveFlycam");
        });
        // The batteries come after the mission because each links both ways: the item points to
        // the mission, and the mission's pin list holds the item's object. Both start inactive.
        for (int i = 0; i < 2; ++i) {
            auto& b = core_->Object("Battery" + std::to_string(i), nullptr, false);
            auto& item = b.AddComponent<ItemMissionFlycam>();
            item.isItemPick = true;
            item.missionFlycam = mission;
            batteries.push_back(&item);
            mission->pin.emplace_back(&b);
        }

        game1 = &core_->Make<GameManagerGame1>("GameManagerGame1", [&](GameManagerGame1& g) {
            g.popupManager = player_->popups;
            g.missionManagers = {mission};
            g.uiMissionFlycam = uiFlycam;
            g.uiMissonSortDisk = uiSort;
            g.txtMissionFlycam = counter;
            g.fadeEndGame = fade;
            // This is the child model that carries the blend shapes, not the parent with the
            // KanguroChpater1 component.
            g.kanguroChpater1 = &kangarooModel;
        });
        chapter1 = &player_->body->AddComponent<PlayerChapter1>();
        core_->world->Tick();
        player_->game = game1;
    }

    // A trigger volume tagged `tag` (its own name too).
    eng::SceneObject& Volume(const std::string& tag) {
        // Every volume is placed at the same spot, z 50, so volumes are told apart by tag and not
        // by position.
        auto& v = player_->Box(tag, vec3(0, 0, 50), vec3(2), 0, true);
        v.SetTag(tag);
        return v;
    }
    // The object must carry a BoxCollider, since the lookup result is dereferenced unchecked;
    // those from Volume fit.
    void Enter(eng::SceneObject& v) { chapter1->OnTriggerEnter(*v.GetComponent<eng::BoxCollider>()); }
    void Leave(eng::SceneObject& v) { chapter1->OnTriggerExit(*v.GetComponent<eng::BoxCollider>()); }

    bool PopupOpen(int i) const { return popupList[i]->Object().ActiveSelf(); }
    // Closes every open popup as its continue button would.
    void ClosePopups() {
        // Each popup is checked as the loop reaches it, so if continuing popup 3 opened popup 5,
        // that would be closed too, while a reopened popup 1 would stay up.
        for (auto* p : popupList)
            if (p->Object().ActiveSelf()) p->EventContinue();
    }
    // Reads the stored flag, not the bubble object, so it doesn't tell whether the bubble is up
    // now.
    bool BubbleSeen(int n) const { return player_->Stored(InfoPlayer::TutActionKey(1, n)) != 0; }
    bool DroneTutorialShown() const { return tut->cameraTutControlFlycam->ActiveSelf(); }
    // Names the clip set on the mission source, whether or not it is still playing; empty when
    // none is set.
    std::string Voice() const {
        auto& m = *player_->audio->audioMission;
        return m.clip ? m.clip->Name() : "";
    }
    // Compares with exactly 0, so a half-blended weight such as 40 still counts as not chasing.
    bool KangarooChasing() const { return kangarooShapes->GetWeight(0) == 0; }
    std::string DroneState() const {
        auto& a = drone->aniFlyCam;
        return a ? a.CurrentState() : "";
    }

    // Borrowed, so both builders must outlive this one. They are pointers because Build assigns
    // over the whole struct, which reference members would forbid.
    CoreBuilder* core_;
    PlayerBuilder* player_;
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

} // namespace testkit
