// Events (multicast) and owned callbacks: snapshot invocation and owners that go away.
#include <gtest/gtest.h>

#include "platform/runtime/Event.h"
#include "platform/runtime/World.h"

using namespace eng;

// Checks that ActionList invokes a snapshot of its handlers, and that both ActionList and
// OwnedCallback pass over a handler whose owning component has been destroyed.
TEST(ActionList, HandlerMayRemoveItselfWhileInvoked) {
    World w;
    auto& o = w.CreateObject("Item");
    auto& a = o.AddComponent<Component>();
    auto& b = o.AddComponent<Component>();
    ActionList list;
    int calls = 0;
    list.Add(&a, [&] {
        ++calls;
        list.Remove(&a);
        list.Remove(&b);
    });
    list.Add(&b, [&] { ++calls; });
    list.Invoke();
    EXPECT_EQ(calls, 2) << "the snapshot still calls b this time";
    list.Invoke();
    EXPECT_EQ(calls, 2);
}

TEST(ActionList, DestroyedOwnersAreSkipped) {
    World w;
    auto& o = w.CreateObject("Owner");
    auto& c = o.AddComponent<Component>();
    ActionList list;
    bool called = false;
    list.Add(&c, [&] { called = true; });
    OwnedCallback<bool> cb(&c, [&](bool) { called = true; });
    // Destroy only marks the object; it goes at the end of the next Tick, so both calls are needed
    // before the owner counts as gone.
    w.Destroy(o);
    w.Tick();
    list.Invoke();
    cb(true);
    EXPECT_FALSE(called);
    // A null owner has no lifetime to follow, so such a handler stays callable after the owned one
    // has gone quiet.
    int free = 0;
    list.Add(nullptr, [&] { ++free; });
    list.Invoke();
    EXPECT_EQ(free, 1) << "a handler without an owner is always live";
    EXPECT_FALSE(cb);
    EXPECT_TRUE(OwnedCallback<bool>::Free([](bool) {}));
}
