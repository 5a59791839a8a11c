// The simulation's own maths (engine/maths), one call at a time over a fixed table of arguments in
// the ranges the game uses (angles of a few turns, animation key rotations close together), beside
// the C library's float functions for scale. Each figure is the time of one call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/maths/Maths.h"

namespace m = engine::maths;

namespace {

constexpr int kN = 1024;

// Evenly spread pseudo-random floats in [lo, hi), the same every run.
std::vector<float> Args(float lo, float hi) {
    std::vector<float> v(kN);
    uint32_t s = 12345;
    for (float& x : v) {
        s = s * 1664525u + 1013904223u;
        x = lo + (hi - lo) * static_cast<float>(s >> 8) * 0x1p-24f;
    }
    return v;
}

template <class F> void Unary(benchmark::State& state, F f, float lo, float hi) {
    const std::vector<float> v = Args(lo, hi);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(v[i]));
        i = (i + 1) & (kN - 1);
    }
}

template <class F> void Binary(benchmark::State& state, F f) {
    const std::vector<float> y = Args(-5, 5), x = Args(-5, 5);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(y[i], x[(i * 7) & (kN - 1)]));
        i = (i + 1) & (kN - 1);
    }
}

void BM_Sin(benchmark::State& s) { Unary(s, [](float x) { return m::Sin(x); }, -10, 10); }
void BM_SinSmall(benchmark::State& s) { Unary(s, [](float x) { return m::Sin(x); }, -0.7f, 0.7f); }
void BM_Cos(benchmark::State& s) { Unary(s, [](float x) { return m::Cos(x); }, -10, 10); }
void BM_Tan(benchmark::State& s) { Unary(s, [](float x) { return m::Tan(x); }, -1.5f, 1.5f); }
void BM_Asin(benchmark::State& s) { Unary(s, [](float x) { return m::Asin(x); }, -1, 1); }
void BM_Acos(benchmark::State& s) { Unary(s, [](float x) { return m::Acos(x); }, -1, 1); }
void BM_Atan(benchmark::State& s) { Unary(s, [](float x) { return m::Atan(x); }, -20, 20); }
void BM_Atan2(benchmark::State& s) { Binary(s, [](float y, float x) { return m::Atan2(y, x); }); }
void BM_Exp(benchmark::State& s) { Unary(s, [](float x) { return m::Exp(x); }, -20, 20); }
void BM_Log(benchmark::State& s) { Unary(s, [](float x) { return m::Log(x); }, 0.001f, 1000); }
void BM_Pow(benchmark::State& s) { Binary(s, [](float y, float x) { return m::Pow(std::fabs(y) + 0.01f, x); }); }
void BM_SinDouble(benchmark::State& s) { Unary(s, [](float x) { return m::Sin(static_cast<double>(x)); }, -10, 10); }
void BM_Atan2Double(benchmark::State& s) { Binary(s, [](float y, float x) { return m::Atan2(static_cast<double>(y), static_cast<double>(x)); }); }
void BM_LibSin(benchmark::State& s) { Unary(s, [](float x) { return std::sin(x); }, -10, 10); }
void BM_LibAtan2(benchmark::State& s) { Binary(s, [](float y, float x) { return std::atan2(y, x); }); }

void BM_AngleAxis(benchmark::State& state) {
    const std::vector<float> v = Args(-6.3f, 6.3f);
    const glm::vec3 axis = glm::normalize(glm::vec3(0.2f, 1, -0.4f));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m::AngleAxis(v[i], axis));
        i = (i + 1) & (kN - 1);
    }
}

// Pairs of rotations a small step apart, as neighbouring animation keys are, and t across [0, 1].
void BM_Slerp(benchmark::State& state) {
    const std::vector<float> a = Args(-3, 3), d = Args(-0.3f, 0.3f), t = Args(0, 1);
    std::vector<glm::quat> p(kN), q(kN);
    const glm::vec3 axis = glm::normalize(glm::vec3(0.3f, 1, 0.1f));
    for (int i = 0; i < kN; ++i) {
        p[i] = glm::angleAxis(a[i], axis);
        q[i] = glm::angleAxis(a[i] + d[i], glm::normalize(axis + glm::vec3(d[i], 0, 0)));
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m::Slerp(p[i], q[i], t[i]));
        i = (i + 1) & (kN - 1);
    }
}

}  // namespace

BENCHMARK(BM_Sin);
BENCHMARK(BM_SinSmall);
BENCHMARK(BM_Cos);
BENCHMARK(BM_Tan);
BENCHMARK(BM_Asin);
BENCHMARK(BM_Acos);
BENCHMARK(BM_Atan);
BENCHMARK(BM_Atan2);
BENCHMARK(BM_Exp);
BENCHMARK(BM_Log);
BENCHMARK(BM_Pow);
BENCHMARK(BM_SinDouble);
BENCHMARK(BM_Atan2Double);
BENCHMARK(BM_LibSin);
BENCHMARK(BM_LibAtan2);
BENCHMARK(BM_AngleAxis);
BENCHMARK(BM_Slerp);
BENCHMARK_MAIN();
