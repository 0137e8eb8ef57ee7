#pragma once
// A chapter-like scene for the creatures: the player fixture's core and player, a HUD play panel, a
// camera shake, a 20 x 20 navigation floor and an animator controller whose every trigger leads to a
// state of its own name, so a test reads the last trigger from the state the animator is in.
#include <memory>

#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/NavigationSystem.h"
#include "player/CameraShake.h"
#include "tests/player/PlayerFixture.h"

namespace creaturetest {

using eng::vec3;

inline eng::AnimatorControllerPtr TriggerController() {
    static eng::AnimatorControllerPtr controller = [] {
        std::string error;
        auto c = eng::AnimatorController::Parse(eng::Json::parse(R"({
            "parameters": {"Jump": "trigger", "Idle": "trigger", "Attack": "trigger", "Walk": "trigger",
                           "Kill": "trigger"},
            "states": [{"name": "Start"}, {"name": "Jump"}, {"name": "Idle"}, {"name": "Attack"},
                       {"name": "Walk"}, {"name": "Kill"}],
            "transitions": [
                {"from": "any", "to": "Jump", "trigger": "Jump"},
                {"from": "any", "to": "Idle", "trigger": "Idle"},
                {"from": "any", "to": "Attack", "trigger": "Attack"},
                {"from": "any", "to": "Walk", "trigger": "Walk"},
                {"from": "any", "to": "Kill", "trigger": "Kill"}
            ]})"),
                                                "creature test controller", error);
        EXPECT_TRUE(c) << error;
        return c;
    }();
    return controller;
}

class CreatureFixture : public playertest::PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        navigation = std::make_unique<eng::NavigationSystem>(*world);
        navigation->SetCacheFolder({});
        SetUpScene();
    }
    // The scene's objects, in the current scene (a table's case builds a fresh one).
    void SetUpScene() {
        BuildCore();
        panelGamePlay = &Object("PanelGamePlay");
        menu->panelGamePlay = panelGamePlay;
        audio->allSounds.push_back({TypeSound::Lose, Clip("Lose")});
        Make<CameraShake>("Shake");
        auto& floor = Object("NavFloor");
        floor.AddComponent<eng::NavMeshSurface>();
        Box("NavFloorTop", vec3(0, -0.1f, 0), vec3(20, 0.2f, 20), 0, false, &floor);
        BuildPlayer();
        world->Tick();
        game->isGamePlay = true;
    }
    void TearDown() override {
        world->UnloadCurrentScene();
        navigation.reset();
        PlayerFixture::TearDown();
    }

    eng::Animator& TriggerAnimator(eng::SceneObject& o) {
        auto& a = o.AddComponent<eng::Animator>();
        a.controller = TriggerController();
        return a;
    }
    // Runs to `t` seconds of game time after `start`.
    void RunUntil(double start, double t) {
        while (world->Time().time < start + t - 1e-6)
            world->Tick();
    }
    double Now() const { return world->Time().time; }

    std::unique_ptr<eng::NavigationSystem> navigation;
    eng::SceneObject* panelGamePlay = nullptr;
};

// How a contact meets a creature: who touches, and the chapter's state.
struct ContactCase {
    const char* name;
    bool byPlayer;
    bool inPlay;
    bool endStarted;
    bool kills;
};

} // namespace creaturetest
