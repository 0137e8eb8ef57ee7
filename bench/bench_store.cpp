// Saved store writes: each set is its own committed transaction, so this is what a settings slider
// dragged every frame costs. Reports the median and tail of single writes beside the mean.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/PrefsStore.h"

namespace {
namespace fs = std::filesystem;

constexpr int kWrites = 10000;

// Keys shaped like the game's: a few settings and progress values, the shop and tutorial counters.
std::vector<std::string> Keys(const char* prefix, int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i)
        keys.push_back(prefix + std::to_string(i));
    return keys;
}

void BM_StoreWrite(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("facility-bench-store-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    eng::PrefsStore store;
    if (!store.Open(dir)) {
        state.SkipWithError("cannot open the store in a temp folder");
        return;
    }
    const auto intKeys = Keys("TutAction", 40);
    const auto floatKeys = Keys("SettingSensitivity", 4);
    const auto stringKeys = Keys("IABTCF_AddtlConsent", 4);
    const std::string consent = "2~" + std::string(120, '7') + "~dv.";

    std::vector<double> micros;
    micros.reserve(kWrites);
    int i = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        switch (i % 3) {
        case 0:
            store.SetInt(intKeys[i % intKeys.size()], i);
            break;
        case 1:
            store.SetFloat(floatKeys[i % floatKeys.size()], float(i % 100) / 100.0f);
            break;
        default:
            store.SetString(stringKeys[i % stringKeys.size()], consent);
            break;
        }
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        ++i;
    }
    store.Close();
    fs::remove_all(dir);

    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) { return micros[std::min(micros.size() - 1, size_t(q * micros.size()))]; };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreWrite)->Iterations(kWrites)->Unit(benchmark::kMicrosecond);

// Reads come from memory; this shows they stay cheap beside the writes.
void BM_StoreRead(benchmark::State& state) {
    eng::PrefsStore store;
    for (int i = 0; i < 60; ++i)
        store.SetInt("TutAction" + std::to_string(i), i);
    store.SetFloat("SettingSensitivity", 0.7f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.GetFloat("SettingSensitivity", 0.5f));
        benchmark::DoNotOptimize(store.GetInt("TutAction12"));
    }
}
BENCHMARK(BM_StoreRead);

} // namespace
