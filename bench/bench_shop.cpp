// The shop's start-up work: drawing the nine skin icons on the CPU (done once per process, when
// the scene is first built).
#include <benchmark/benchmark.h>

#include "content/art/SkinIcons.h"
#include "content/art/Skins.h"

namespace {

void BM_SkinIcons(benchmark::State& state) {
    const auto skins = content::PlayerSkins();
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(content::RenderSkinIcons(skins, size));
}
BENCHMARK(BM_SkinIcons)->Arg(128)->Arg(192)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
