// The render list: mesh renderers, lights and sprites join their world's list when they become
// active and leave it when they stop being active or are destroyed, once each, in the order they
// joined; a world nothing draws has no list and its renderers do without.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/content/Light.h"
#include "platform/content/MeshRenderer.h"
#include "platform/content/RenderList.h"
#include "platform/content/SpriteRenderer.h"
#include "platform/runtime/World.h"

using namespace eng;

namespace {
bool Has(const RenderList& list, RenderList::Kind kind, const Component& c) {
    const auto& items = list.Items(kind);
    return std::count(items.begin(), items.end(), &c) == 1;
}

TEST(RenderListTest, RenderersJoinWhileActiveAndLeaveWhenNot) {
    World world;
    RenderList list(world);
    ASSERT_EQ(RenderList::Of(world), &list);
    SceneObject& room = world.CreateObject("Room");
    SceneObject& crate = world.CreateObject("Crate", &room);
    auto& mesh = crate.AddComponent<MeshRenderer>();
    auto& lamp = world.CreateObject("Lamp", &room).AddComponent<Light>();
    SceneObject& sign = world.CreateObject("Sign", &room);
    sign.SetActive(false);
    auto& sprite = sign.AddComponent<SpriteRenderer>();
    EXPECT_TRUE(Has(list, RenderList::Meshes, mesh));
    EXPECT_TRUE(Has(list, RenderList::Lights, lamp));
    EXPECT_TRUE(list.Items(RenderList::Sprites).empty()) << "an inactive object's sprite waits";

    sign.SetActive(true);
    EXPECT_TRUE(Has(list, RenderList::Sprites, sprite));
    // A room switched off takes everything under it out, and back in once each.
    room.SetActive(false);
    for (int k = 0; k < RenderList::Count; ++k)
        EXPECT_TRUE(list.Items(RenderList::Kind(k)).empty()) << "kind " << k;
    room.SetActive(true);
    room.SetActive(true);
    EXPECT_TRUE(Has(list, RenderList::Meshes, mesh));
    EXPECT_TRUE(Has(list, RenderList::Lights, lamp));
    EXPECT_TRUE(Has(list, RenderList::Sprites, sprite));
    // `enabled` only hides: the renderer stays listed and the renderer skips it.
    mesh.enabled = false;
    EXPECT_TRUE(Has(list, RenderList::Meshes, mesh));

    // Destroyed: gone at the end of the frame, with nothing left pointing at it.
    world.Destroy(crate);
    world.Tick(1.0f / 60);
    EXPECT_TRUE(list.Items(RenderList::Meshes).empty());
}

TEST(RenderListTest, AWorldNothingDrawsHasNone) {
    World world;
    EXPECT_EQ(RenderList::Of(world), nullptr);
    SceneObject& o = world.CreateObject("Crate");
    o.AddComponent<MeshRenderer>();
    o.SetActive(false);
    o.SetActive(true);
    // Another world's list is not this one's.
    World other;
    RenderList list(other);
    EXPECT_EQ(RenderList::Of(world), nullptr);
    world.CreateObject("Lamp").AddComponent<Light>();
    EXPECT_TRUE(list.Items(RenderList::Lights).empty());
}
} // namespace
