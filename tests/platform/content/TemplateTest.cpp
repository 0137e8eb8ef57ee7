// Templates: used inside scene files with overrides, and copied under a parent during play.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/content/Light.h"
#include "platform/content/MeshRenderer.h"
#include "platform/content/SceneLoader.h"
#include "platform/content/SpriteRenderer.h"
#include "platform/content/Template.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

using namespace eng;

namespace {
// Log of the probes' callbacks, oldest first. It is global because the loader and Instantiate
// create the probes themselves, so a test has no earlier chance to hand them a log. An entry is
// the label plus a suffix, such as "paper.create".
std::vector<std::string> gCalls;

// Records its lifecycle callbacks and holds fields of several kinds: plain values, one reference,
// a list of references and a template. Since entries start with the label, "paper.create" can
// appear only if the fields were filled in before OnCreate ran.
class TemplateProbe : public Component {
    FACILITY_DECLARE(TemplateProbe)
  public:
    std::string label;
    int level = 0;
    Ref<SceneObject> target;
    std::vector<Ref<SceneObject>> links;
    TemplatePtr paper;

    void OnCreate() override { gCalls.push_back(label + ".create"); }
    void OnActivate() override { gCalls.push_back(label + ".activate"); }
    void OnFirstActivate() override { gCalls.push_back(label + ".first"); }
    void OnFrame() override { gCalls.push_back(label + ".frame"); }
};
} // namespace

// The strings are the keys used in scene and template files, and they come back in error pointers
// such as "/components/0/fields/level", which the tests below compare letter by letter.
FACILITY_REGISTER(TemplateProbe, Component) {
    d.Field("label", &TemplateProbe::label);
    d.Field("level", &TemplateProbe::level);
    d.Field("target", &TemplateProbe::target);
    d.Field("links", &TemplateProbe::links);
    d.Field("paper", &TemplateProbe::paper);
}

namespace {
// A colour as read from "#rrggbb" equals the same text read again.
bool JsonEq(const Json& colour, const char* hex) {
    // The least context a codec can read through. Messages may be dropped because a failed read
    // already shows as false, and a colour refers to no object that would have to be resolved
    // later.
    struct Quiet final : LoadContext {
        void Error(const std::string&, const std::string&) override {}
        void DeferObject(const std::string&, const std::string&,
                         std::function<std::string(SceneObject*)>) override {}
        AssetCache& Assets() override { return AssetCache::Main(); }
    } ctx;
    vec4 v;
    // The text is read and written once more, so both sides have been through the same Write and
    // rounding in the parse cannot tell them apart. If the read fails, && skips the write and the
    // result is false.
    return Codec<vec4>::Read(Json(hex), v, ctx, "") && Codec<vec4>::Write(v) == colour;
}

// The loader is given the world and the cache, so it is declared after both: members are built in
// this order and destroyed in reverse.
struct TemplateTest : ::testing::Test {
    World world;
    AssetCache assets{FACILITY_SOURCE_DIR "/tests/platform/content/fixtures"};
    SceneLoader loader{world, assets};

    void SetUp() override {
        // Several tests provoke errors on purpose. Echo is switched off for them, while Log::Count
        // still finds the messages; clearing the recent ones makes the counts start at zero for
        // each test.
        Log::SetEcho(false);
        Log::ClearRecent();
        gCalls.clear();
    }
    void TearDown() override { Log::SetEcho(true); }
    // A missing path fails the test without stopping it, and the HUD stands in because a reference
    // has to be returned. Call this only once a scene with a HUD is loaded.
    SceneObject& At(const char* path) {
        SceneObject* o = world.FindByPath(path);
        if (!o) ADD_FAILURE() << "nothing at " << path;
        return o ? *o : *world.FindByPath("HUD");
    }
    // The object must carry a TemplateProbe, as the result is dereferenced unchecked.
    TemplateProbe& ProbeAt(const char* path) { return *At(path).GetComponent<TemplateProbe>(); }
    // Ignores order and repeats; tests that care about order compare gCalls itself.
    bool Called(const std::string& call) const {
        return std::find(gCalls.begin(), gCalls.end(), call) != gCalls.end();
    }
};
} // namespace

TEST_F(TemplateTest, ACopyInASceneTakesItsOwnNamePlacementAndReferences) {
    ASSERT_TRUE(loader.LoadNow("Hall"));
    SceneObject& a = At("LampA");
    // Transform keys given by the use replace the template's; the others stay.
    EXPECT_TRUE(ApproxEqual(a.GetTransform().LocalPosition(), vec3(0, 2.5f, 0)));
    EXPECT_TRUE(ApproxEqual(a.GetTransform().LocalEulerAngles(), vec3(0, 90, 0), 1e-3f));
    EXPECT_EQ(a.GetComponent<MeshRenderer>()->material->path, "materials/glow.json");
    // "Lamp/Bulb" inside the template names the bulb of this copy.
    EXPECT_EQ(ProbeAt("LampA/Switch").target.Get(), &At("LampA/Bulb"));
    EXPECT_EQ(ProbeAt("LampB/Switch").links.size(), 3u);
    // Both lamps come from the same template, so equal pointers here would mean that a path had
    // been resolved once and shared between the copies.
    EXPECT_NE(ProbeAt("LampA/Switch").target.Get(), ProbeAt("LampB/Switch").target.Get());
}

TEST_F(TemplateTest, OverridesChangeFieldsByChildPathAndComponentAndLeaveTheRest) {
    ASSERT_TRUE(loader.LoadNow("Hall"));
    SceneObject& b = At("LampB");
    // LampB is switched off by its use in the scene, yet paths through it are still found, which
    // the rest of this test relies on.
    EXPECT_FALSE(b.ActiveSelf());
    EXPECT_TRUE(ApproxEqual(b.GetTransform().LocalPosition(), vec3(4, 2, 0)));
    Light& bulb = *At("LampB/Bulb").GetComponent<Light>();
    EXPECT_EQ(bulb.color, vec4(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(bulb.range, 3);
    EXPECT_FLOAT_EQ(bulb.intensity, 1.5f) << "fields the override does not name keep the template's value";
    EXPECT_TRUE(ApproxEqual(At("LampB/Bulb").GetTransform().LocalPosition(), vec3(0, -1, 0)));
    // LampA is the control: had the override been written into the shared template instead of the
    // copy, its bulb would be red with range 3 as well.
    EXPECT_TRUE(JsonEq(Codec<vec4>::Write(At("LampA/Bulb").GetComponent<Light>()->color), "#ffd966"));
    EXPECT_FLOAT_EQ(At("LampA/Bulb").GetComponent<Light>()->range, 6) << "other copies are untouched";

    TemplateProbe& sw = ProbeAt("LampB/Switch");
    EXPECT_EQ(sw.label, "alarm switch");
    EXPECT_EQ(sw.level, 1);
    // A list override replaces the whole list, its paths read from the scene file's roots.
    ASSERT_EQ(sw.links.size(), 3u);
    // The entries point outside this copy, at the HUD and at the other lamp's bulb, while the
    // target, which is not overridden, still points at the copy's own bulb.
    EXPECT_EQ(sw.links[0].Get(), &At("HUD"));
    EXPECT_EQ(sw.links[2].Get(), &At("LampA/Bulb"));
    EXPECT_EQ(sw.target.Get(), &At("LampB/Bulb"));

    // What the use adds: a component on the copy's root and a child.
    auto probes = b.GetComponents<TemplateProbe>();
    // Only the added probe is counted: the one on the child "Switch" belongs to another object.
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0]->label, "extra");
    EXPECT_EQ(probes[0]->target.Get(), &At("LampA/Bulb"));
    EXPECT_EQ(At("LampB/Sign").GetComponent<SpriteRenderer>()->sprite.path, "textures/screen.png");
    // Bulb and Switch from the template, plus the added Sign.
    EXPECT_EQ(b.ChildCount(), 3);
}

TEST_F(TemplateTest, TheOutermostOverrideWinsInATemplateInsideATemplate) {
    ASSERT_TRUE(loader.LoadNow("Hall"));
    EXPECT_EQ(ProbeAt("ExitDoor").target.Get(), &At("ExitDoor/Lamp/Bulb"));
    TemplateProbe& sw = ProbeAt("ExitDoor/Lamp/Switch");
    // Overrides are merged field by field: the scene changes the level of this switch, but the
    // label set one layer further in, by the door, survives.
    EXPECT_EQ(sw.label, "door lamp switch") << "the door's override";
    EXPECT_EQ(sw.level, 3) << "the scene's override over the door's";
    EXPECT_EQ(sw.target.Get(), &At("HUD"));
    EXPECT_EQ(sw.links[0].Get(), &At("ExitDoor/Lamp/Bulb"));
    EXPECT_TRUE(ApproxEqual(At("ExitDoor/Lamp").GetTransform().LocalPosition(), vec3(0, 3, 0)));
}

TEST_F(TemplateTest, ACopyUnderAnActiveParentWakesAtOnceAndFirstActivatesBeforeItsNextFrame) {
    ASSERT_TRUE(loader.LoadNow("Hall"));
    // Lets the scene's own objects have their first activation now, so that the calls logged later
    // begin with those of the copies.
    world.Tick();
    TemplateProbe& hud = ProbeAt("HUD");
    ASSERT_TRUE(hud.paper);
    EXPECT_EQ(WriteFields(hud)["paper"], "templates/paper.json");
    // Taken before the copy is made, this is also the index the copy must get: with 2 children
    // already there, the new one is Child(2).
    int children = hud.Object().ChildCount();

    gCalls.clear();
    SceneObject* copy = Instantiate(hud.paper, hud.Object(), assets);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), &hud.Object());
    EXPECT_EQ(hud.Object().Child(children), copy);
    // The root is created and activated before its child is created. Comparing the whole log also
    // shows that no first activation or frame runs inside Instantiate.
    EXPECT_EQ(gCalls,
              (std::vector<std::string>{"paper.create", "paper.activate", "close.create", "close.activate"}));
    EXPECT_EQ(copy->GetComponent<TemplateProbe>()->target.Get(), copy->FindChild("Close"));

    SceneObject* second = Instantiate(hud.paper, hud.Object(), assets);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetComponent<TemplateProbe>()->target.Get(), second->FindChild("Close"));

    gCalls.clear();
    world.Tick();
    // Guards the begin() + 4 below, and asks for at least one call after the four first
    // activations.
    ASSERT_GE(gCalls.size(), 5u);
    std::vector<std::string> firsts(gCalls.begin(), gCalls.begin() + 4);
    // Copies go in the order they were made, the parent before its child within each, and all four
    // come before any probe's frame call.
    EXPECT_EQ(firsts, (std::vector<std::string>{"paper.first", "close.first", "paper.first", "close.first"}));
    EXPECT_TRUE(Called("paper.frame"));
}

TEST_F(TemplateTest, ACopyUnderAnInactiveParentWaitsForItsActivation) {
    ASSERT_TRUE(loader.LoadNow("Hall"));
    SceneObject& off = At("LampB");
    gCalls.clear();
    SceneObject* copy = Instantiate("templates/paper.json", off, assets);
    ASSERT_NE(copy, nullptr);
    // The copy's own flag is on; it is inactive only through its parent. Even OnCreate is held
    // back until that parent is switched on.
    EXPECT_TRUE(copy->ActiveSelf());
    EXPECT_FALSE(copy->ActiveInHierarchy());
    EXPECT_TRUE(gCalls.empty());
    off.SetActive(true);
    EXPECT_TRUE(Called("paper.create"));
}

TEST_F(TemplateTest, ACopyAsARootJoinsTheCurrentScene) {
    ASSERT_TRUE(loader.LoadNow("Hall"));
    std::string error;
    // Passing the world where the other tests pass a parent object makes the copy a root.
    SceneObject* copy = Instantiate(Template::Load(assets, "templates/lamp.json", error), world, assets);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetScene(), world.CurrentScene());
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_TRUE(copy->ActiveInHierarchy());
    EXPECT_EQ(copy->FindChild("Switch")->GetComponent<TemplateProbe>()->target.Get(),
              copy->FindChild("Bulb"));
}

TEST_F(TemplateTest, ABrokenCopyIsNeverMadeAndSaysWhy) {
    ASSERT_TRUE(loader.LoadNow("Hall"));
    SceneObject& hud = At("HUD");
    int children = hud.ChildCount();
    gCalls.clear();

    EXPECT_EQ(Instantiate("templates/broken_copy.json", hud, assets), nullptr);
    EXPECT_EQ(hud.ChildCount(), children) << "child indices of the parent are not disturbed";
    const std::string file =
        FACILITY_SOURCE_DIR "/tests/platform/content/fixtures/templates/broken_copy.json: ";
    // The message is the file, the pointer to the value and the reason. Two faults in different
    // objects are both reported, so reading goes on after the first, and a count of 1 shows that
    // neither is repeated.
    EXPECT_EQ(Log::Count(LogLevel::Error, file + "/components/0/fields/level: expected a whole number"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error,
                         file + "/children/0/components/0/fields/target: nothing at \"Note/Nail\""),
              1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "copy of templates/broken_copy.json not made: 2 error(s)"), 1);

    EXPECT_EQ(Instantiate("templates/absent.json", hud, assets), nullptr);
    EXPECT_EQ(Log::Count(LogLevel::Error, "templates/absent.json does not exist"), 1);
    // An empty template pointer gives null, like a file that does not exist.
    EXPECT_EQ(Instantiate(TemplatePtr(), hud, assets), nullptr);

    // A frame is run so that anything left waiting from the failed copies would show up as a child
    // or a callback.
    world.Tick();
    EXPECT_EQ(hud.ChildCount(), children);
    EXPECT_FALSE(Called("note.create"));
    EXPECT_FALSE(Called("pin.create"));
}

TEST_F(TemplateTest, CheckingATemplateFindsItsErrorsWithoutBuildingAnything) {
    std::string error;
    TemplatePtr broken = Template::Load(assets, "templates/broken_copy.json", error);
    // Faulty fields do not stop a template from loading; they are found by Check. The error string
    // is for a load that yields no template.
    ASSERT_TRUE(broken) << error;
    int objects = world.ObjectCount();
    const auto& errors = broken->Check(assets);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].pointer, "/components/0/fields/level");
    EXPECT_EQ(errors[1].pointer, "/children/0/components/0/fields/target");
    EXPECT_EQ(world.ObjectCount(), objects);
    // The counterpart: a template that itself contains another one checks without errors.
    EXPECT_TRUE(Template::Load(assets, "templates/door.json", error)->Check(assets).empty());
}
