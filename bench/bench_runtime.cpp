// One frame of a scene with many per-frame components and waiting sequences.
#include <benchmark/benchmark.h>

#include "platform/runtime/World.h"

using namespace eng;

namespace {
// Its frame work is one increment, so a tick over many of these costs mostly the loop and the
// dispatch that reach them.
struct Idle : Component {
    int n = 0;
    void OnFrame() override { ++n; }
};

struct Waiter : Component {
    // After each wait the loop suspends again, so the sequence never runs to its end.
    Sequence Loop() {
        for (;;)
            co_await WaitSeconds(1000.0f);
    }
};

void IdleComponents(benchmark::State& state) {
    World w;
    auto scene = w.NewScene("Bench");
    for (int i = 0; i < state.range(0); ++i)
        w.CreateObject("o", nullptr, scene.get()).AddComponent<Idle>();
    w.ActivateScene(std::move(scene));
    // One tick runs before the timed loop, which keeps the scene's first tick out of the figure.
    w.Tick();
    for (auto _ : state)
        w.Tick();
    // The rate is components times iterations over elapsed time, and kInvert turns it into seconds
    // per component. A 50 us tick over 10,000 components gives 5e-9, printed as 5n.
    state.counters["ns_per_component"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(IdleComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

void WaitingSequences(benchmark::State& state) {
    World w;
    auto scene = w.NewScene("Bench");
    std::vector<Waiter*> waiters;
    for (int i = 0; i < state.range(0); ++i)
        waiters.push_back(&w.CreateObject("o", nullptr, scene.get()).AddComponent<Waiter>());
    w.ActivateScene(std::move(scene));
    w.Tick();
    // The sequences start only once the scene is active and has ticked, and starting them is not
    // timed.
    for (auto* c : waiters)
        c->StartSequence(c->Loop());
    for (auto _ : state)
        w.Tick();
    state.counters["ns_per_sequence"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(WaitingSequences)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The figure: 10,000 objects each with a per-frame component and a running wait.
void ComponentsWithSequences(benchmark::State& state) {
    World w;
    auto scene = w.NewScene("Bench");
    std::vector<Waiter*> waiters;
    for (int i = 0; i < state.range(0); ++i) {
        // Both components sit on the same object, so the figure divides by objects and covers one
        // OnFrame and one wait each.
        auto& o = w.CreateObject("o", nullptr, scene.get());
        o.AddComponent<Idle>();
        waiters.push_back(&o.AddComponent<Waiter>());
    }
    w.ActivateScene(std::move(scene));
    w.Tick();
    for (auto* c : waiters)
        c->StartSequence(c->Loop());
    for (auto _ : state)
        w.Tick();
    state.counters["ns_per_object"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ComponentsWithSequences)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace
