// The render model as content sets it: materials (files shared, inline ones private), renderers,
// lights, sprites and the scene's render settings.
#include <gtest/gtest.h>

#include <memory>

#include "platform/content/ClassCatalog.h"
#include "platform/content/Light.h"
#include "platform/content/MeshRenderer.h"
#include "platform/content/RenderList.h"
#include "platform/content/RenderSettings.h"
#include "platform/content/SceneLoader.h"
#include "platform/content/SpriteRenderer.h"
#include "platform/runtime/World.h"

using namespace eng;

namespace {
// Loads the Lit scene from the fixture folder and checks what its renderers, light, sprite and
// settings hold afterwards. Materials are compared by pointer, because sharing one object is the
// point and equal values would not prove it. The settings tests then change the world step by
// step, checking after each step which RenderSettings Find picks: the first active one in the
// current scene, or else the kept scene's. The class catalog is checked last, without a world.
struct RenderModelTest : ::testing::Test {
    World world;
    AssetCache assets{FACILITY_SOURCE_DIR "/tests/platform/content/fixtures"};
    SceneLoader loader{world, assets};
    // The path must lead to an object that carries a T, as the result is returned as a reference
    // and cannot say that nothing was found.
    template <class T> T& Get(const char* path) { return *world.FindByPath(path)->GetComponent<T>(); }
};
} // namespace

TEST_F(RenderModelTest, AMaterialFileIsReadOnceAndShared) {
    ASSERT_TRUE(loader.LoadNow("Lit"));
    auto& a = Get<MeshRenderer>("CrateA");
    auto& b = Get<MeshRenderer>("CrateB");
    EXPECT_EQ(a.material, b.material);
    EXPECT_EQ(b.mesh, MeshPrimitive::Cylinder);
    EXPECT_FALSE(b.enabled);
    EXPECT_EQ(a.GetMaterial().texture.path, "textures/wall.png");
    const Material& glow = Get<MeshRenderer>("Screen").GetMaterial();
    EXPECT_FLOAT_EQ(glow.emissiveStrength, 2.5f);
    // Channels are bytes divided by 255, so 0x33 is 51 / 255 = 0.2 and 0xcc is 204 / 255 = 0.8.
    EXPECT_EQ(glow.emissive, vec4(0x33, 0xe6, 0xcc, 0xff) / 255.0f);

    // Loading the scene again reuses the cached material.
    MaterialPtr before = a.material;
    // This load replaces the scene that `a` refers into, so `a` is not used after it; the pointer
    // copied into `before` is what the new CrateA is compared with.
    ASSERT_TRUE(loader.LoadNow("Lit"));
    EXPECT_EQ(Get<MeshRenderer>("CrateA").material, before);
}

TEST_F(RenderModelTest, ARendererWithoutMaterialDrawsTheDefaultUntilGivenOne) {
    ASSERT_TRUE(loader.LoadNow("Lit"));
    auto& floor = Get<MeshRenderer>("Floor");
    EXPECT_EQ(&floor.GetMaterial(), &Material::Default());
    EXPECT_EQ(floor.GetMaterial().color, vec4(1));
    floor.SetMaterial(Get<MeshRenderer>("Screen").material);
    EXPECT_FLOAT_EQ(floor.GetMaterial().emissiveStrength, 2.5f);
    // Null is a valid argument here: it takes the renderer back to the shared default rather than
    // leaving it without a material.
    floor.SetMaterial(nullptr);
    EXPECT_EQ(&floor.GetMaterial(), &Material::Default());
}

TEST_F(RenderModelTest, LightsSpritesAndSettingsHoldTheirValues) {
    ASSERT_TRUE(loader.LoadNow("Lit"));
    auto& spot = Get<Light>("ExitLamp");
    EXPECT_EQ(spot.type, LightType::Spot);
    EXPECT_FLOAT_EQ(spot.spotAngle, 50);
    EXPECT_TRUE(ApproxEqual(spot.GetTransform().Forward(), vec3(0, -1, 0), 1e-4f))
        << "pitched 90 degrees: down";
    auto& sticker = Get<SpriteRenderer>("Sticker");
    EXPECT_EQ(sticker.sprite.path, "textures/screen.png");
    EXPECT_EQ(sticker.color.a, 0);
    EXPECT_EQ(sticker.size, vec2(0.4f, 0.3f));

    const RenderSettings* settings = RenderSettings::Find(world);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings, &Get<RenderSettings>("Environment"));
    EXPECT_EQ(settings->fogMode, FogMode::Linear);
    EXPECT_FLOAT_EQ(settings->fogEnd, 25);
    EXPECT_EQ(WriteFields(*settings)["fogMode"], "Linear");
}

TEST_F(RenderModelTest, TheLoadedScenesSettingsComeBeforeAKeptOnes) {
    EXPECT_EQ(RenderSettings::Find(world), nullptr);
    // Placed in the kept scene, this object outlives the LoadNow below and remains as the fallback
    // once Environment is switched off.
    auto& kept = world.CreateObject("BootLook", nullptr, &world.KeptScene());
    auto& bootLook = kept.AddComponent<RenderSettings>();
    EXPECT_EQ(RenderSettings::Find(world), &bootLook);
    ASSERT_TRUE(loader.LoadNow("Lit"));
    EXPECT_EQ(RenderSettings::Find(world), &Get<RenderSettings>("Environment"));
    world.FindByPath("Environment")->SetActive(false);
    EXPECT_EQ(RenderSettings::Find(world), &bootLook);
}

// The device reads the settings from the world's render list, a headless world by a walk: both must
// pick the same ones as settings come, go and are destroyed during play.
TEST(RenderSettingsFindTest, TheListAndTheWalkPickTheSameSettingsInPlay) {
    for (bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "from the render list" : "by a walk");
        World world;
        // The list exists only in the second pass, so the same steps run through both ways of
        // finding. Declared after the world, it is destroyed before it.
        std::unique_ptr<RenderList> list = listed ? std::make_unique<RenderList>(world) : nullptr;
        auto& boot =
            world.CreateObject("BootLook", nullptr, &world.KeptScene()).AddComponent<RenderSettings>();
        // From here on, objects created without naming a scene belong to Room and leave with it at
        // the unload below.
        world.ActivateScene(world.NewScene("Room"));
        EXPECT_EQ(RenderSettings::Find(world), &boot) << "the kept scene's while the room has none";
        SceneObject& first = world.CreateObject("First");
        SceneObject& second = world.CreateObject("Second");
        auto& late = second.AddComponent<RenderSettings>();
        EXPECT_EQ(RenderSettings::Find(world), &late);
        // Activated after `late` but earlier in the scene: the first in scene order is the one.
        SceneObject& holder = world.CreateObject("Holder", &first);
        // Holder is a child of First, so scene order is First, Holder, Second, and these settings
        // come before `late` although they were added after it.
        auto& early = holder.AddComponent<RenderSettings>();
        EXPECT_EQ(RenderSettings::Find(world), &early);
        first.SetActive(false);
        EXPECT_EQ(RenderSettings::Find(world), &late) << "deactivated";
        first.SetActive(true);
        EXPECT_EQ(RenderSettings::Find(world), &early) << "active again, and still first";
        // Moved behind the other: order follows the scene, not activation.
        holder.SetParent(&second);
        EXPECT_EQ(RenderSettings::Find(world), &late) << "a child of the later object now";
        // Holder is a child of Second by now, so this one call takes both settings; the removal
        // happens at the end of the frame, hence the Tick before the check.
        world.Destroy(second);
        world.Tick(1.0f / 60);
        EXPECT_EQ(RenderSettings::Find(world), &boot) << "both destroyed with their object";
        auto& again = world.CreateObject("Again").AddComponent<RenderSettings>();
        EXPECT_EQ(RenderSettings::Find(world), &again) << "added during play";
        world.UnloadCurrentScene();
        EXPECT_EQ(RenderSettings::Find(world), &boot) << "the room unloaded";
    }
}

TEST(ClassCatalogTest, ListsEachClassWithWhatItsFieldsExpect) {
    Json all = ClassCatalog::Describe();
    const Json* mesh = nullptr;
    // The pointer kept here points into `all`, which therefore has to stay unchanged until the
    // checks are done.
    for (auto& c : all)
        if (c["class"] == "MeshRenderer") mesh = &c;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ((*mesh)["base"], "Component");
    EXPECT_EQ((*mesh)["fields"][0],
              Json({{"name", "mesh"}, {"expects", "one of Box Plane Sphere Capsule Cylinder"}}));
    // The text form puts a class and its base on one line and the fields below it, indented by two
    // spaces, so the match also fixes the layout and that type is the first field of Light.
    EXPECT_NE(ClassCatalog::Text().find("Light : Component\n  type: one of Point Spot Directional\n"),
              std::string::npos);
}
