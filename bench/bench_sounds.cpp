// Start-up cost of the synthesised sounds (the whole set should stay well under 100 ms on one
// core) and the mixer's cost per device block.
#include <benchmark/benchmark.h>

#include "content/sounds/Sounds.h"
#include "engine/audio/AudioMixer.h"

namespace {

// The maker is a template argument, so one timed body serves the registrations below.
// DoNotOptimize keeps the compiler from dropping a clip nobody plays.
template <engine::AudioClipPtr (*Make)()>
void BM_Make(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Make());
}
BENCHMARK(BM_Make<content::MakeButtonClick>)->Name("Sounds/ButtonClick")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Make<content::MakeWin>)->Name("Sounds/Win")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Make<content::MakeLose>)->Name("Sounds/Lose")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Make<content::MakeThrow>)->Name("Sounds/Throw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Make<content::MakeCut>)->Name("Sounds/Cut")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Make<content::MakeCoin>)->Name("Sounds/Coin")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Make<content::MakePickup>)->Name("Sounds/Pickup")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Make<content::MakeDeath>)->Name("Sounds/Death")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Make<content::MakeMusic>)->Name("Sounds/Music")->Unit(benchmark::kMillisecond);

void BM_SynthesiseAll(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(content::Sounds::Synthesise());
}
BENCHMARK(BM_SynthesiseAll)->Name("Sounds/All")->Unit(benchmark::kMillisecond);

// One 512-frame device block with the music looping and `range(0)` one-shots at odd pitches.
void BM_MixBlock(benchmark::State& state) {
    // The mixer is shared by the process and the library may call this function several times to
    // settle the iteration count, so the channels made here are destroyed at the end rather than
    // left to pile up.
    auto& mixer = engine::AudioMixer::Instance();
    const auto& s = content::Sounds::Get();
    engine::AudioMixer::ChannelSettings music{0.6f, 1.0f, false, true};
    const auto m = mixer.CreateChannel(music);
    mixer.Play(m, s.Music);
    const auto fx = mixer.CreateChannel({1.0f, 1.13f, false, false});
    // Two floats per frame, 1,024 for the 512 frames asked of Mix below; change both together.
    std::vector<float> out(2 * 512);
    for (auto _ : state) {
        // Off the clock, the old one-shots are stopped and restarted so that timed blocks begin
        // with the same number. The music is not restarted and runs on between blocks.
        state.PauseTiming();
        mixer.Stop(fx);
        for (int i = 0; i < state.range(0); ++i) mixer.PlayOneShot(fx, s.Win, 0.5f);
        state.ResumeTiming();
        mixer.Mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    mixer.DestroyChannel(m);
    mixer.DestroyChannel(fx);
}
// With 0 the block carries the music alone; the difference from 8 is the cost of eight one-shots.
BENCHMARK(BM_MixBlock)->Name("Mixer/Block512")->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
