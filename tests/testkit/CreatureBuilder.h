#pragma once
// A chapter-like scene for the creatures, in a PlayerBuilder's scene: the player builder's core and
// player, a HUD play panel, a camera shake, a 20 x 20 navigation floor, and animator controllers
// whose every trigger leads to a state of its own name, so a test reads the last trigger from the
// state the animator is in. Builders for the chapter-1 chase pig and the train work in any player
// scene.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "creatures/ControlPigster.h"
#include "creatures/ControlTrain.h"
#include "creatures/ToaTau.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/MeshCollider.h"
#include "player/CameraShake.h"
#include "tests/testkit/ContactCases.h"
#include "tests/testkit/CoreBuilder.h"
#include "tests/testkit/PlayerBuilder.h"
#include "tests/testkit/RecordingController.h"

namespace testkit {

inline eng::AnimatorControllerPtr TriggerController() {
    static eng::AnimatorControllerPtr controller =
        RecordingController("Start", {"Hello", "Run", "Jump", "Idle", "Attack", "Walk", "Kill"});
    return controller;
}

// The train's animator: bool "Run" while it runs, trigger "Break" at the crash.
inline eng::AnimatorControllerPtr TrainController() {
    static eng::AnimatorControllerPtr controller = [] {
        std::string error;
        auto c = eng::AnimatorController::Parse(eng::Json::parse(R"({
            "parameters": {"Run": "bool", "Break": "trigger"},
            "states": [{"name": "Parked"}, {"name": "Running"}, {"name": "Broken"}],
            "transitions": [
                {"from": "any", "to": "Broken", "trigger": "Break"},
                {"from": "Parked", "to": "Running", "bool": "Run"},
                {"from": "Running", "to": "Parked", "bool": "Run", "is": false}
            ]})"),
                                                "train test controller", error);
        EXPECT_TRUE(c) << error;
        return c;
    }();
    return controller;
}

// Where the chase pig's points lie (world), how fast it goes and how many shards its glass has.
struct PigLayout {
    vec3 at{0, 0, 8};
    vec3 start{-4, 0, 8};
    vec3 end{4, 0, 8};
    vec3 glass{0, 0, 4};
    vec3 behind{0, 0, 2};
    float speed = 4;
    float turn = 6;
    int shards = 3;
};

// The chase pig and what it works with.
struct PigRig {
    ControlPigster* pig = nullptr;
    eng::Animator* animator = nullptr;
    eng::NavMeshAgent* agent = nullptr;
    eng::SceneObject* cameraAttack = nullptr;
    eng::AudioSource* voice = nullptr;
    eng::AudioSource* runLoop = nullptr;
    std::vector<eng::Rigidbody*> shards;
    eng::SceneObject* posRunKinhVo1 = nullptr;
    eng::SceneObject* posRunKinhVo2 = nullptr;
};

// The train's cars on a track along +Z, and its parts.
struct TrainRig {
    ControlTrain* train = nullptr;
    eng::Animator* animator = nullptr;
    std::vector<eng::SceneObject*> cars;
    std::vector<ToaTau*> items;
    eng::SceneObject* cameraTrain = nullptr;
    eng::AudioSource* audioRun = nullptr;
};

struct CreatureBuilder {
    CreatureBuilder(CoreBuilder& core, PlayerBuilder& player) : core_(&core), player_(&player) {}

    // A second Build starts from a fresh builder's fields, so nothing points into the scene before it.
    void Build() {
        *this = CreatureBuilder(*core_, *player_);
        navigation = std::make_unique<eng::NavigationSystem>(*core_->world);
        // Code-built scenes have no file, so nothing is cached.
        navigation->SetCacheFolder({});
        SetUpScene();
    }
    void Clear() {
        if (!navigation) return;
        core_->world->UnloadCurrentScene();
        navigation.reset();
    }

    // The scene's objects, in the current scene (a table's case builds a fresh one).
    void SetUpScene() {
        player_->BuildCore();
        panelGamePlay = &core_->Object("PanelGamePlay");
        player_->menu->panelGamePlay = panelGamePlay;
        player_->audio->allSounds.push_back({TypeSound::Lose, player_->Clip("Lose")});
        core_->Make<CameraShake>("Shake");
        auto& floor = core_->Object("NavFloor");
        floor.AddComponent<eng::NavMeshSurface>();
        player_->Box("NavFloorTop", vec3(0, -0.1f, 0), vec3(20, 0.2f, 20), 0, false, &floor);
        player_->BuildPlayer();
        core_->world->Tick();
        player_->game->isGamePlay = true;
    }
    // The scene's objects again in a fresh current scene, for the next case of a table.
    void NewCaseScene() {
        core_->world->UnloadCurrentScene();
        core_->world->ActivateScene(core_->world->NewScene("Case"));
        SetUpScene();
    }
    // Every contact case on a fresh scene: `make` builds what is touched (given the case's index),
    // the chapter's state is set, the player or a crate at `crateAt` touches it; `touched` checks
    // what shows at once, and after `settle` seconds the lose panel shows only when it killed.
    template <class C>
    void RunContactCases(const std::vector<ContactCase>& cases, vec3 crateAt, float settle,
                         const std::function<C&(size_t)>& make,
                         const std::function<void(const ContactCase&, C&)>& touched) {
        testkit::ForEachContactCase(cases, [&](const ContactCase& c, size_t i) {
            NewCaseScene();
            C& target = make(i);
            player_->game->isGamePlay = c.inPlay;
            player_->game->isEndGame = c.endStarted;
            auto& crate = player_->Box("Crate", crateAt, vec3(1));
            target.OnTriggerEnter(c.byPlayer ? static_cast<eng::Collider&>(*player_->cc)
                                             : *crate.GetComponent<eng::BoxCollider>());
            touched(c, target);
            core_->RunFor(settle);
            EXPECT_EQ(player_->panelLose->ActiveSelf(), c.kills);
        });
    }

    eng::Animator& TriggerAnimator(eng::SceneObject& o) {
        auto& a = o.AddComponent<eng::Animator>();
        a.controller = TriggerController();
        return a;
    }

    CoreBuilder* core_;
    PlayerBuilder* player_;
    std::unique_ptr<eng::NavigationSystem> navigation;
    eng::SceneObject* panelGamePlay = nullptr;

    // The chase pig on its own object (agent, trigger sphere of `reach` metres), its points, its
    // shards facing apart, its cameras and sounds, activated. `cameraPlayer` is the player's camera.
    static PigRig BuildPig(eng::World& world, const PigLayout& layout, eng::SceneObject* cameraPlayer,
                           float reach = 1.0f) {
        PigRig rig;
        auto point = [&](const std::string& name, const vec3& at) {
            auto& o = world.CreateObject(name);
            o.GetTransform().SetPosition(at);
            return &o;
        };
        auto& o = world.CreateObject("Pig");
        o.SetActive(false);
        o.GetTransform().SetPosition(layout.at);
        rig.animator = &o.AddComponent<eng::Animator>();
        rig.animator->controller = TriggerController();
        rig.agent = &o.AddComponent<eng::NavMeshAgent>();
        rig.agent->speed = 3;
        auto& volume = o.AddComponent<eng::SphereCollider>();
        volume.radius = reach;
        volume.isTrigger = true;
        rig.voice = &o.AddComponent<eng::AudioSource>();
        rig.runLoop = &o.AddComponent<eng::AudioSource>();
        rig.cameraAttack = &world.CreateObject("PigCamera");
        rig.cameraAttack->SetActive(false);
        rig.posRunKinhVo1 = point("PigGlassFront", layout.glass);
        rig.posRunKinhVo2 = point("PigGlassBehind", layout.behind);

        auto& p = o.AddComponent<ControlPigster>();
        p.ani = eng::AnimatorRef(rig.animator);
        p.posStart = point("PigStart", layout.start);
        p.posEnd = point("PigEnd", layout.end);
        p.posRunKinhVo1 = rig.posRunKinhVo1;
        p.posRunKinhVo2 = rig.posRunKinhVo2;
        p.speedMove = layout.speed;
        p.speedRotate = layout.turn;
        for (int i = 0; i < layout.shards; ++i) {
            auto& shard = world.CreateObject("Shard" + std::to_string(i));
            shard.GetTransform().SetPosition(layout.glass + vec3(float(i) - 1, 1.5f, 0));
            // Forward axes spread to the left, ahead and to the right of the run.
            shard.GetTransform().SetEulerAngles(vec3(0, 180 + 40.0f * float(i - 1), 0));
            shard.AddComponent<eng::BoxCollider>().size = vec3(0.9f, 2.8f, 0.05f);
            auto& body = shard.AddComponent<eng::Rigidbody>();
            body.isKinematic = true;
            rig.shards.push_back(&body);
            p.allManhVo.emplace_back(&body);
        }
        p.navAgent = rig.agent;
        p.cameraPlayer = cameraPlayer;
        p.cameraAttack = rig.cameraAttack;
        p.audioPig = rig.voice;
        p.audioPigRun = rig.runLoop;
        p.clipRun = PlayerBuilder::Clip("pigRun");
        p.clipAttack = PlayerBuilder::Clip("pigBite");
        p.clipHuHet = PlayerBuilder::Clip("pigScream");
        rig.pig = &p;
        o.SetActive(true);
        return rig;
    }

    // `cars` cars (1.2 m up, on layer 7, each a ToaTau) on a straight track from `start` along +Z for
    // `length` metres, `offset` apart; the first carries the ControlTrain and a trigger volume, and the
    // crash camera rides on it. Activated.
    static TrainRig BuildTrain(eng::World& world, const vec3& start, float length, float speed, float offset,
                               int cars = 3, ControlPigster* pig = nullptr) {
        return BuildTrain(world, std::vector<vec3>{start, start + vec3(0, 0, length)}, speed, offset, cars,
                          pig);
    }
    // The same on a track through `points`.
    static TrainRig BuildTrain(eng::World& world, const std::vector<vec3>& points, float speed, float offset,
                               int cars = 3, ControlPigster* pig = nullptr) {
        TrainRig rig;
        vec3 start = points.empty() ? vec3(0) : points[0];
        auto& track = world.CreateObject("Track");
        for (size_t i = 0; i < points.size(); ++i)
            world.CreateObject("Point" + std::to_string(i), &track).GetTransform().SetPosition(points[i]);
        for (int i = 0; i < cars; ++i) {
            auto& car = world.CreateObject("Car" + std::to_string(i));
            car.SetActive(false);
            car.SetLayer(7);
            car.GetTransform().SetPosition(start + vec3(0, 1.2f, 0));
            rig.cars.push_back(&car);
        }
        // The first car's deck top is its origin, where the player stands; the others carry a mesh
        // collider as content may give them.
        auto& first = *rig.cars[0];
        auto& deck = first.AddComponent<eng::BoxCollider>();
        deck.size = vec3(2, 1, 5);
        deck.center = vec3(0, -0.5f, 0);
        for (size_t i = 1; i < rig.cars.size(); ++i)
            rig.cars[i]->AddComponent<eng::MeshCollider>().mesh = eng::MeshPrimitive::Box;
        auto& volume = first.AddComponent<eng::BoxCollider>();
        volume.size = vec3(2, 2, 3);
        volume.isTrigger = true;
        rig.animator = &first.AddComponent<eng::Animator>();
        rig.animator->controller = TrainController();
        rig.audioRun = &first.AddComponent<eng::AudioSource>();
        rig.audioRun->clip = PlayerBuilder::Clip("trainRun");
        rig.cameraTrain = &world.CreateObject("TrainCamera", &first);
        rig.cameraTrain->GetTransform().SetLocalPosition(vec3(0, 3, -4));
        rig.cameraTrain->SetActive(false);

        auto& t = first.AddComponent<ControlTrain>();
        t.trackPath = &track;
        t.speedMove = speed;
        t.offset = offset;
        t.controlPigster = pig;
        t.audioRun = rig.audioRun;
        t.clipBreak = PlayerBuilder::Clip("trainBreak");
        t.ani = eng::AnimatorRef(rig.animator);
        t.cameraTrain = rig.cameraTrain;
        t.carMass = 50;
        for (auto* car : rig.cars) {
            t.toaTau.emplace_back(car);
            auto& item = car->AddComponent<ToaTau>();
            item.controlTrain = &t;
            rig.items.push_back(&item);
        }
        rig.train = &t;
        for (auto* car : rig.cars)
            car->SetActive(true);
        return rig;
    }
};

} // namespace testkit
