// Layer masks as content writes them.
#include <gtest/gtest.h>

#include "platform/content/AssetCache.h"
#include "platform/physics/LayerMask.h"

namespace {

using namespace eng;

// Keeps each reported error as "path: message", the form the rejection cases compare with, and
// drops deferred object lookups.
struct Errors final : LoadContext {
    AssetCache cache{"."};
    std::vector<std::string> errors;
    void Error(const std::string& p, const std::string& m) override { errors.push_back(p + ": " + m); }
    void DeferObject(const std::string&, const std::string&,
                     std::function<std::string(SceneObject*)>) override {}
    AssetCache& Assets() override { return cache; }
};

TEST(LayerMask, ReadsBitsOrALayerList) {
    struct Case {
        const char* json;
        uint32_t bits;
    };
    // A list sets one bit per layer, so [0, 7] gives 1 + 128 = 129 = 0x81; -1 sets all 32 bits,
    // and 4294967291 is 0xFFFFFFFB, all but bit 2.
    for (Case c : {Case{"[0, 7]", 0x81u}, Case{"[]", 0u}, Case{"129", 0x81u}, Case{"-1", 0xFFFFFFFFu},
                   Case{"4294967291", kDefaultRaycastLayers}}) {
        SCOPED_TRACE(c.json);
        Errors ctx;
        LayerMask m;
        ASSERT_TRUE(Codec<LayerMask>::Read(Json::parse(c.json), m, ctx, "/layerControl"));
        EXPECT_EQ(m.bits, c.bits);
        EXPECT_TRUE(ctx.errors.empty());
    }
    // Writing picks the list form, so a mask read from 129 goes back out as [0, 7].
    EXPECT_EQ(Codec<LayerMask>::Write(LayerMask{0x81u}), Json::parse("[0, 7]"));
}

TEST(LayerMask, RejectsWhatIsNotAMaskWithThePlace) {
    struct Case {
        const char* json;
        const char* error;
    };
    // A bad list entry is reported under its index, a bad whole value under the field itself.
    // 8589934592 is 2^33, which cut to 32 bits would pass as an empty mask.
    for (Case c : {Case{"[0, 32]", "/layerControl/1: expected a layer 0-31"},
                   Case{"[\"Default\"]", "/layerControl/0: expected a layer 0-31"},
                   Case{"\"7\"", "/layerControl: expected a layer mask"},
                   Case{"8589934592", "/layerControl: expected a layer mask"}}) {
        SCOPED_TRACE(c.json);
        Errors ctx;
        // Starts non-zero so that a partial write shows: storing layer 0 before rejecting 32 would
        // change 0x5.
        LayerMask m{0x5u};
        EXPECT_FALSE(Codec<LayerMask>::Read(Json::parse(c.json), m, ctx, "/layerControl"));
        ASSERT_EQ(ctx.errors.size(), 1u);
        // Matches only the start, so the message may go on after the expected text.
        EXPECT_EQ(ctx.errors[0].rfind(c.error, 0), 0u) << ctx.errors[0];
        EXPECT_EQ(m.bits, 0x5u) << "left as it was";
    }
}

TEST(LayerMask, Membership) {
    EXPECT_TRUE(LayerMask::Only(7).Contains(7));
    EXPECT_FALSE(LayerMask::Only(7).Contains(6));
    // A layer past 31 gives an empty mask; shifting a 32-bit value by 40 would be undefined.
    EXPECT_EQ(LayerMask::Only(40).bits, 0u);
    EXPECT_FALSE(LayerMask{kDefaultRaycastLayers}.Contains(kIgnoreRaycastLayer));
    EXPECT_FALSE(LayerMask{kAllLayers}.Contains(-1));
}

} // namespace
