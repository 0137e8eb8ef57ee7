// Record fields that name their own codec: a number kept within bounds, words standing for values.
#include <gtest/gtest.h>

#include "platform/content/AssetCache.h"
#include "platform/content/FieldCodec.h"

namespace {

using namespace eng;

// A load context that collects each error as its path, a colon and the message, so a test can
// check both where and why a value was refused. Deferred objects are ignored, as Lamp refers to
// none.
struct Errors final : LoadContext {
    AssetCache cache{"."};
    std::vector<std::string> errors;
    void Error(const std::string& p, const std::string& m) override { errors.push_back(p + ": " + m); }
    void DeferObject(const std::string&, const std::string&,
                     std::function<std::string(SceneObject*)>) override {}
    AssetCache& Assets() override { return cache; }
};

enum class Mood { Calm, Afraid };

// The third argument is the wording that follows "expected" in the error message, so it must be
// kept in step with the two bounds.
const RangeCodec<double> kShare(0, 1, "a number from 0 to 1");
const RangeCodec<uint64_t> kCount(0, 1000, "a whole number from 0 to 1000");
// The order of the pairs matters: it is the order in which the words are listed in errors, such as
// "on | off", and in EnumNames.
const WordsCodec<bool> kLit({{"on", true}, {"off", false}});
const WordsCodec<Mood> kMood({{"calm", Mood::Calm}, {"afraid", Mood::Afraid}});

// A record with one field for each codec. Its default values are also the expected result after a
// refused read, so changing one means changing the JSON compared at the end of that test.
struct Lamp {
    double share = 0.5;
    uint64_t count = 3;
    bool lit = false;
    Mood mood = Mood::Calm;
    static void Declare(RecordBuilder<Lamp>& d) {
        d.Field("share", &Lamp::share, kShare)
            .Field("count", &Lamp::count, kCount)
            .Field("lit", &Lamp::lit, kLit)
            .Field("mood", &Lamp::mood, kMood);
    }
};

TEST(FieldCodec, RangesAndWordsReadOnlyWhatTheyAllowAndLeaveTheFieldOnAMismatch) {
    struct Case {
        const char* json;
        const char* error; // "" when it reads
    };
    // The first row shows that the bounds themselves are allowed, with 0 and 1000. For the count,
    // 2.5 has a fraction, -1 must not wrap to a huge unsigned number, and 1e30 does not fit in 64
    // bits. Words are case-sensitive, so "Calm" is refused.
    const std::vector<Case> cases = {
        {R"({"share": 0, "count": 1000, "lit": "on", "mood": "afraid"})", ""},
        {R"({"share": 1.5})", "/share: expected a number from 0 to 1, found a number 1.5"},
        {R"({"share": -0.01})", "/share: expected a number from 0 to 1"},
        {R"({"share": "1"})", "/share: expected a number from 0 to 1, found a string"},
        {R"({"count": 2.5})", "/count: expected a whole number from 0 to 1000"},
        {R"({"count": -1})", "/count: expected a whole number"},
        {R"({"count": 1e30})", "/count: expected a whole number"},
        {R"({"lit": true})", "/lit: expected on | off, found a bool true"},
        {R"({"mood": 1})", "/mood: expected calm | afraid, found a number 1"},
        {R"({"mood": "Calm"})", "/mood: expected calm | afraid"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.json);
        Errors ctx;
        Lamp lamp;
        // The path starts empty, which is why the errors begin with "/share" and the like.
        bool ok = Codec<Lamp>::Read(Json::parse(c.json), lamp, ctx, "");
        // An empty error text marks the row that must read; the rest of the loop body is for
        // refusals.
        if (*c.error == 0) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(ctx.errors.empty());
            EXPECT_EQ(lamp.share, 0);
            EXPECT_EQ(lamp.count, 1000u);
            EXPECT_TRUE(lamp.lit);
            EXPECT_EQ(lamp.mood, Mood::Afraid);
            continue;
        }
        EXPECT_FALSE(ok);
        // One bad value gives one error. The search below looks for a part of it, so a row may
        // give just the start of the message.
        ASSERT_EQ(ctx.errors.size(), 1u);
        EXPECT_NE(ctx.errors[0].find(c.error), std::string::npos) << ctx.errors[0];
        // Writing the record back checks all four fields at once, including those the JSON did not
        // mention.
        Json back = Codec<Lamp>::Write(lamp);
        EXPECT_EQ(back, Json::parse(R"({"share": 0.5, "count": 3, "lit": "off", "mood": "calm"})"))
            << "a refused value leaves the field as it was";
    }
}

TEST(FieldCodec, WordsAreOfferedAsTheFieldsNames) {
    EXPECT_EQ(kMood.Kind(), FieldKind::Enum);
    // Asserted before the pointer is dereferenced below, so a codec without names fails the test
    // instead of crashing it.
    ASSERT_NE(kMood.EnumNames(), nullptr);
    EXPECT_EQ(*kMood.EnumNames(), (std::vector<std::string>{"calm", "afraid"}));
    EXPECT_EQ(kCount.Kind(), FieldKind::Int);
    EXPECT_EQ(kShare.Kind(), FieldKind::Float);
}

} // namespace
