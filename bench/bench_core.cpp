// Per-frame cost of the scene's hook dispatch, and the cost of reaching a registered service.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Scene.h"
#include "game/core/Singleton.h"

namespace {

// Update does one small addition, so with many of these in a scene the frame time is mostly the
// cost of reaching them.
struct Ticker : engine::ComponentT<Ticker> {
    float Value = 0;
    void Update() override { Value += engine::Time::DeltaTime(); }
};

struct Service : game::Singleton<Service> {
    int Hits = 0;
};

void BM_FrameWithUpdaters(benchmark::State& state) {
    auto scene = std::make_unique<engine::Scene>();
    const int n = static_cast<int>(state.range(0));
    // Each component gets its own object, so Arg(10000) builds 10000 objects and the frame time
    // divided by the "components" counter gives the cost per updater.
    for (int i = 0; i < n; ++i) scene->CreateObject("t").AddComponent<Ticker>();
    scene->Load();
    scene->Frame(1.0f / 60);  // Start hooks out of the way
    for (auto _ : state) scene->Frame(1.0f / 60);
    state.counters["components"] = n;
}
BENCHMARK(BM_FrameWithUpdaters)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ServiceInstance(benchmark::State& state) {
    auto scene = std::make_unique<engine::Scene>();
    // The loop dereferences Instance() with no null check, so the service must exist before timing
    // starts.
    scene->CreateObject("svc").AddComponent<Service>();
    scene->Load();
    for (auto _ : state) {
        Service* s = Service::Instance();
        // Forces the pointer to be produced on each pass, so the lookup is not optimised away.
        benchmark::DoNotOptimize(s);
        ++s->Hits;
    }
}
BENCHMARK(BM_ServiceInstance);

}  // namespace

BENCHMARK_MAIN();
