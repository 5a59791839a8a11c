#pragma once
// Random: the one seeded generator of a run. Range(int, int) excludes its upper bound;
// Range(float, float) includes both ends. The same seed gives the same run on every machine,
// so the mapping from raw bits to ranges is ours, not the standard library's.
#include <cstdint>
#include <random>

#include "engine/core/RunContext.h"

namespace engine {

class Random {
public:
    static constexpr uint64_t DefaultSeed = RunContext::RandomState::DefaultSeed;  // a fresh program's
    static void Seed(uint64_t seed) { Run().Random.Engine.seed(seed); }
    // [min, max) for integers; min when max <= min.
    static int Range(int min, int max);
    // [min, max] for reals.
    static float Range(float min, float max);
    static float Value() { return Range(0.0f, 1.0f); }  // [0, 1]
    static uint64_t Bits() { return Run().Random.Engine(); }
    // The value Bits() would give next, leaving the generator as it is: a fingerprint of its
    // state for the simulation trace.
    static uint64_t Peek() {
        std::mt19937_64 copy = Run().Random.Engine;
        return copy();
    }

private:
};

}  // namespace engine
