// The ambient effects: the TV stickers' chase (one lit at a time, 0.12 s each, restarting from the
// first on re-activation) and the light-density count and overlay.
#include "creatures/ClusteredLighting.h"
#include "creatures/TiviFlicker.h"
#include "tests/core/CoreFixture.h"

namespace coretest {
namespace {

using eng::vec3;

// Drives a TiviFlicker through world ticks and reads the chase back from the sticker colours
// alone. Tv() fills `all` in the same order as stickerTivi, so the index Lit() returns is also the
// position in the chase.
class TiviFlickerTest : public CoreFixture {
  protected:
    // The object is created switched off and activated last, so the component already has its full
    // sticker list when it first activates.
    TiviFlicker& Tv(int stickers) {
        auto& o = Object("Tv", nullptr, false);
        tv = &o.AddComponent<TiviFlicker>();
        for (int i = 0; i < stickers; ++i) {
            auto& s = Object("Sticker" + std::to_string(i), &o).AddComponent<eng::SpriteRenderer>();
            tv->stickerTivi.emplace_back(&s);
            all.push_back(&s);
        }
        o.SetActive(true);
        return *tv;
    }
    // The index of the one lit sticker, -1 for none, -2 for more than one; every other sticker clear.
    int Lit() const {
        // Only -1 can turn into an index, so a second lit sticker gives -2 and a third leaves it
        // there. A colour that is neither lit, clear nor plain white gives -3 at once; white is
        // let through as a sticker not yet coloured.
        int lit = -1;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i]->color == TiviFlicker::kLit)
                lit = lit == -1 ? static_cast<int>(i) : -2;
            else if (all[i]->color != TiviFlicker::kClear && all[i]->color != eng::vec4(1))
                return -3;
        }
        return lit;
    }
    TiviFlicker* tv = nullptr;
    std::vector<eng::SpriteRenderer*> all;
};

TEST_F(TiviFlickerTest, OneStickerIsLitAtATimeInOrderAndTheChaseWraps) {
    Tv(3);
    EXPECT_EQ(Lit(), 0);
    // The lit sticker and when it came on, each time it changes.
    std::vector<int> seen{0};
    std::vector<double> since{world->Time().time};
    // Sampled after every tick, so a step that lights two stickers, or none, fails on the frame
    // where it happens. Eight entries take the chase round twice and into a third lap.
    while (seen.size() < 8) {
        world->Tick();
        int lit = Lit();
        ASSERT_GE(lit, 0) << "exactly one sticker lit, the others clear";
        if (lit != seen.back()) {
            seen.push_back(lit);
            since.push_back(world->Time().time);
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1}));
    for (size_t i = 1; i < since.size(); ++i) {
        // A change can only be seen on a frame boundary, so a step may run late but not early. At
        // 60 frames a second 0.12 s is 7.2 frames: the change shows after 8, at 0.133 s, below the
        // upper bound of 0.12 + 1.5 / 60 = 0.145 s.
        EXPECT_GE(since[i] - since[i - 1], TiviFlicker::kStickerSeconds - 1e-6);
        EXPECT_LT(since[i] - since[i - 1],
                  TiviFlicker::kStickerSeconds + world->Time().unscaledDeltaTime * 1.5);
    }
}

TEST_F(TiviFlickerTest, AReactivatedTvStartsAgainFromTheFirstSticker) {
    Tv(4);
    // Sticker n is lit from n to n + 1 periods, so two and a half periods in it is the one at
    // index 2, well away from either change.
    RunFor(2.5f * TiviFlicker::kStickerSeconds);
    ASSERT_EQ(Lit(), 2);
    tv->Object().SetActive(false);
    RunFor(1);
    tv->Object().SetActive(true);
    // No tick runs between the activation and this check, so the reset has to happen inside
    // SetActive itself.
    EXPECT_EQ(Lit(), 0) << "the sticker lit when it went off does not stay lit";
    RunFor(TiviFlicker::kStickerSeconds + 0.01f);
    EXPECT_EQ(Lit(), 1);
}

TEST_F(TiviFlickerTest, NoStickersEndsTheChaseAtOnce) {
    Tv(0);
    RunFor(0.5f);
    auto& o = Object("BrokenTv", nullptr, false);
    auto& broken = o.AddComponent<TiviFlicker>();
    broken.stickerTivi.resize(2); // set but empty
    // Cleared just before the activation, so the error found below can only come from this run and
    // not from the TV without stickers above.
    eng::Log::ClearRecent();
    o.SetActive(true);
    RunFor(0.5f);
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "none of its 2 stickers is set"));
}

// Counts lights per grid cell. Tests call AddLight first and Density() after it, because Density()
// activates the component and ticks once, after which `lights` holds what was gathered.
class ClusteredLightingTest : public CoreFixture {
  protected:
    void AddLight(const vec3& at) {
        auto& o = Object("Light" + std::to_string(lightCount++));
        o.GetTransform().SetPosition(at);
        o.AddComponent<eng::Light>();
    }
    // Gives all three axes `n` cells while the object is still off, so the grid is set up with
    // these numbers and not with the defaults.
    ClusteredLighting& Density(int n = 10) {
        auto& o = Object("Density", nullptr, false);
        density = &o.AddComponent<ClusteredLighting>();
        density->numClustersX = density->numClustersY = density->numClustersZ = n;
        o.SetActive(true);
        world->Tick();
        return *density;
    }
    float Grey(int cx, int cy) const {
        // The overlay's children run row by row along x: with 4 cells a side, Grey(2, 3) reads
        // child 3 * 4 + 2 = 14.
        auto* cell = density->Overlay()->GetTransform().Child(cy * density->numClustersX + cx);
        return cell->Object().GetComponent<eng::Image>()->color.r;
    }
    ClusteredLighting* density = nullptr;
    int lightCount = 0;
};

TEST_F(ClusteredLightingTest, EachLightCountsInTheCellOfItsPosition) {
    struct Case {
        vec3 at;
        glm::ivec3 cell;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},    {{9.9f, 0.5f, 9.9f}, {0, 0, 0}}, {{10, 0, 0}, {1, 0, 0}},
        {{25, 35, 45}, {2, 3, 4}}, {{-0.5f, 0, 0}, {-1, 0, 0}},     {{99, 99, 99}, {9, 9, 9}},
    };
    for (const auto& c : cases)
        AddLight(c.at);
    auto& d = Density();
    // The light at x = -0.5 is gathered like the others; it only has no cell to be counted in.
    ASSERT_EQ(d.lights.size(), std::size(cases));
    for (const auto& c : cases)
        EXPECT_EQ(d.CellOf(c.at), c.cell) << c.at.x << " " << c.at.y << " " << c.at.z;
    // The origin and (9.9, 0.5, 9.9) share this cell. Rounding -0.5 towards zero instead of down
    // would put a third light here.
    EXPECT_EQ(d.ClusterCount(0, 0, 0), 2);
    EXPECT_EQ(d.ClusterCount(1, 0, 0), 1);
    EXPECT_EQ(d.ClusterCount(2, 3, 4), 1);
    EXPECT_EQ(d.ClusterCount(9, 9, 9), 1);
    // -0.5 lies left of cell 0 and is not counted anywhere; nor is anything beyond the grid.
    int total = 0;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            for (int z = 0; z < 10; ++z)
                total += d.ClusterCount(x, y, z);
    // 2 + 1 + 1 + 1 from the four cells checked above, out of six lights.
    EXPECT_EQ(total, 5);
    // The divisor is all six gathered lights, including the one outside the grid.
    EXPECT_FLOAT_EQ(d.CalculateLightIntensity(0, 0), 2.0f / 6.0f);
}

TEST_F(ClusteredLightingTest, AllLightsInOneCellGiveOneThereAndZeroElsewhere) {
    // x = 12, 13 and 14 all fall in cell 1, which spans 10 to 20.
    for (int i = 0; i < 3; ++i)
        AddLight(vec3(12 + i, 3, 4));
    AddLight(vec3(11, 100, 4)); // above the grid: a light, but in no cell
    auto& d = Density();
    // Three lights counted out of four gathered.
    EXPECT_FLOAT_EQ(d.CalculateLightIntensity(1, 0), 0.75f);
    d.lights.pop_back(); // the count divides by the lights gathered
    EXPECT_FLOAT_EQ(d.CalculateLightIntensity(1, 0), 1.0f);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if (x != 1 || y != 0) EXPECT_EQ(d.CalculateLightIntensity(x, y), 0.0f);
    EXPECT_EQ(d.CalculateLightIntensity(-1, 0), 0.0f);
    EXPECT_EQ(d.CalculateLightIntensity(10, 0), 0.0f);
}

TEST_F(ClusteredLightingTest, NoLightsOrNoCellsGiveZeroEverywhere) {
    auto& d = Density();
    EXPECT_TRUE(d.lights.empty());
    EXPECT_EQ(d.CalculateLightIntensity(0, 0), 0.0f);
    // With a light in the scene, the zero below comes from the missing cells and not from a lack
    // of lights.
    AddLight(vec3(1, 1, 1));
    eng::Log::ClearRecent();
    auto& o = Object("NoCells", nullptr, false);
    auto& empty = o.AddComponent<ClusteredLighting>();
    empty.numClustersX = 0;
    o.SetActive(true);
    world->Tick();
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "cannot be made"));
    EXPECT_EQ(empty.CalculateLightIntensity(0, 0), 0.0f);
    // Without cells, x is -1, the same answer as for a position left of the grid.
    EXPECT_EQ(empty.CellOf(vec3(1, 1, 1)).x, -1);
    EXPECT_EQ(empty.Overlay(), nullptr);
}

TEST_F(ClusteredLightingTest, TheOverlayIsOffUntilSwitchedOnAndShowsEachClustersGrey) {
    AddLight(vec3(1, 1, 1));
    AddLight(vec3(5, 1, 1));
    AddLight(vec3(6, 1, 1));
    AddLight(vec3(7, 1, 1));
    auto& d = Density(4); // cells 4 units wide
    ASSERT_NE(d.Overlay(), nullptr);
    EXPECT_FALSE(d.Overlay()->ActiveSelf());
    // One child for each x, y pair, 4 * 4; depth has no cells of its own in the overlay.
    EXPECT_EQ(d.Overlay()->ChildCount(), 16);
    // x = 1 lies in cell 0 and x = 5, 6 and 7 in cell 1, so the greys are 1/4 and 3/4. They are
    // already filled in while the overlay is off.
    EXPECT_FLOAT_EQ(Grey(0, 0), 0.25f);
    EXPECT_FLOAT_EQ(Grey(1, 0), 0.75f);
    EXPECT_FLOAT_EQ(Grey(2, 3), 0.0f);
    // The flag takes effect on a tick, in both directions, so each change is followed by one.
    d.isShowOverlay = true;
    world->Tick();
    EXPECT_TRUE(d.Overlay()->ActiveSelf());
    d.isShowOverlay = false;
    world->Tick();
    EXPECT_FALSE(d.Overlay()->ActiveSelf());
}

} // namespace
} // namespace coretest
