// The shop's icons: drawing the nine skins on the CPU. The window draws them once per process, on
// a worker thread after its first frame; this is that work on one thread.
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
