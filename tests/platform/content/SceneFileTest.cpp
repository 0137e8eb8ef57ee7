// Scene files: every value type read into fields and dumped back, and every kind of broken file
// reported with its file, JSON pointer and what was expected, without touching the current scene.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/content/JsonDoc.h"
#include "platform/content/Light.h"
#include "platform/content/Material.h"
#include "platform/content/SceneLoader.h"
#include "platform/content/Template.h"
#include "platform/content/TexturePath.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

using namespace eng;

namespace {
// Drives the scene loader with fixture files and checks both directions: values from a file
// arriving in component fields, and broken files being refused with a precise error. ValueProbe
// supplies the fields, registered by name so that content can set them, plus two operations that a
// binding can call. Good scenes are read back through the fields and through WriteFields. Broken
// ones are loaded over a good scene, the log is searched for the expected line, and the good scene
// must still be current. The log is shared by the whole process, so the fixture clears it before a
// test.
enum class Mood { Calm, Tense, Panic };

// A plain record and not a component: its static Declare names the members, which lets it serve as
// a single value (home) and as a list element (route).
struct Waypoint {
    vec3 at{0};
    float wait = 0;
    static void Declare(RecordBuilder<Waypoint>& d) {
        d.Field("at", &Waypoint::at);
        d.Field("wait", &Waypoint::wait);
    }
};

// One field of every kind content can set.
class ValueProbe : public Component {
    FACILITY_DECLARE(ValueProbe)
  public:
    bool isOn = false;
    int count = 0;
    float speed = 0;
    std::string label;
    vec2 size{0};
    vec3 offset{0};
    vec4 tint{0};
    vec4 glow{0};
    quat turn{1, 0, 0, 0};
    Mood mood = Mood::Calm;
    std::vector<int> steps;
    std::vector<std::string> names;
    Waypoint home;
    std::vector<Waypoint> route;
    Ref<SceneObject> target;
    Ref<ValueProbe> partner;
    std::vector<Ref<SceneObject>> lights;
    MaterialPtr material;
    TemplatePtr paper;
    TexturePath icon;
    OpBinding onPress;

    // These two are not registered as fields, so content cannot set them; a changed value proves
    // that an operation really ran.
    int pings = 0;
    int level = 0;
    void EventPing() { ++pings; }
    void SetLevel(int l) { level = l; }
};
} // namespace

// The names stand in the order of the enumerators, and the error for an unknown name lists them in
// the same order: "one of Calm Tense Panic".
FACILITY_ENUM(Mood, "Calm", "Tense", "Panic")

FACILITY_REGISTER(ValueProbe, Component) {
    // The string is the key used in scene files, error messages and dumps, so renaming one here
    // breaks the fixtures that use it.
    d.Field("isOn", &ValueProbe::isOn);
    d.Field("count", &ValueProbe::count);
    d.Field("speed", &ValueProbe::speed);
    d.Field("label", &ValueProbe::label);
    d.Field("size", &ValueProbe::size);
    d.Field("offset", &ValueProbe::offset);
    d.Field("tint", &ValueProbe::tint);
    d.Field("glow", &ValueProbe::glow);
    d.Field("turn", &ValueProbe::turn);
    d.Field("mood", &ValueProbe::mood);
    d.Field("steps", &ValueProbe::steps);
    d.Field("names", &ValueProbe::names);
    d.Field("home", &ValueProbe::home);
    d.Field("route", &ValueProbe::route);
    d.Field("target", &ValueProbe::target);
    d.Field("partner", &ValueProbe::partner);
    d.Field("lights", &ValueProbe::lights);
    d.Field("material", &ValueProbe::material);
    d.Field("paper", &ValueProbe::paper);
    d.Field("icon", &ValueProbe::icon);
    d.Field("onPress", &ValueProbe::onPress);
    // Operations are found by these names when a file is loaded. SetLevel takes an int, which is
    // why the argument "two" is refused at load time and not when the button is pressed.
    d.Op("EventPing", &ValueProbe::EventPing);
    d.Op("SetLevel", &ValueProbe::SetLevel);
}

namespace {
const std::string kRoot = FACILITY_SOURCE_DIR "/tests/platform/content/fixtures";

// Numbers equal within 1e-4 (floats and Euler angles come back rounded), everything else exactly.
::testing::AssertionResult JsonNear(const Json& want, const Json& got, const std::string& at = "") {
    // Both sides are compared as doubles, so a whole 3 matches 3.0. Numbers too far apart skip the
    // other branches and reach the failure at the end.
    if (want.is_number() && got.is_number()) {
        if (std::fabs(want.get<double>() - got.get<double>()) <= 1e-4) return ::testing::AssertionSuccess();
    } else if (want.is_array() && got.is_array() && want.size() == got.size()) {
        // `at` grows by one step per level, so a mismatch deep inside is reported with its place,
        // such as route/1/at/0. The first mismatch ends the search.
        for (size_t i = 0; i < want.size(); ++i)
            if (auto r = JsonNear(want[i], got[i], at + "/" + std::to_string(i)); !r) return r;
        return ::testing::AssertionSuccess();
    } else if (want.is_object() && got.is_object() && want.size() == got.size()) {
        // With equal sizes already checked, finding each wanted key in `got` is enough: there is
        // no room left for an extra one.
        for (auto it = want.begin(); it != want.end(); ++it) {
            if (!got.contains(it.key()))
                return ::testing::AssertionFailure() << at << "/" << it.key() << " missing";
            if (auto r = JsonNear(it.value(), got[it.key()], at + "/" + it.key()); !r) return r;
        }
        return ::testing::AssertionSuccess();
    } else if (want == got) {
        // Strings, booleans and nulls end here when equal. Values of different kinds, and arrays
        // or objects of different sizes, are unequal and fall through to the failure.
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << at << ": expected " << want.dump() << ", got " << got.dump();
}

struct SceneFileTest : ::testing::Test {
    World world;
    AssetCache assets{kRoot};
    SceneLoader loader{world, assets};
    // Many tests here provoke errors on purpose, so echoing is off while they run. Clearing the
    // recent lines keeps an earlier test's errors out of the searches and counts.
    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearRecent();
    }
    void TearDown() override { Log::SetEcho(true); }
    ValueProbe& ProbeOf(const char* path) {
        SceneObject* o = world.FindByPath(path);
        // ASSERT_NE would not compile in a function that returns a value, so this only records the
        // path; the caller has to name an object that exists and carries a ValueProbe.
        EXPECT_NE(o, nullptr) << path;
        return *o->GetComponent<ValueProbe>();
    }
};
} // namespace

TEST_F(SceneFileTest, EveryValueTypeLoadsAndDumpsBack) {
    ASSERT_TRUE(loader.LoadNow("AllValues"));
    EXPECT_EQ(loader.CurrentName(), "AllValues");
    ValueProbe& p = ProbeOf("Probe");
    ValueProbe& other = ProbeOf("Other");

    EXPECT_TRUE(p.isOn);
    EXPECT_EQ(p.count, -3);
    EXPECT_FLOAT_EQ(p.speed, 2.5f);
    EXPECT_EQ(p.label, "Đèn pin");
    EXPECT_EQ(p.size, vec2(0.5f, 1.5f));
    EXPECT_EQ(p.mood, Mood::Tense);
    EXPECT_EQ(p.steps, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(p.route.size(), 2u);
    EXPECT_EQ(p.route[1].at, vec3(5, 0, 0));
    // References must lead to the very objects in the world. Lamp and Room are both found although
    // Room is inactive, so neither resolving nor FindByPath skips inactive objects.
    EXPECT_EQ(p.target.Get(), world.FindByPath("Room/Lamp"));
    EXPECT_EQ(p.partner.Get(), &other);
    ASSERT_EQ(p.lights.size(), 2u);
    EXPECT_EQ(p.lights[1].Get(), world.FindByPath("Room"));
    ASSERT_TRUE(p.material);
    EXPECT_EQ(p.material->texture.path, "textures/wall.png");
    ASSERT_TRUE(p.paper);
    EXPECT_EQ(p.paper->Path(), "templates/crate.json");
    // The binding in Probe's file entry calls SetLevel on the other object with 2, so the effect
    // is looked for in `other` and not in `p`.
    p.onPress.Invoke();
    EXPECT_EQ(other.level, 2);

    // The dump writes every field the file sets the way the file writes it. (The button call is
    // left out: the dump writes it with its argument inside the call text.)
    JsonDoc doc;
    std::vector<ContentError> errors;
    ASSERT_TRUE(JsonDoc::Read(kRoot + "/scenes/AllValues.json", doc, errors));
    Json file = doc.Root().ToJson();
    // The indexes rely on the fixture's order: Probe has to be the first object and its ValueProbe
    // the first component.
    Json fields = file["objects"][0]["components"][0]["fields"];
    fields.erase("onPress");
    // The loop below walks the file's keys, so fields that only the dump contains are not
    // compared. A key missing from the dump reads as null and fails.
    Json dump = WriteFields(p);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        EXPECT_TRUE(JsonNear(it.value(), dump[it.key()], it.key()));

    // Object properties.
    SceneObject& o = p.Object();
    EXPECT_EQ(o.Tag(), "Player");
    EXPECT_EQ(o.Layer(), 7);
    EXPECT_TRUE(ApproxEqual(o.GetTransform().LocalPosition(), vec3(1, 2, 3)));
    EXPECT_TRUE(ApproxEqual(o.GetTransform().LocalEulerAngles(), vec3(10, 90, 0), 1e-3f));
    EXPECT_TRUE(ApproxEqual(o.GetTransform().LocalScale(), vec3(2, 1, 0.5f)));
    EXPECT_FALSE(world.FindByPath("Room")->ActiveSelf());
    // Room being switched off is enough to make Lamp inactive in the hierarchy, whatever Lamp's
    // own flag says.
    EXPECT_FALSE(world.FindByPath("Room/Lamp")->ActiveInHierarchy());
    EXPECT_EQ(world.FindByPath("Room/Lamp")->GetComponent<Light>()->type, LightType::Spot);
}

TEST_F(SceneFileTest, OtherSpellingsOfValues) {
    ASSERT_TRUE(loader.LoadNow("AllValues"));
    ValueProbe& other = ProbeOf("Other");
    // The channels are 255ths, 128 giving about 0.502 and 64 about 0.251, and are compared within
    // the tolerance because the vec4 stores floats.
    EXPECT_TRUE(JsonNear(Json::array({1, 128 / 255.0, 0, 64 / 255.0}), Codec<vec4>::Write(other.tint)));
    EXPECT_EQ(other.glow, vec4(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(other.mood, Mood::Panic);
    EXPECT_FALSE(other.target);
    ASSERT_TRUE(other.material);
    EXPECT_EQ(other.material->path, "");
    EXPECT_EQ(other.material->color, vec4(1, 0, 0, 1));
    // An inline material has no file to name, so it is written out as an object with its values,
    // and a shared one would not match this.
    EXPECT_TRUE(JsonNear(
        Json({{"color", {1, 0, 0, 1}}, {"texture", ""}, {"emissive", {0, 0, 0, 1}}, {"emissiveStrength", 1}}),
        Codec<MaterialPtr>::Write(other.material)));
    EXPECT_TRUE(ApproxEqual(other.Object().GetTransform().LocalScale(), vec3(3)));
    other.onPress.Invoke();
    EXPECT_EQ(ProbeOf("Probe").pings, 1);
}

namespace {
// A case describes one expected error and not all that a scene gives. A scene may therefore appear
// twice, as BrokenTemplateField does: once for the error inside the template, once for the field
// that uses it.
struct BrokenCase {
    const char* scene;
    const char* file;    // the file the error is in, with the line and column when the reader finds it
    const char* pointer; // "" for syntax errors, which have only a line and column
    const char* message; // a fragment of what the error says
};

// Files are given relative to kRoot. An error inside a template carries the template's file and a
// pointer that starts at the template's own root, as the /components/0 rows show.
const BrokenCase kBroken[] = {
    {"BrokenJson", "scenes/BrokenJson.json:3:18", "", "malformed JSON"},
    {"BrokenDuplicateKey", "scenes/BrokenDuplicateKey.json:3:84", "/objects/0/components/0/fields/count",
     "the key \"count\" is written twice"},
    {"BrokenKey", "scenes/BrokenKey.json", "/objects/0/colour", "unknown key \"colour\" in an object"},
    {"BrokenNoName", "scenes/BrokenNoName.json", "/objects/0", "an object needs a \"name\""},
    {"BrokenLayer", "scenes/BrokenLayer.json", "/objects/0/layer",
     "expected a layer number 0-31, found a number 32"},
    {"BrokenUnknownComponent", "scenes/BrokenUnknownComponent.json", "/objects/0/components/1/type",
     "unknown component class \"Flashlight\""},
    {"BrokenUnknownField", "scenes/BrokenUnknownField.json", "/objects/0/components/0/fields/speedMove",
     "class ValueProbe has no field \"speedMove\""},
    {"BrokenWrongType", "scenes/BrokenWrongType.json", "/objects/0/components/0/fields/count",
     "expected a whole number, found a string \"three\""},
    {"BrokenEnum", "scenes/BrokenEnum.json", "/objects/0/components/0/fields/mood",
     "expected one of Calm Tense Panic, found a string \"Angry\""},
    {"BrokenPath", "scenes/BrokenPath.json", "/objects/0/components/0/fields/target",
     "nothing at \"Room/Lamb\": Room has no child \"Lamb\""},
    {"BrokenKeptPath", "scenes/BrokenKeptPath.json", "/objects/0/components/0/fields/target",
     "no kept object is named \"Profile\""},
    {"BrokenMissingComponent", "scenes/BrokenMissingComponent.json", "/objects/0/components/0/fields/partner",
     "object Room carries no ValueProbe"},
    {"BrokenOperation", "scenes/BrokenOperation.json", "/objects/0/components/0/fields/onPress/call",
     "class ValueProbe has no operation \"Explode\""},
    {"BrokenArgument", "scenes/BrokenArgument.json", "/objects/0/components/0/fields/onPress/arg",
     "expected the argument of ValueProbe.SetLevel, found a string \"two\""},
    {"BrokenMissingTemplate", "scenes/BrokenMissingTemplate.json", "/objects/1/template",
     "templates/nope.json does not exist"},
    {"BrokenAssetPath", "scenes/BrokenAssetPath.json", "/objects/0/components/0/fields/material",
     "leaves the content folder"},
    {"BrokenTexturePath", "scenes/BrokenTexturePath.json", "/objects/0/components/0/fields/icon",
     "textures/missing.png does not exist"},
    {"BrokenMaterialFile", "scenes/BrokenMaterialFile.json", "/objects/0/components/0/fields/material",
     "materials/broken.json: /color: expected an array of 3 or 4 numbers"},
    {"BrokenTemplateContent", "templates/broken_field.json", "/components/0/fields/count",
     "expected a whole number, found a string \"high\""},
    {"BrokenTemplateContent", "templates/broken_field.json", "/components/0/fields/target",
     "nothing at \"Crate/Lid\": Crate has no child \"Lid\""},
    {"BrokenTemplateField", "templates/broken_field.json", "/components/0/fields/count",
     "expected a whole number"},
    {"BrokenTemplateField", "scenes/BrokenTemplateField.json", "/objects/0/components/0/fields/paper",
     "template \"templates/broken_field.json\" has 2 error(s)"},
    {"BrokenTemplateLoop", "templates/loop_b.json", "/children/0/template",
     "template templates/loop_a.json includes itself"},
    {"BrokenOverridePath", "scenes/BrokenOverridePath.json", "/objects/0/overrides/0/path",
     "nothing at \"Lid\" in the copy of templates/crate.json: Crate has no child \"Lid\""},
    {"BrokenOverrideComponent", "scenes/BrokenOverrideComponent.json", "/objects/0/overrides/0/component",
     "object Crate carries no Light to override"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrokenCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.scene << " " << c.pointer;
}

// SceneFileTest already derives from Test, so only the parameter interface is added here;
// TestWithParam would bring in a second Test base.
struct SceneFileBrokenTest : SceneFileTest, ::testing::WithParamInterface<BrokenCase> {};
} // namespace

TEST_P(SceneFileBrokenTest, ReportsFilePointerAndExpectationAndKeepsTheCurrentScene) {
    const BrokenCase& c = GetParam();
    // A good scene goes in first, so that there is something the failed load could wrongly
    // replace.
    ASSERT_TRUE(loader.LoadNow("AllValues"));
    SceneObject* before = world.FindByPath("Probe");

    EXPECT_FALSE(loader.LoadNow(c.scene));
    // Without a pointer the middle part drops out: "scenes/BrokenJson.json:3:18: " against
    // "scenes/BrokenKey.json: /objects/0/colour: ". The closing colon makes the pointer match in
    // full, so an error at /objects/0/layer cannot pass for one at /objects/0.
    std::string want =
        kRoot + "/" + c.file + (*c.pointer ? std::string(": ") + c.pointer : std::string()) + ": ";
    bool found = false;
    for (auto& line : Log::Recent())
        if (line.level == LogLevel::Error && line.text.starts_with(want) &&
            line.text.find(c.message) != std::string::npos)
            found = true;
    // Collected only for the failure message, so that a wrong pointer or wording can be seen at
    // once beside the expected one.
    std::string logged;
    for (auto& line : Log::Recent())
        logged += "\n  " + line.text;
    EXPECT_TRUE(found) << "expected an error starting " << want << " with \"" << c.message
                       << "\"; logged:" << logged;
    // However many errors a scene has, it gets a single closing line.
    EXPECT_EQ(Log::Count(LogLevel::Error, std::string("scene \"") + c.scene + "\" not loaded"), 1);

    EXPECT_EQ(loader.CurrentName(), "AllValues");
    EXPECT_EQ(world.FindByPath("Probe"), before);
    // Swaps and removals happen at the end of a frame, so a load wrongly accepted might show only
    // after this Tick.
    world.Tick();
    EXPECT_EQ(world.FindByPath("Probe"), before);
}

INSTANTIATE_TEST_SUITE_P(Files, SceneFileBrokenTest, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) {
                             // Test names must be unique, and some scenes occur more than once;
                             // the index tells them apart, as in BrokenTemplateContent18 and
                             // BrokenTemplateContent19. Inserting a row renumbers the tests after
                             // it.
                             return std::string(info.param.scene) + std::to_string(info.index);
                         });

TEST_F(SceneFileTest, EveryErrorOfAFileIsReportedNotJustTheFirst) {
    // The four mistakes are of different kinds: two wrong values, an unknown class and a reference
    // to nothing. Finding them together shows that a failure in one kind does not keep the others
    // from being checked.
    EXPECT_FALSE(loader.LoadNow("BrokenManyErrors"));
    const std::string file = kRoot + "/scenes/BrokenManyErrors.json: ";
    EXPECT_EQ(
        Log::Count(LogLevel::Error, file + "/objects/0/components/0/fields/count: expected a whole number"),
        1);
    EXPECT_EQ(Log::Count(LogLevel::Error, file + "/objects/0/components/0/fields/speed: expected a number"),
              1);
    EXPECT_EQ(Log::Count(LogLevel::Error, file + "/objects/1/components/0/type: unknown component class"), 1);
    EXPECT_EQ(
        Log::Count(LogLevel::Error, file + "/objects/2/components/0/fields/target: nothing at \"Nowhere\""),
        1);
    // The total rules out further errors that merely follow from the first ones, for example from
    // the object whose component class is unknown.
    EXPECT_EQ(Log::Count(LogLevel::Error, "scene \"BrokenManyErrors\" not loaded: 4 error(s)"), 1);
}

TEST_F(SceneFileTest, ABrokenBackgroundLoadIsNeverSwappedInAndItsObjectsGo) {
    ASSERT_TRUE(loader.LoadNow("AllValues"));
    int objects = world.ObjectCount();
    auto load = loader.LoadAsync("BrokenMissingComponent");
    // Released at once, so the swap is held back by the failure alone and not by a missing
    // release.
    load->AllowActivation();
    for (int i = 0; i < 5; ++i)
        world.Tick();
    EXPECT_TRUE(load->Failed());
    ASSERT_FALSE(load->Errors().empty());
    // A missing component can be noticed only when references are resolved, after the objects have
    // been built, so this scene leaves objects behind that must be cleaned up.
    EXPECT_EQ(load->Errors()[0].pointer, "/objects/0/components/0/fields/partner");
    EXPECT_EQ(loader.CurrentName(), "AllValues");
    EXPECT_EQ(world.ObjectCount(), objects) << "the half-built scene's objects are removed";
    EXPECT_EQ(loader.PendingCount(), 0);
}
