// Animators: transitions on triggers, bools, floats and exit time; events calling declared
// operations; poses and active switches on children; the warnings for what a controller lacks.
#include "platform/media/Animator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "platform/media/AnimatorRef.h"
#include "platform/media/AnimatorSystem.h"
#include "platform/media/BlendShapes.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace eng {

// What an animation event can call, as a game component would declare it.
class AnimProbe : public Component {
    FACILITY_DECLARE(AnimProbe)
  public:
    int pings = 0;
    int sum = 0;
    // Optional hook run inside the event call, so a test can change the scene while the animator
    // is still working through that frame's events.
    std::function<void()> onPing;
    void EventPing() {
        ++pings;
        if (onPing) onPing();
    }
    void EventAdd(int n) { sum += n; }
};
// Controllers name these operations as "AnimProbe.EventPing" and "AnimProbe.EventAdd". Parsing
// already checks the class name, and that an operation taking a number is given an "arg", so the
// registration has to exist before a controller that uses it is parsed.
FACILITY_REGISTER(AnimProbe, Component) {
    d.Op("EventPing", &AnimProbe::EventPing);
    d.Op("EventAdd", &AnimProbe::EventAdd);
}

namespace {

// One step of the world's clock: a single Tick moves a state's time on by this much at speed 1 and
// time scale 1.
constexpr float kFrame = 1.0f / 60.0f;

// A parse failure is recorded with EXPECT rather than ASSERT, because ASSERT cannot be used in a
// function that returns a value. The test then goes on with a null controller.
AnimatorControllerPtr Controller(const char* text) {
    std::string error;
    auto c = AnimatorController::Parse(Json::parse(text), "test controller", error);
    EXPECT_TRUE(c) << error;
    return c;
}

// A creature: idles, walks on "Walk", greets on "Hello" and walks on when the greeting ends,
// runs while "Run" holds, dashes when "Speed" is above 2, and dies from any state on "Kill".
const char* kCreature = R"({
  "parameters": {"Walk": "trigger", "Hello": "trigger", "Kill": "trigger", "Run": "bool",
                 "Speed": {"type": "float", "initial": 0}},
  "default": "Idle",
  "states": [
    {"name": "Walk", "length": 1, "loop": true},
    {"name": "Idle", "length": 1, "loop": true},
    {"name": "Hello", "length": 0.5},
    {"name": "Running", "length": 1, "loop": true},
    {"name": "Dash", "length": 1},
    {"name": "Kill", "length": 2}
  ],
  "transitions": [
    {"from": "any", "to": "Kill", "trigger": "Kill"},
    {"from": "Idle", "to": "Walk", "trigger": "Walk"},
    {"from": "Walk", "to": "Hello", "trigger": "Hello"},
    {"from": "Hello", "to": "Walk", "exitTime": 1},
    {"from": "Idle", "to": "Running", "bool": "Run"},
    {"from": "Running", "to": "Idle", "bool": "Run", "is": false},
    {"from": "Idle", "to": "Dash", "float": "Speed", "above": 2}
  ]
})";

class AnimatorTest : public ::testing::Test {
  protected:
    World world;
    // The member order matters: the system and the object are made from world, so world has to be
    // declared first, and it is then destroyed last.
    AnimatorSystem animators{world};
    SceneObject& object = world.CreateObject("Pig");
    Animator& ani = object.AddComponent<Animator>();

    void SetUp() override {
        // Keeps expected warnings off the console. Clearing the recent entries as well makes each
        // test's Log::Count start from zero.
        Log::SetEcho(false);
        Log::ClearRecent();
    }
};

TEST_F(AnimatorTest, TransitionsFollowParametersAndExitTime) {
    using Step = std::function<void(Animator&)>;
    // The lambdas keep only the pointer to the name, which is enough because the names passed in
    // are string literals.
    auto trigger = [](const char* n) { return Step([n](Animator& a) { a.SetTrigger(n); }); };
    auto boolean = [](const char* n, bool v) { return Step([n, v](Animator& a) { a.SetBool(n, v); }); };
    auto number = [](const char* n, float v) { return Step([n, v](Animator& a) { a.SetFloat(n, v); }); };
    auto wait = Step([](Animator&) {});
    // One move: change the animator, run the world for some seconds, then compare the state. With
    // 0 seconds no frame runs, so the state is the one right after the change.
    struct Move {
        Step step;
        float seconds;
        const char* state;
    };
    struct Case {
        const char* name;
        std::vector<Move> moves;
    };
    // In "exit time", Hello lasts 0.5 s and leaves at exitTime 1, its end: 0.4 s in it still
    // plays, and at about 0.55 s Walk has taken over. In "trigger waits", nothing leaves Idle on
    // Hello, so that trigger stays set. The Walk trigger moves to Walk in one frame, and the
    // waiting Hello is used only in the next, which shows that a frame takes one transition at
    // most.
    const Case cases[] = {
        {"trigger", {{trigger("Walk"), kFrame, "Walk"}}},
        {"exit time",
         {{trigger("Walk"), kFrame, "Walk"},
          {trigger("Hello"), kFrame, "Hello"},
          {wait, 0.4f, "Hello"},
          {wait, 0.15f, "Walk"}}},
        {"bool",
         {{boolean("Run", true), kFrame, "Running"},
          {wait, 1.5f, "Running"},
          {boolean("Run", false), kFrame, "Idle"}}},
        {"float", {{number("Speed", 1), kFrame, "Idle"}, {number("Speed", 3), kFrame, "Dash"}}},
        {"any state", {{trigger("Walk"), kFrame, "Walk"}, {trigger("Kill"), kFrame, "Kill"}}},
        {"trigger waits for a transition that uses it",
         {{trigger("Hello"), 0.5f, "Idle"}, {trigger("Walk"), kFrame, "Walk"}, {wait, kFrame, "Hello"}}},
        {"reset trigger",
         {{trigger("Walk"), 0, "Idle"}, {[](Animator& a) { a.ResetTrigger("Walk"); }, 0.5f, "Idle"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a newly parsed controller, so it begins in Idle again, with no state or
        // parameters carried over from the case before.
        ani.controller = nullptr;
        ani.controller = Controller(kCreature);
        for (size_t i = 0; i < c.moves.size(); ++i) {
            c.moves[i].step(ani);
            if (c.moves[i].seconds > 0) world.RunFor(c.moves[i].seconds);
            EXPECT_EQ(ani.CurrentState(), c.moves[i].state) << "after move " << i;
        }
    }
}

TEST_F(AnimatorTest, ATriggerFromAnyStateIntoTheStatePlayingIsUsedUpWithoutRestarting) {
    ani.controller = Controller(kCreature);
    ani.SetTrigger("Kill");
    world.RunFor(0.5f);
    // Kill lasts 2 s, so after half a second it is still playing and its time is well above zero.
    // A restart would therefore show up as a drop in StateTime.
    float before = ani.StateTime();
    ani.SetTrigger("Kill");
    world.Tick();
    EXPECT_EQ(ani.CurrentState(), "Kill");
    EXPECT_NEAR(ani.StateTime(), before + kFrame, 1e-5);
    // Leaving Kill by hand exposes a trigger that was still set: the transition from any state
    // would pull the animator back into Kill on the next frame.
    ani.Play("Idle");
    world.Tick();
    EXPECT_EQ(ani.CurrentState(), "Idle") << "the second Kill did not linger";
}

TEST_F(AnimatorTest, EventsCallDeclaredOperationsOnGameTimeTimesSpeed) {
    // Events without a "target" go to the animator's own object, those with one to the child at
    // that path. Two probes tell the two apart.
    auto& probe = object.AddComponent<AnimProbe>();
    auto& child = world.CreateObject("Head", &object);
    auto& childProbe = child.AddComponent<AnimProbe>();
    // The events are not listed in order of time: 0.5 comes before 0 and 0.25. Each must still run
    // at its own time.
    ani.controller = Controller(R"({
      "states": [{"name": "Walk", "length": 1, "loop": true, "events": [
        {"at": 0.5, "call": "AnimProbe.EventPing"},
        {"at": 0, "call": "AnimProbe.EventAdd", "arg": 10},
        {"at": 0.25, "call": "AnimProbe.EventPing", "target": "Head"}
      ]}]
    })");
    // Expected counts follow from seconds * speed * timeScale of state time. At speed 2 for 2.2 s
    // that is 4.4 s: the event at 0 runs at 0, 1, 2, 3 and 4 for a sum of 50, the one at 0.5 runs
    // 4 times, and the child's at 0.25 runs 5 times, the last at 4.25. With speed or time scale 0
    // only the event at 0 runs, on entry.
    struct Case {
        float speed, timeScale, seconds;
        int pings, childPings, sum;
    };
    // Events at 0 run on entering the state and on every later loop.
    const Case cases[] = {
        {1, 1, 0.4f, 0, 1, 10}, {1, 1, 2.2f, 2, 2, 30}, {2, 1, 2.2f, 4, 5, 50},
        {1, 0, 2.0f, 0, 0, 10}, {0, 1, 2.0f, 0, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + ", time scale " + std::to_string(c.timeScale) +
                     ", " + std::to_string(c.seconds) + " s");
        // Has to come before Play, since entering the state runs the event at 0 and that call
        // belongs to this case's counts.
        probe.pings = probe.sum = childProbe.pings = 0;
        ani.speed = c.speed;
        world.SetTimeScale(c.timeScale);
        // Play starts the state again even when it is already playing, unlike a transition from
        // any state. Without that, the second case would begin at 0.4 s, miss the event at 0 and
        // add up to 20 instead of 30.
        ani.Play("Walk");
        world.RunFor(c.seconds);
        EXPECT_EQ(probe.pings, c.pings);
        EXPECT_EQ(probe.sum, c.sum);
        EXPECT_EQ(childProbe.pings, c.childPings);
    }
}

TEST_F(AnimatorTest, AnEventThatSwitchesTheAnimatorOffEndsItsFrame) {
    auto& probe = object.AddComponent<AnimProbe>();
    // Both events share the time 0.1, so they fall due in the same frame and run in the order
    // listed. The ping comes first and switches the object off before the add is reached.
    ani.controller = Controller(R"({
      "states": [{"name": "Kill", "length": 1, "events": [
        {"at": 0.1, "call": "AnimProbe.EventPing"},
        {"at": 0.1, "call": "AnimProbe.EventAdd", "arg": 1}
      ]}]
    })");
    probe.onPing = [&] { object.SetActive(false); };
    world.RunFor(0.5f);
    EXPECT_EQ(probe.pings, 1);
    EXPECT_EQ(probe.sum, 0) << "nothing more runs once the animator is off";
    // The time is compared exactly below, with no tolerance, because an inactive animator must not
    // move on by even one frame.
    float held = ani.StateTime();
    world.RunFor(0.5f);
    EXPECT_EQ(ani.StateTime(), held) << "an inactive animator does not advance";
}

TEST_F(AnimatorTest, PosesAndSwitchesOpenTheWay) {
    auto& leaf = world.CreateObject("Leaf", &object);
    auto& hinge = world.CreateObject("Hinge", &leaf);
    auto& blocker = world.CreateObject("Blocker", &object);
    // The pose to (1.5, 1, 0) starts from wherever the leaf is when the pose begins, so this sets
    // the start of the movement, with x at 0.
    leaf.GetTransform().SetLocalPosition(vec3(0, 1, 0));
    // There is no "default" here, so the first state listed, Closed, is the one that starts.
    // Targets are paths below the animator's object, which is why the hinge is "Leaf/Hinge". A
    // pose with duration 0 jumps to its value at its start time.
    ani.controller = Controller(R"({
      "parameters": {"Open": "trigger"},
      "states": [
        {"name": "Closed", "length": 0},
        {"name": "Open", "length": 1, "events": [{"at": 0.5, "setActive": false, "target": "Blocker"}],
         "poses": [{"target": "Leaf", "duration": 1, "position": [1.5, 1, 0], "ease": "linear"},
                   {"target": "Leaf/Hinge", "start": 0.5, "duration": 0, "rotation": [0, 90, 0]}]}
      ],
      "transitions": [{"from": "Closed", "to": "Open", "trigger": "Open"}]
    })");
    // Lets a frame pass in Closed before the trigger is set, so Open is reached through the
    // transition.
    world.Tick();
    ani.SetTrigger("Open");
    world.Tick(); // enters Open at the end of this frame's step
    world.RunFor(0.25f);
    // A linear move of 1.5 over 1 s stands at 0.375 after 0.25 s. One frame covers 0.025, so the
    // tolerance of 0.03 allows for being a frame early or late.
    EXPECT_NEAR(leaf.GetTransform().LocalPosition().x, 0.375f, 0.03f);
    EXPECT_TRUE(blocker.ActiveSelf());
    EXPECT_NEAR(hinge.GetTransform().LocalEulerAngles().y, 0, 1e-3);
    // Brings the state to about 1.25 s, past the end of both poses and past the switch at 0.5.
    world.RunFor(1.0f);
    // An exact comparison: a finished pose must land on its target itself, not merely close to it.
    EXPECT_EQ(leaf.GetTransform().LocalPosition(), vec3(1.5f, 1, 0));
    EXPECT_FALSE(blocker.ActiveSelf());
    EXPECT_NEAR(hinge.GetTransform().LocalEulerAngles().y, 90, 1e-3);

    // Moves the leaf by hand while Open is still the current state. A pose that went on writing
    // after its end would pull the leaf back to x = 1.5.
    leaf.GetTransform().SetLocalPosition(vec3(5, 0, 0));
    world.RunFor(0.5f);
    EXPECT_EQ(leaf.GetTransform().LocalPosition(), vec3(5, 0, 0)) << "a finished pose lets go of the object";
}

// A running pose moves whatever its path names now: renaming, re-parenting or destroying the
// object it was moving hands the pose to the object the path names then, or ends it.
TEST_F(AnimatorTest, ARunningPoseFollowsItsPathThroughChangesToTheHierarchy) {
    // Each change edits the hierarchy in mid-pose and returns the object that the path "Door" then
    // names below the root, or null when nothing there has that name. The checks choose what to
    // expect from that result.
    struct Case {
        const char* name;
        std::function<SceneObject*(SceneObject& door, SceneObject& spare)> change; // the object named now
    };
    const std::vector<Case> cases = {
        {"unchanged", [](SceneObject& door, SceneObject&) { return &door; }},
        {"renamed away",
         [](SceneObject& door, SceneObject&) {
             door.SetName("Old");
             return nullptr;
         }},
        {"another takes the name",
         [](SceneObject& door, SceneObject& spare) {
             door.SetName("Old");
             spare.SetName("Door");
             return &spare;
         }},
        {"moved out",
         [](SceneObject& door, SceneObject&) {
             // The door keeps its name but is no longer below the root, so the path finds nothing.
             door.GetTransform().SetParent(nullptr);
             return nullptr;
         }},
        {"destroyed, another moved in",
         [](SceneObject& door, SceneObject& spare) {
             door.GetWorld().Destroy(door);
             spare.SetName("Door");
             return &spare;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases rename, move and destroy objects, so each builds a world of its own instead of
        // sharing the fixture's.
        World w;
        AnimatorSystem system{w};
        SceneObject& root = w.CreateObject("Pig");
        SceneObject& door = w.CreateObject("Door", &root);
        SceneObject& spare = w.CreateObject("Spare", &root);
        Animator& a = root.AddComponent<Animator>();
        a.controller = Controller(R"({
          "states": [{"name": "Swing", "length": 2,
                      "poses": [{"target": "Door", "duration": 2, "position": [2, 0, 0], "ease": "linear"}]}]
        })");
        // The pose covers 2 units in 2 s, so the door is at about x = 0.5 here, a quarter of the
        // way along.
        w.RunFor(0.5f);
        // Copied by value before the change, because one case destroys the door.
        const float moved = door.GetTransform().LocalPosition().x;
        EXPECT_GT(moved, 0.3f);
        // After that case the door reference must not be read, so this flag keeps it out of the
        // check that the pose let go.
        const bool destroys = std::string(c.name).starts_with("destroyed");
        SceneObject* named = c.change(door, spare);
        w.Tick();
        w.RunFor(0.5f);
        // Another half second at 1 unit a second adds about 0.5, comfortably more than the 0.3
        // asked for.
        if (named == &door) EXPECT_GT(door.GetTransform().LocalPosition().x, moved + 0.3f);
        if (named != &door && !destroys)
            EXPECT_EQ(door.GetTransform().LocalPosition().x, moved) << "the pose let go of it";
        // The spare takes over only when it has the name. It has not moved before the change, so
        // any x above zero comes from the pose; in the other cases it must stay at exactly 0.
        if (named == &spare) EXPECT_GT(spare.GetTransform().LocalPosition().x, 0.3f);
        if (named != &spare) EXPECT_EQ(spare.GetTransform().LocalPosition().x, 0);
        // Empties the world while the system is still there. At the end of the scope the system is
        // destroyed before the world, as it was declared after it.
        w.DestroyAll();
    }
}

TEST_F(AnimatorTest, WhatTheControllerLacksWarnsOncePerNameAndDoesNothing) {
    // No controller at all.
    ani.SetTrigger("Open");
    // The same call again, to show that the second one adds no warning.
    ani.SetTrigger("Open");
    ani.SetBool("Run", true);
    world.Tick();
    EXPECT_EQ(ani.CurrentState(), "");
    EXPECT_EQ(Log::Count(LogLevel::Warning, "\"Open\""), 1);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "\"Run\""), 1);
    // One for "Open" and one for "Run": warnings are held back per name, not once for the whole
    // animator.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "no controller"), 2);

    // Drops the warnings counted above, so the counts below belong to the new controller alone.
    Log::ClearRecent();
    ani.controller = Controller(kCreature);
    // Three rounds make twelve bad calls over four names, yet each name may be logged only once.
    for (int i = 0; i < 3; ++i) {
        ani.SetTrigger("Jump");    // unknown
        ani.SetBool("Walk", true); // a trigger, not a bool
        EXPECT_FALSE(ani.GetBool("Fly"));
        ani.Play("Nowhere");
    }
    world.RunFor(0.5f);
    EXPECT_EQ(ani.CurrentState(), "Idle");
    // The quotes are part of the search text, so a name matches only where the message quotes it
    // in full.
    for (const char* name : {"\"Jump\"", "\"Walk\"", "\"Fly\"", "\"Nowhere\""})
        EXPECT_EQ(Log::Count(LogLevel::Warning, name), 1) << name;
    // The earlier SetBool on "Walk" must neither have set this trigger, as Idle still played after
    // half a second, nor have spoiled it for proper use.
    ani.SetTrigger("Walk");
    world.Tick();
    EXPECT_EQ(ani.CurrentState(), "Walk") << "the bad calls left the parameters alone";
}

TEST_F(AnimatorTest, AnEmptyAnimatorReferenceDoesNothing) {
    AnimatorRef empty;
    // Nine calls here and two reads below give three warnings in all, so repeating a call does not
    // log it again.
    for (int i = 0; i < 3; ++i) {
        empty.SetTrigger("Walk");
        empty.SetBool("Run", true);
        empty.SetSpeed(1);
    }
    EXPECT_FALSE(empty.GetBool("Run"));
    EXPECT_EQ(empty.CurrentState(), "");
    EXPECT_EQ(Log::Count(LogLevel::Warning, "empty animator reference"), 3);

    auto& door = world.CreateObject("Door");
    // The reference does not keep the animator alive: once the door is destroyed it tests false,
    // and calls through it are logged and otherwise ignored.
    AnimatorRef ref(&door.AddComponent<Animator>());
    ref.Get()->controller = Controller(kCreature);
    ref.SetTrigger("Walk");
    world.Tick();
    EXPECT_EQ(ref.CurrentState(), "Walk");
    world.Destroy(door);
    world.Tick();
    EXPECT_FALSE(ref);
    // "Kill" is not used earlier in this test, so the one matching warning can only come from this
    // call on the destroyed animator.
    ref.SetTrigger("Kill");
    EXPECT_EQ(Log::Count(LogLevel::Warning, "SetTrigger(\"Kill\")"), 1)
        << "a destroyed animator reads as empty";
}

TEST_F(AnimatorTest, EventsWithoutTheirTargetAreReportedOnce) {
    // Nothing adds an AnimProbe to Pig and no child is made, so both events fail when they run,
    // not when the controller is parsed. A loop of 0.1 s reaches them about ten times in the
    // second below, but each fault is logged once.
    ani.controller = Controller(R"({
      "states": [{"name": "Loop", "length": 0.1, "loop": true, "events": [
        {"at": 0.05, "call": "AnimProbe.EventPing"},
        {"at": 0.05, "setActive": false, "target": "Missing/Child"}
      ]}]
    })");
    world.RunFor(1.0f);
    EXPECT_EQ(Log::Count(LogLevel::Error, "finds no AnimProbe on Pig"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "no child \"Missing/Child\""), 1);
}

TEST_F(AnimatorTest, BadControllersNameTheSourceAndThePlace) {
    struct Case {
        const char* json;
        const char* place;
        const char* fault;
    };
    // Each document has a single fault, and "place" is the path to it inside the JSON, with array
    // positions counted from 0. The misspelt "lenght" is deliberate: an unknown key must be
    // refused, not skipped.
    const Case cases[] = {
        {R"({"states": []})", "/states", "non-empty array"},
        {R"({"states": [{"name": "A", "lenght": 1}]})", "/states/0/lenght", "unknown key"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "/states/1/name", "second state"},
        {R"({"states": [{"name": "A", "events": [{"call": "Nobody.EventX"}]}]})", "/states/0/events/0/call",
         "unknown component class"},
        {R"({"states": [{"name": "A", "events": [{"call": "AnimProbe.EventAdd"}]}]})", "/states/0/events/0",
         "takes an argument"},
        {R"({"states": [{"name": "A", "poses": [{"target": "Leaf"}]}]})", "/states/0/poses/0",
         "needs \"position\""},
        {R"({"states": [{"name": "A", "poses": [{"position": [1, 2], "ease": "linear"}]}]})",
         "/states/0/poses/0/position", "3 numbers"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
         "/transitions/0/to", "no state named \"B\""},
        {R"({"parameters": {"Run": "bool"}, "states": [{"name": "A"}],
             "transitions": [{"from": "any", "to": "A", "trigger": "Run"}]})",
         "/transitions/0/trigger", "not a trigger"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})", "/transitions/0",
         "needs a \"trigger\""},
        {R"({"parameters": {"Run": "boolean"}, "states": [{"name": "A"}]})", "/parameters/Run",
         "unknown parameter type"},
        {R"({"states": [{"name": "A", "length": -1}]})", "/states/0/length", "negative"},
        {R"({"default": "B", "states": [{"name": "A"}]})", "/default", "no state named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        // The file name serves only as the source named in the message; the text comes from the
        // case, and no file is read.
        EXPECT_FALSE(AnimatorController::Parse(Json::parse(c.json), "animators/door.json", error));
        // The colon marks the end of the place. Without it "/states/0/events/0" would also match a
        // message about "/states/0/events/0/call".
        EXPECT_NE(error.find("animators/door.json at " + std::string(c.place) + ":"), std::string::npos)
            << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }

    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folders.
    fs::path dir = fs::temp_directory_path() / ("facility_anim_" + std::to_string(::getpid()));
    fs::create_directories(dir / "animators");
    std::ofstream(dir / "animators" / "door.json") << R"({"states": [{"name": "A",)";
    AssetCache cache(dir.string());
    std::string error;
    EXPECT_FALSE(cache.Get<AnimatorController>("animators/door.json", error));
    EXPECT_NE(error.find("door.json:1:26: malformed JSON"), std::string::npos) << error;
    // Corrects the file under the same path and asks the same cache again: a failed load must not
    // be remembered as the answer for that path.
    std::ofstream(dir / "animators" / "door.json") << R"({"states": [{"name": "Closed"}]})";
    auto ok = cache.Get<AnimatorController>("animators/door.json", error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->States()[0].name, "Closed");
    fs::remove_all(dir);
}

// Gives ReadFields an asset cache on one folder and collects errors as "place: message", so a test
// can check both parts in one string.
struct FolderContext final : LoadContext {
    AssetCache cache;
    std::vector<std::string> errors;
    explicit FolderContext(const std::string& root) : cache(root) {}
    void Error(const std::string& p, const std::string& m) override { errors.push_back(p + ": " + m); }
    // The fields read here hold no references to scene objects, so there is nothing to resolve
    // later and the callback is dropped.
    void DeferObject(const std::string&, const std::string&,
                     std::function<std::string(SceneObject*)>) override {}
    AssetCache& Assets() override { return cache; }
};

TEST_F(AnimatorTest, AControllerFieldIsAFileOrInline) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("facility_anim_field_" + std::to_string(::getpid()));
    fs::create_directories(dir / "animators");
    std::ofstream(dir / "animators" / "door.json") << R"({"parameters": {"Open": "trigger"},
        "states": [{"name": "Closed"}, {"name": "Open"}], "transitions": [{"from": "any", "to": "Open", "trigger": "Open"}]})";
    const ClassInfo& info = *ComponentRegistry::Get().Find("Animator");
    // Only a prefix for the places in error messages; no scene with such an object is loaded.
    const std::string at = "/objects/2/components/0";

    FolderContext ctx(dir.string());
    ASSERT_TRUE(ReadFields(info, ani, Json::parse(R"({"controller": "animators/door.json", "speed": 0.5})"),
                           ctx, at));
    // A controller read from a file is written back as its path, while an inline one, further
    // down, is written back as its JSON.
    EXPECT_EQ(WriteFields(ani)["controller"], "animators/door.json");
    ani.SetTrigger("Open");
    world.Tick();
    EXPECT_EQ(ani.CurrentState(), "Open");

    ASSERT_TRUE(
        ReadFields(info, ani, Json::parse(R"({"controller": {"states": [{"name": "Idle"}]}})"), ctx, at));
    // No Tick comes before this check: replacing the controller leaves the old Open state behind
    // at once.
    EXPECT_EQ(ani.CurrentState(), "Idle");
    EXPECT_EQ(WriteFields(ani)["controller"]["states"][0]["name"], "Idle");

    // A separate context, so the list of errors holds only what the failing reads below add.
    FolderContext bad(dir.string());
    EXPECT_FALSE(ReadFields(
        info, ani, Json::parse(R"({"controller": {"states": [{"name": "Idle", "loop": 1}]}})"), bad, at));
    ASSERT_EQ(bad.errors.size(), 1u);
    // The message joins two places: where the inline controller sits among the scene's fields, and
    // where the fault lies inside the controller. The number 1 is not accepted as a boolean.
    EXPECT_NE(bad.errors[0].find("inline controller at " + at +
                                 "/controller at /states/0/loop: expected true or false"),
              std::string::npos)
        << bad.errors[0];
    EXPECT_FALSE(ReadFields(info, ani, Json::parse(R"({"controller": "animators/gate.json"})"), bad, at));
    // This context already holds the error from the inline controller, so the new one is the last
    // in the list.
    EXPECT_NE(bad.errors.back().find("gate.json does not exist"), std::string::npos) << bad.errors.back();
    fs::remove_all(dir);
}

TEST(BlendShapesTest, WeightsBySlotAndMissingSlotsAreLogged) {
    Log::SetEcho(false);
    Log::ClearRecent();
    World world;
    auto& mesh = world.CreateObject("Kangaroo").AddComponent<BlendShapes>();
    mesh.weights = {1, 0.5f};
    mesh.SetWeight(0, 0);
    EXPECT_EQ(mesh.GetWeight(0), 0);
    // Slot 2 is one past the end of the two weights. Writing there or at -1 must not grow or
    // change the list.
    mesh.SetWeight(2, 1);
    mesh.SetWeight(-1, 1);
    EXPECT_EQ(mesh.weights, (std::vector<float>{0, 0.5f}));
    EXPECT_EQ(mesh.GetWeight(5), 0);
    // One each for SetWeight(2), SetWeight(-1) and GetWeight(5). A read outside the list is logged
    // like a write, and returns 0.
    EXPECT_EQ(Log::Count(LogLevel::Error, "BlendShapes on Kangaroo: no shape"), 3);
}

} // namespace
} // namespace eng
