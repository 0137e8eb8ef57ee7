// Trigger volumes: when enters and exits are reported, to whom, and what ends an overlap silently.
#include <functional>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

struct TriggerTest : PhysicsFixture {
    // A 2 m trigger volume at the origin and a player sphere that scripts move by its transform.
    SceneObject& volume = Box("Volume", vec3(0), vec3(2), true);
    SceneObject& player = Make("Player", vec3(-5, 0, 0));
    std::shared_ptr<Events> volumeLog = Record(volume);
    std::shared_ptr<Events> playerLog = Record(player);
    SphereCollider& sphere = player.AddComponent<SphereCollider>();
};

// One frame per command: "at X" puts the player at x = X, "off"/"on" switch its object,
// "disable"/"enable" its collider, "destroy" destroys it, "wait" does nothing.
struct Sequence {
    const char* name;
    std::vector<std::string> script;
    std::vector<std::string> volume;
    std::vector<std::string> player;
};

TEST(TriggerSequence, EnterAndExitFollowTheOverlap) {
    const std::vector<Sequence> cases = {
        {"walk in, stay, walk out",
         {"at -1.4", "at 0", "wait", "at 1", "at 5"},
         {"enter Player", "exit Player"},
         {"enter Volume", "exit Volume"}},
        {"a touch that never overlaps reports nothing", {"at -1.5", "at -1.5"}, {}, {}},
        {"deactivating inside ends it without an exit",
         {"at 0", "off", "at 5", "on"},
         {"enter Player"},
         {"enter Volume"}},
        {"reactivating inside is a fresh enter",
         {"at 0", "off", "on", "at 5"},
         {"enter Player", "enter Player", "exit Player"},
         {"enter Volume", "enter Volume", "exit Volume"}},
        {"disabling the collider inside, then enabling it",
         {"at 0", "disable", "wait", "enable", "at 5"},
         {"enter Player", "enter Player", "exit Player"},
         {"enter Volume", "enter Volume", "exit Volume"}},
        {"disabled outside, enabled inside",
         {"disable", "at 0", "enable"},
         {"enter Player"},
         {"enter Volume"}},
        {"destroyed inside: no exit",
         {"at 0", "destroy", "wait", "wait"},
         {"enter Player"},
         {"enter Volume"}},
        {"a teleport across the volume reports nothing", {"at -5", "at 5"}, {}, {}},
        {"leaving and coming back",
         {"at 0", "at 5", "at 0"},
         {"enter Player", "exit Player", "enter Player"},
         {"enter Volume", "exit Volume", "enter Volume"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        PhysicsWorld p(w);
        SceneObject& vol = w.CreateObject("Volume");
        auto& box = vol.AddComponent<BoxCollider>();
        box.size = vec3(2);
        box.isTrigger = true;
        auto volumeLog = vol.AddComponent<Recorder>().log;
        SceneObject& pl = w.CreateObject("Player");
        pl.GetTransform().SetPosition(vec3(-5, 0, 0));
        auto playerLog = pl.AddComponent<Recorder>().log;
        auto& col = pl.AddComponent<SphereCollider>();
        for (const std::string& cmd : c.script) {
            if (cmd.rfind("at ", 0) == 0) pl.GetTransform().SetPosition(vec3(std::stof(cmd.substr(3)), 0, 0));
            if (cmd == "off") pl.SetActive(false);
            if (cmd == "on") pl.SetActive(true);
            if (cmd == "disable") col.enabled = false;
            if (cmd == "enable") col.enabled = true;
            if (cmd == "destroy") w.Destroy(pl);
            w.Tick();
        }
        EXPECT_EQ(*volumeLog, c.volume);
        EXPECT_EQ(*playerLog, c.player);
    }
}

TEST_F(TriggerTest, EventsArriveInTheFrameOfTheOverlapAfterThePhysicsStep) {
    // A component whose frame hook moves the player: the enter must come in the same frame,
    // after the hook (that is, after the physics step of that frame).
    struct Mover : Component {
        std::vector<std::string>* order = nullptr;
        void OnFrame() override {
            Object().GetTransform().SetPosition(vec3(0));
            order->push_back("frame");
        }
        void OnTriggerEnter(Collider&) override { order->push_back("enter"); }
    };
    std::vector<std::string> order;
    player.AddComponent<Mover>().order = &order;
    world.Tick(); // first activation
    world.Tick();
    EXPECT_EQ(order, (Events{"frame", "enter", "frame"}));
}

TEST_F(TriggerTest, AnObjectWithTwoShapesGetsOneEnterAndOneExit) {
    // A second sphere 1 m to the right: it enters first and leaves last.
    auto& second = player.AddComponent<SphereCollider>();
    second.center = vec3(1, 0, 0);
    // At -2 only the second sphere is inside, at 1.2 only the first: still one object pair.
    for (float x : {-2.6f, -2.0f, -1.0f, 0.0f, 1.2f, 2.0f, 5.0f}) {
        player.GetTransform().SetPosition(vec3(x, 0, 0));
        world.Tick();
    }
    EXPECT_EQ(*volumeLog, (Events{"enter Player", "exit Player"}));
    EXPECT_EQ(*playerLog, (Events{"enter Volume", "exit Volume"}));
}

TEST_F(TriggerTest, DisablingOneOfTwoShapesInsideKeepsTheOverlap) {
    auto& second = player.AddComponent<SphereCollider>();
    player.GetTransform().SetPosition(vec3(0));
    world.Tick();
    second.enabled = false;
    world.Tick();
    player.GetTransform().SetPosition(vec3(5, 0, 0));
    world.Tick();
    EXPECT_EQ(*volumeLog, (Events{"enter Player", "exit Player"}));
}

TEST_F(TriggerTest, AMovingVolumeFindsAStillPlayer) {
    player.GetTransform().SetPosition(vec3(6, 0, 0));
    world.Tick();
    for (float x = 0; x <= 10; x += 0.5f) {
        volume.GetTransform().SetPosition(vec3(x, 0, 0));
        world.Tick();
    }
    EXPECT_EQ(*playerLog, (Events{"enter Volume", "exit Volume"}));
}

TEST_F(TriggerTest, TwoTriggersSeeEachOther) {
    // The train's volume running into the end box: both are triggers.
    sphere.isTrigger = true;
    player.GetTransform().SetPosition(vec3(0));
    world.Tick();
    EXPECT_EQ(*volumeLog, (Events{"enter Player"}));
    EXPECT_EQ(*playerLog, (Events{"enter Volume"}));
}

TEST_F(TriggerTest, AFallingBodyEntersAVolume) {
    SceneObject& crate = Box("Crate", vec3(0, 4, 0), vec3(0.5f));
    crate.AddComponent<Rigidbody>();
    Frames(90);
    EXPECT_EQ(*volumeLog, (Events{"enter Crate", "exit Crate"}));
    EXPECT_LT(crate.GetTransform().Position().y, -2);
}

TEST_F(TriggerTest, LayersThatDoNotMeetReportNothing) {
    volume.SetLayer(8);
    player.SetLayer(3);
    physics.IgnoreLayerCollision(8, 3);
    player.GetTransform().SetPosition(vec3(0));
    world.Tick();
    EXPECT_TRUE(volumeLog->empty());
    physics.IgnoreLayerCollision(8, 3, false);
    world.Tick();
    EXPECT_EQ(*volumeLog, (Events{"enter Player"}));
}

TEST_F(TriggerTest, SwitchingIsTriggerAtRunTimeTakesEffectAtTheNextStep) {
    // A solid box over the player reports nothing until it becomes a trigger.
    volume.GetComponent<BoxCollider>()->isTrigger = false;
    player.GetTransform().SetPosition(vec3(0));
    world.Tick();
    EXPECT_TRUE(volumeLog->empty());
    volume.GetComponent<BoxCollider>()->isTrigger = true;
    world.Tick();
    EXPECT_EQ(*volumeLog, (Events{"enter Player"}));
}

TEST_F(TriggerTest, HandlersMaySwitchObjectsOffAndAddColliders) {
    // The volume's handler switches the player off and adds a shape to the volume; nothing breaks,
    // and the player, switched off before its turn, hears nothing of it.
    struct Trap : Component {
        SceneObject* player = nullptr;
        void OnTriggerEnter(Collider& other) override {
            player->SetActive(false);
            auto& extra = Object().AddComponent<SphereCollider>();
            extra.isTrigger = true;
        }
    };
    volume.AddComponent<Trap>().player = &player;
    player.GetTransform().SetPosition(vec3(0));
    Frames(3);
    EXPECT_EQ(*volumeLog, (Events{"enter Player"}));
    EXPECT_TRUE(playerLog->empty());
    player.SetActive(true);
    world.Tick();
    EXPECT_EQ(*volumeLog, (Events{"enter Player", "enter Player"}));
    EXPECT_EQ(volume.GetComponents<SphereCollider>().size(), 2u);
}

TEST_F(TriggerTest, APhysicsWorldMadeLaterPicksUpActiveColliders) {
    World w;
    SceneObject& vol = w.CreateObject("Volume");
    vol.AddComponent<BoxCollider>().isTrigger = true;
    auto log = vol.AddComponent<Recorder>().log;
    w.CreateObject("Player").AddComponent<SphereCollider>();
    PhysicsWorld p(w);
    EXPECT_EQ(p.ColliderCount(), 2);
    w.Tick();
    EXPECT_EQ(*log, (Events{"enter Player"}));
}

// The physics world looks at a collider's placement only when its transform says it changed, by
// any way a placement can change; each is seen by the step of the frame it happened in.
TEST(TriggerMoves, EveryWayOfMovingAColliderIsSeenByTheStepOfThatFrame) {
    struct Case {
        const char* name;
        // Sets up what it needs (a frame is run after), then puts the player in the volume.
        std::function<void(World&, SceneObject&player)> setUp, move;
    };
    auto at = [](World& w, const char* name, const vec3& p, SceneObject* parent = nullptr) -> SceneObject& {
        SceneObject& o = w.CreateObject(name, parent);
        o.GetTransform().SetLocalPosition(p);
        return o;
    };
    const std::vector<Case> cases = {
        {"its own position", [](World&, SceneObject&) {},
         [](World&, SceneObject& p) { p.GetTransform().SetPosition(vec3(0)); }},
        {"its local pose", [](World&, SceneObject&) {},
         [](World&, SceneObject& p) { p.GetTransform().SetLocalPose(vec3(0), quat(1, 0, 0, 0)); }},
        {"its parent moved",
         [&](World& w, SceneObject& p) {
             p.GetTransform().SetParent(&at(w, "Rig", vec3(0, 40, 0)).GetTransform());
         },
         [](World& w, SceneObject&) { w.FindByPath("Rig")->GetTransform().SetPosition(vec3(5, 40, 0)); }},
        {"its grandparent turned",
         [&](World& w, SceneObject& p) {
             SceneObject& arm = at(w, "Arm", vec3(0, 0, -5));
             arm.GetTransform().SetLocalEulerAngles(vec3(0, 180, 0)); // the hand 5 m behind it
             SceneObject& hand = at(w, "Hand", vec3(0, 0, 5), &arm);
             p.GetTransform().SetParent(&hand.GetTransform(), false);
             p.GetTransform().SetLocalPosition(vec3(0));
         },
         [](World& w, SceneObject&) { w.FindByPath("Arm")->GetTransform().SetLocalEulerAngles(vec3(0)); }},
        {"reparented in place", [](World&, SceneObject&) {},
         [&](World& w, SceneObject& p) {
             // Keeps its local x = -5 under a rig at x = 5.
             p.GetTransform().SetParent(&at(w, "Rig", vec3(5, 0, 0)).GetTransform(), false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        PhysicsWorld physics(w);
        SceneObject& volume = at(w, "Volume", vec3(0));
        auto& box = volume.AddComponent<BoxCollider>();
        box.size = vec3(2);
        box.isTrigger = true;
        auto log = volume.AddComponent<Recorder>().log;
        SceneObject& player = at(w, "Player", vec3(-5, 0, 0));
        player.AddComponent<SphereCollider>();
        c.setUp(w, player);
        w.Tick();
        ASSERT_TRUE(log->empty());
        c.move(w, player);
        w.Tick();
        EXPECT_EQ(*log, (Events{"enter Player"}));
        w.DestroyAll();
    }
}

// A sync in the middle of a frame takes the placements in; a move after it is still seen by the
// step, and a query later in a frame already synced sees placements as they were then.
TEST_F(TriggerTest, AColliderMovedAfterAQueryInTheSameFrameIsSeenWhereItEnds) {
    world.Tick();
    player.GetTransform().SetPosition(vec3(0));
    physics.SyncTransforms();
    EXPECT_EQ(physics.Raycast(vec3(0, 0, -5), vec3(0, 0, 1), 10).object, &player);
    player.GetTransform().SetPosition(vec3(5, 0, 0));
    world.Tick();
    EXPECT_TRUE(volumeLog->empty()) << "in and out again before the step";
    player.GetTransform().SetPosition(vec3(0));
    EXPECT_FALSE(physics.Raycast(vec3(0, 0, -5), vec3(0, 0, 1), 10)) << "moved this frame, not synced yet";
    world.Tick();
    EXPECT_EQ(*volumeLog, (Events{"enter Player"}));
}

// A volume and a shape that move together (a car's volume and its rails) keep their overlap, with
// no event, until one of them moves apart from the other; a layer change reaches the pair too.
TEST_F(TriggerTest, ShapesMovingTogetherKeepTheirOverlapUntilTheyPart) {
    SceneObject& car = Make("Car", vec3(0, 10, 0));
    SceneObject& carVolume = Make("CarVolume", vec3(0, 10, 0), &car);
    auto& box = carVolume.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = vec3(4, 1, 2);
    auto carLog = Record(carVolume);
    SceneObject& rail = Make("Rail", vec3(1.5f, 10, 0), &car);
    rail.AddComponent<BoxCollider>().size = vec3(0.5f, 0.5f, 2);
    for (int i = 0; i < 30; ++i) {
        car.GetTransform().SetPosition(vec3(0.3f * float(i), 10, 0));
        car.GetTransform().SetEulerAngles(vec3(0, 3.0f * float(i), 0));
        world.Tick();
    }
    EXPECT_EQ(*carLog, (Events{"enter Rail"}));
    rail.GetTransform().SetLocalPosition(vec3(3, 0, 0)); // slid off the end of the volume
    car.GetTransform().SetPosition(vec3(10, 10, 0));
    world.Tick();
    EXPECT_EQ(*carLog, (Events{"enter Rail", "exit Rail"}));
    rail.GetTransform().SetLocalPosition(vec3(1.5f, 0, 0));
    world.Tick();
    EXPECT_EQ(carLog->size(), 3u);
    rail.SetLayer(9);
    physics.IgnoreLayerCollision(9, 0);
    world.Tick();
    EXPECT_EQ(*carLog, (Events{"enter Rail", "exit Rail", "enter Rail", "exit Rail"}));
}

} // namespace
} // namespace physics_test
