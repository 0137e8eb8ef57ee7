// The invariant tier: a programmer's mistake stops a debug or sanitizer run at once, naming the
// place and what was assumed, instead of reading through a null pointer later.
#include <gtest/gtest.h>

#include "platform/runtime/Assert.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/World.h"

namespace eng {
namespace {

#ifdef FACILITY_ASSERTS_ON

// Makes deliberate mistakes inside death tests and matches the text that each one prints as it
// stops the process. A table pairs each mistake with its expected message, and Loose supplies a
// known type name for the first of them. A second test checks that message arguments are evaluated
// only on failure.
struct Loose final : Component {
    const char* TypeName() const override { return "Loose"; }
};

class InvariantTest : public ::testing::Test {
  protected:
    // The threadsafe style starts the test binary afresh for each death test instead of only
    // forking, so threads in the parent cannot leave the child stuck.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(InvariantTest, ABrokenInvariantStopsTheRunWithItsPlaceAndMessage) {
    struct Case {
        const char* name;
        std::function<void()> mistake;
        const char* message;
    };
    Case cases[] = {
        {"a component used before it has an object",
         [] {
             Loose c;
             c.GetWorld();
         },
         "invariant failed: object_: component Loose used before it was added to an object"},
        {"a destroyed object reached through its reference",
         [] {
             World world;
             Ref<SceneObject> ref(&world.CreateObject("Gone"));
             world.Destroy(*ref);
             world.Tick();
             (void)ref->Name();
         },
         "a member reached through a null or destroyed reference"},
        {"an empty reference dereferenced",
         [] {
             Ref<SceneObject> none;
             (void)(*none).Name();
         },
         "a null or destroyed reference dereferenced"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mistake runs in a child process, so the loop survives it and goes on to the next
        // case.
        EXPECT_DEATH(c.mistake(), c.message);
    }
}

TEST_F(InvariantTest, TheMessageIsBuiltOnlyWhenTheCheckFails) {
    int built = 0;
    auto piece = [&] {
        ++built;
        return "text";
    };
    FACILITY_ASSERT(true, piece());
    EXPECT_EQ(built, 0);
    // Here piece() runs in the child, so the parent's built stays 0.
    EXPECT_DEATH(FACILITY_ASSERT(1 + 1 == 3, "sum of ", 1, " and ", 1, ": ", piece()),
                 "Assert|InvariantTest.cpp:[0-9]+: invariant failed: 1 \\+ 1 == 3: sum of 1 and 1: text");
}

#endif

} // namespace
} // namespace eng
