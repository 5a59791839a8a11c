// Per-frame cost of the scene's hook dispatch, the cost of reaching a registered service, and
// the save's cipher work (done in the frame of a win).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Scene.h"
#include "engine/platform/Crypto.h"
#include "game/core/Singleton.h"
#include "engine/systems/DefaultSystems.h"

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
    engine::DefaultSystems(*scene);
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) scene->CreateObject("t").AddComponent<Ticker>();
    scene->Load();
    scene->Frame(1.0f / 60);  // Start hooks out of the way
    for (auto _ : state) scene->Frame(1.0f / 60);
    state.counters["components"] = n;
}
BENCHMARK(BM_FrameWithUpdaters)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ServiceInstance(benchmark::State& state) {
    auto scene = std::make_unique<engine::Scene>();
    engine::DefaultSystems(*scene);
    scene->CreateObject("svc").AddComponent<Service>();
    scene->Load();
    for (auto _ : state) {
        Service* s = Service::Instance();
        benchmark::DoNotOptimize(s);
        ++s->Hits;
    }
}
BENCHMARK(BM_ServiceInstance);

}  // namespace

// What a save costs the frame apart from the disk: the key's digest, the cipher both ways.
namespace {
void BM_SaveCipherRound(benchmark::State& state) {
    const std::string doc(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        const engine::Crypto::Block key = engine::Crypto::Md5("buzzcut:progress:v1");
        auto sealed = engine::Crypto::AesCbcEncrypt(key, key, doc);
        auto opened = engine::Crypto::AesCbcDecrypt(key, key, *sealed);
        benchmark::DoNotOptimize(opened);
    }
}
BENCHMARK(BM_SaveCipherRound)->Arg(2048)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
