// The answer queue every stand-in uses: due order, calls posted while it runs, cancellation mid-run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/ServiceTimers.h"

namespace eng::test {
namespace {

// The queue is tested without a world: Advance moves the clock's unscaled time and then calls
// Update, which runs what is due, and each call leaves its name in ran. The clock must stay
// declared before the timers, which are constructed from it.
struct ServiceTimersTest : ::testing::Test {
    Clock clock;
    ServiceTimers timers{clock};
    std::vector<std::string> ran;
    void Advance(double seconds) {
        clock.unscaledTime += seconds;
        timers.Update();
    }
};

TEST_F(ServiceTimersTest, RunsByDueTimeThenByPostOrder) {
    timers.Post(0.2, [&] { ran.push_back("late"); });
    timers.Post(0.1, [&] { ran.push_back("early-1"); });
    timers.Post(0.1, [&] { ran.push_back("early-2"); });
    timers.Post(0.5, [&] { ran.push_back("not yet"); });
    Advance(0.3);
    EXPECT_EQ(ran, (std::vector<std::string>{"early-1", "early-2", "late"}));
    EXPECT_EQ(timers.Count(), 1);
    // The id 4 is that of the fourth Post, the call still waiting: due at 0.5 with the clock at
    // 0.3, so 0.2 is left.
    EXPECT_NEAR(timers.SecondsLeft(4), 0.2, 1e-9);
}

TEST_F(ServiceTimersTest, CallPostedWhileRunningWaitsForTheNextUpdate) {
    timers.Post(0, [&] {
        ran.push_back("first");
        // Already due when posted, yet it must wait for the next Update; otherwise a call that
        // keeps posting itself would never let Update return.
        timers.Post(0, [&] { ran.push_back("chained"); });
    });
    timers.Update();
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    timers.Update();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "chained"}));
}

TEST_F(ServiceTimersTest, CallMayCancelAnotherDueInTheSameUpdate) {
    // Declared ahead and captured by reference, because the first call needs an id that exists
    // only after the second Post.
    uint64_t second = 0;
    timers.Post(0.1, [&] {
        ran.push_back("first");
        timers.Cancel(second);
    });
    second = timers.Post(0.1, [&] { ran.push_back("second"); });
    Advance(0.1);
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    EXPECT_FALSE(timers.IsPending(second));
}

} // namespace
} // namespace eng::test
